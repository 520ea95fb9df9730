/*
 * Keeps one table of the eight print columns, each with its check box, caption, settings stem and
 * widths, and finds a column's entry by its tag or by a typed name.
 */
#include "PrintColumns.h"

const std::array<PrintColumnSpec, PrintColumnCount>& PrintColumns() {
    // The rows must stay in tag order, because PrintColumnOf reads row i as the column whose tag
    // is i.
    static const std::array<PrintColumnSpec, PrintColumnCount> columns{{
        {PrintColumn::Zorvan, "chkOrderZorvan", "Zorvan", "Zorvan", 7, 0.6, false},
        {PrintColumn::Pentrac, "chkOrderPentrac", "Pentrac", "Pentrac", 19, 0.95, false},
        {PrintColumn::Abbr, "chkOrderAbbr", "Abbr", "Abbr", 9, 0.65, false},
        {PrintColumn::Sizes, "chkOrderSizes", "Sizes", "Sizes", 22, 1.3, false},
        {PrintColumn::Desc, "chkOrderDesc", "Description", "Desc", 41, 2.85, false},
        {PrintColumn::Finish, "chkOrderFinish", "Finish", "Finish", 7, 0.45, false},
        {PrintColumn::Price, "chkOrderPrice", "Price", "Price", 10, 0.85, true},
        {PrintColumn::OldPrice, "chkOrderOtherPrice", "Old Price", "OtherPrice", 10, 0.85, true},
    }};
    return columns;
}

const PrintColumnSpec& PrintColumnOf(PrintColumn column) {
    return PrintColumns()[size_t(TagOf(column))];
}

bool PrintColumnByName(const QString& name, PrintColumn& column) {
    const QString wanted = name.trimmed();
    for (const PrintColumnSpec& spec : PrintColumns()) {
        // Both the caption and the settings stem are tried with their blanks removed, so
        // "oldprice" and "OtherPrice" find OldPrice, but a typed "Old Price" matches neither,
        // since only the input's ends are trimmed.
        for (const char* known : {spec.boxCaption, spec.settingName}) {
            QString text = QString::fromUtf8(known);
            text.remove(QLatin1Char(' '));
            if (wanted.compare(text, Qt::CaseInsensitive) == 0) {
                column = spec.column;
                return true;
            }
        }
    }
    return false;
}
