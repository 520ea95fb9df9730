// The printable price book as a fixed-width text list: pages of a set number of lines separated
// by form feeds, a left margin of blanks, CR LF line ends, UTF-8.
#include "PrintRun.h"

#include "book/FormatVersion.h"
#include "engine/DataSet.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"
#include "shared/TextHelpers.h"

#include <QSaveFile>

namespace {

// Control characters from data would break the columns; they print as blanks.
QString plain(QString text) {
    // Tab, CR, LF and form feed are also below 0x20, so a data value can never end a line or a
    // page early.
    for (QChar& c : text) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return text;
}

QString left(const QString& text, int width) {
    return PadRight(plain(text), width);
}

// A price keeps every digit: a text longer than its column makes the line longer instead.
QString right(const QString& text, int width) {
    // Example: width 9 with "12,345.678" (10 characters) is written whole and pushes the rest of
    // the line one column right.
    return text.size() >= width ? text : PadLeft(text, width);
}

class TextPriceList {
public:
    // m_partWidth is read only by the legacy layout: 18 columns for Pentrac part names, else 6.
    explicit TextPriceList(PrintRun& run)
        : m_run(run)
        , m_margin(Spaces(run.margin))
        , m_legacy(FormatVersion::featuresOf(run.context.formatVersion).legacyLayout())
        , m_partWidth(run.context.pentrac ? 18 : 6) {}

    PrintOutcome write(const QString& path);

private:
    void line(const QString& text);
    void formFeed();
    void headerLines();
    void captions();
    void categoryList();
    void pageStart(bool firstPage);
    QString itemLine(qsizetype row) const;
    QString caption(const char* english) const { return m_run.caption(QString::fromUtf8(english)); }

    PrintRun& m_run;
    QSaveFile m_file;
    QString m_margin;
    bool m_legacy;
    int m_partWidth;
    // m_counter holds the lines used on the current page; m_pages starts at 1 and grows by one at
    // each form feed.
    qint64 m_counter = 0;
    int m_pages = 1;
};

void TextPriceList::line(const QString& text) {
    m_file.write(text.toUtf8());
    m_file.write("\r\n", 2);
}

// The form feed is written as a line of its own, so it is followed by CR LF like every other line.
void TextPriceList::formFeed() {
    line(QStringLiteral("\f"));
    ++m_pages;
}

void TextPriceList::headerLines() {
    line(m_margin + QStringLiteral("Halvorn Fire & Fabrication Price Book    Net Price List"));
    line(QString());
    line(m_margin + m_run.heading);
    line(m_margin + QStringLiteral("These prices are subject to change without notice"));
    line(QString());
}

void TextPriceList::captions() {
    if (m_legacy) {
        line(m_margin + left(QStringLiteral("PartNo"), m_partWidth) +
             QStringLiteral("   Description                                    Price"));
        // The rule is m_partWidth + 55 wide, the length of a legacy item line: part + 3 + 40 + 3 +
        // 9.
        line(m_margin + RepeatText(QStringLiteral("-"), m_partWidth + 55));
        return;
    }
    QString text = m_margin;
    for (const PrintColumn column : m_run.columns) {
        const int width = PrintColumnOf(column).textWidth;
        switch (column) {
        case PrintColumn::Price:
            // A caption fills the column's full textWidth. An item cell fills textWidth − 1 and is
            // followed by a blank, so both line up. The price captions are right-aligned with a
            // trailing blank to sit over right-aligned amounts.
            text += PadLeft(caption("Price") + QLatin1Char(' '), width);
            break;
        case PrintColumn::OldPrice:
            text += PadLeft(caption("Old Price") + QLatin1Char(' '), width);
            break;
        case PrintColumn::Zorvan:
            text += left(QStringLiteral("Zorvan"), width);
            break;
        case PrintColumn::Pentrac:
            text += left(QStringLiteral("Pentrac"), width);
            break;
        case PrintColumn::Abbr:
            text += left(caption("Abbr"), width);
            break;
        case PrintColumn::Sizes:
            text += left(caption("Size"), width);
            break;
        case PrintColumn::Desc:
            text += left(caption("Description"), width);
            break;
        case PrintColumn::Finish:
            text += left(caption("Finish"), width);
            break;
        }
    }
    line(text);
    line(m_margin + RepeatText(QStringLiteral("-"), m_run.lineWidth - 1));
}

// Every category but "00" (all categories), a long name wrapped at a blank onto lines indented by
// five blanks; a name without a blank where it must break is cut there.
void TextPriceList::categoryList() {
    for (const PrintRun::Named& category : m_run.categories) {
        if (category.code.startsWith(QLatin1String("00")))
            continue;
        const QString prefix = category.code + QStringLiteral(" : ");
        const QString indent = m_margin + Spaces(5);
        // Example: line width 80 with code "12" gives the prefix "12 : " of 5 characters and a
        // room of 75. Continuation lines use the same room even though their indent is only five
        // blanks.
        const int room = std::max(20, m_run.lineWidth - int(prefix.size()));
        QString rest = plain(category.name);
        QString lead = m_margin + prefix;
        while (rest.size() > room) {
            int limit = room;
            QString piece = SplitAtSpace(rest, QStringLiteral(" "), limit);
            // A limit that is not positive means SplitAtSpace found no blank to break at, so the
            // piece is cut at exactly room characters.
            if (limit <= 0) {
                piece = rest.left(room);
                limit = room;
            }
            line(lead + piece);
            // trimmed() drops the blank left at the break, so a continuation line does not start
            // with an extra space.
            rest = rest.mid(limit).trimmed();
            lead = indent;
        }
        line(lead + rest);
    }
}

void TextPriceList::pageStart(bool firstPage) {
    // The first page carries the category index page only when all categories are printed and
    // there are no group breaks. Later pages get a form feed only with page breaks; otherwise the
    // heading simply follows the previous rows.
    if (firstPage && !m_run.choices.selectedCategory && !m_run.groupBreaks) {
        headerLines();
        line(m_margin + Spaces(20) + QStringLiteral("CATEGORIES"));
        line(QString());
        categoryList();
        formFeed();
    } else if (!firstPage && m_run.choices.pageBreaks) {
        formFeed();
    }
    headerLines();
    captions();
    // 7 is the lines just written: five heading lines plus the caption line and its rule.
    m_counter = 7;
}

QString TextPriceList::itemLine(qsizetype row) const {
    const PrintRun& r = m_run;
    if (m_legacy)
        return m_margin + left(r.text(row, r.partno), m_partWidth) + QStringLiteral("   ") +
               left(r.text(row, r.desc), 40) + QStringLiteral("   ") + AmountText(r.parts.valueAt(row, r.price), 9);
    QString text = m_margin;
    const QLatin1Char blank(' ');
    for (const PrintColumn column : r.columns) {
        const int width = PrintColumnOf(column).textWidth - 1;
        switch (column) {
        case PrintColumn::Zorvan:
            text += left(r.text(row, r.zorvan), width);
            break;
        case PrintColumn::Pentrac:
            text += left(r.text(row, r.pentrac), width);
            break;
        case PrintColumn::Abbr:
            text += left(r.text(row, r.abbr), width);
            break;
        case PrintColumn::Sizes:
            text += left(r.text(row, r.sizes), width);
            break;
        case PrintColumn::Desc:
            text += left(r.description(row), width);
            break;
        case PrintColumn::Finish:
            text += left(r.text(row, r.finish), width);
            break;
        case PrintColumn::Price:
            text += right(PriceText(r.parts.valueAt(row, r.price)), width);
            break;
        case PrintColumn::OldPrice:
            text += right(CurrencyText(r.parts.valueAt(row, r.priceOther)), width);
            break;
        }
        text += blank;
    }
    return text;
}

PrintOutcome TextPriceList::write(const QString& path) {
    PrintRun& r = m_run;
    PrintOutcome outcome;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly)) {
        outcome.message = QStringLiteral("File is in use by another application..\r\nPlease close that application to "
                                         "create a file.");
        ShowMessageBox(outcome.message, QStringLiteral("Can Not create file"), MessageStyle::IconWarning);
        return outcome;
    }
    r.monitor.status(QStringLiteral("  Creating Price Book file"));

    // Category and group pages break only where the category code means something.
    const bool codesMeaningful = !r.context.pentrac || !m_legacy;
    const bool catBreaks = r.choices.catBreaks && codesMeaningful;
    const bool groupBreaks = r.groupBreaks && codesMeaningful;
    const qsizetype rows = r.parts.recordCount();
    QString category = rows > 0 ? r.categoryCode(0) : QString();
    QString group = rows > 0 ? r.groupCode(0) : QString();
    // Starting above linesPerPage makes the first row open a page.
    m_counter = qint64(r.linesPerPage) + 5;
    for (qsizetype row = 0; row < rows; ++row) {
        if (row % 100 == 0) {
            r.monitor.status(QStringLiteral("  Creating Price Book file  ") + r.text(row, r.partno));
            if (r.monitor.aborted()) {
                // Checked every 100 rows. cancelWriting discards the temporary file, so any file
                // already at path stays as it was; items is the number of rows written before the
                // abort.
                m_file.cancelWriting();
                outcome.result = PrintResult::Aborted;
                outcome.items = row;
                return outcome;
            }
        }
        if (m_counter > r.linesPerPage)
            pageStart(row == 0);
        line(itemLine(row));
        // Without page breaks the counter stays at 7, so a new heading starts only on a category
        // or group change, or on every row when linesPerPage is below 7.
        if (r.choices.pageBreaks)
            ++m_counter;
        // Stopping at the last row keeps categoryCode and groupCode from reading past the end.
        if (row + 1 == rows)
            break;
        // Pushing the counter past linesPerPage makes the next row start a page. Category breaks
        // take precedence; group breaks apply only when category breaks are off.
        if (catBreaks && r.categoryCode(row + 1) != category) {
            category = r.categoryCode(row + 1);
            m_counter = qint64(r.linesPerPage) + 1;
        } else if (!catBreaks && groupBreaks && r.groupCode(row + 1) != group) {
            group = r.groupCode(row + 1);
            m_counter = qint64(r.linesPerPage) + 1;
        }
    }
    // An empty selection still gets its heading and column captions.
    if (rows == 0)
        pageStart(true);

    // commit() puts the finished file in place; if it fails, whatever was at path is left
    // unchanged and the outcome is not marked Written.
    if (!m_file.commit()) {
        outcome.message = QStringLiteral("The price list could not be written to ") + path + QStringLiteral(":\r\n") +
                          m_file.errorString();
        ShowMessageBox(outcome.message, QStringLiteral("FILE NOT CREATED"), MessageStyle::IconWarning);
        return outcome;
    }
    outcome.result = PrintResult::Written;
    outcome.items = rows;
    outcome.pages = m_pages;
    return outcome;
}

} // namespace

// Each call builds its own writer, so the page counter and the save file start fresh every time.
PrintOutcome WriteTextPriceList(PrintRun& run, const QString& path) {
    TextPriceList list(run);
    return list.write(path);
}
