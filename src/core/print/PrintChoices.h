#pragma once

#include "PrintColumns.h"
#include "book/PartsQuery.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

// What the print window holds: the state of its boxes and entries.
struct PrintChoices {
    bool textFilter = true; // "Utilize Description Filter && Zero priced option"
    bool pageBreaks = true; // "Page Breaks to fit Lines per page" (text list)
    QString linesPerPage = QStringLiteral("60");
    QString margin = QStringLiteral("10");
    bool selectedCategory = false;
    bool catBreaks = true;
    bool selectedGroup = false;
    bool groupBreaks = true;
    // Vertical position of each column box in "Ordering priority", by tag: 16 apart from 16 on
    // once arranged. The stored settings keep these numbers.
    std::array<int, PrintColumnCount> tops{16, 32, 48, 64, 80, 96, 112, 128};
    std::array<bool, PrintColumnCount> checked{true, true, true, true, true, true, true, true};
    bool listNo = false;
    bool pdf = true;
    QString fileName = QStringLiteral("HalvPrices.PDF");
    QString folder;
};

// What the print window knows of the open book and the main window when it opens.
struct PrintContext {
    int formatVersion = 10300;
    bool pentrac = false;       // the book is keyed by the ordering system's part names
    bool hasGroups = false;     // Parts has PNGroupName
    bool hasSpanish = false;    // Parts has Desc_Spanish
    bool spanish = false;       // "Show Spanish Descriptions" is on
    bool oldPriceShown = false; // the main window shows the old price comparison
    bool admin = false;
    PartsFilters filters; // the main window's filter pieces and its Zorvan options
    QString programTitle = QStringLiteral("Halvorn Pricing");
    QString programVersion;
    QString shortDateFormat = QStringLiteral("MM/dd/yy");
    QDate today;
};

// Which boxes of the window are shown and usable, from the book and the main window. Boxes that
// cannot apply are unchecked in the choices.
struct PrintFormState {
    bool selectedCategoryEnabled = true;
    bool selectedGroupEnabled = true;
    bool textFilterEnabled = true;
    bool groupsVisible = true;     // the "Groups" group box
    bool categoriesVisible = true; // the "Categories" group box
    bool catBreaksVisible = true;
    bool orderingVisible = true; // the "Ordering priority" group box
    bool pdfVisible = true;
    bool oldPriceVisible = false;
};

PrintFormState PrepareForm(const PrintContext& context, PrintChoices& choices);

// "Page Breaks between Groups" may be used while category breaks are off.
inline bool GroupBreaksEnabled(const PrintChoices& choices) {
    return !choices.catBreaks;
}

// Group breaks are in force when checked, enabled and the book has groups.
inline bool GroupBreaksInForce(const PrintChoices& choices, const PrintContext& context) {
    return choices.groupBreaks && GroupBreaksEnabled(choices) && context.hasGroups;
}

// Books of the oldest layout have no PDF output.
bool PdfOutput(const PrintChoices& choices, const PrintContext& context);

// The printed columns from left to right: checked boxes by their position (Old Price only
// while it is shown); boxes at the same height keep their tag order.
QList<PrintColumn> PrintedColumns(const PrintChoices& choices, const PrintContext& context);

// Positions after "Ordering priority" is arranged: the boxes in the order the user dropped them,
// those at the same height in tag order, placed 16, 32, 48 ...
std::array<int, PrintColumnCount> ArrangeColumnBoxes(const std::array<int, PrintColumnCount>& tops);

// The text list's line width: 96 for the oldest layout, otherwise the widths of the printed
// columns.
int TextLineWidth(const PrintChoices& choices, const PrintContext& context);

// The file name with the extension of the output: everything from the first "." replaced by
// "." + extension, or it appended; "HalvPrices" stands for an empty name.
QString WithOutputExtension(const QString& fileName, bool pdf);

// The name a user typed, cleaned and given the extension of the output.
QString OutputFileName(const QString& typed, bool pdf);

// "Lines per page" reduced to its leading whole number and at least 10; "Left Margin" to its
// leading whole number and at least 0.
QString LinesPerPageEntry(const QString& text);
QString MarginEntry(const QString& text);
