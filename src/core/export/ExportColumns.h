#pragma once

#include <QList>
#include <QString>

#include <array>

// The four kinds of export file, by the File menu item that starts them.
enum class ExportMode {
    FixedWidth, // "Export to file"
    Csv,        // "Export to CSV file"
    Mep,        // "Export to CSV for MEP": list numbers and prices for the design program
    Xls,        // "Export to XLS file"
};

// The columns an export can hold, by the tag of their box in "Ordering priority".
enum class ExportColumn { Zorvan, Pentrac, Abbr, Sizes, Desc, Finish, Price, Listno };
inline constexpr int ExportColumnCount = 8;

struct ExportColumnSpec {
    const char* box;         // the box's object name ("chkOrderZorvan")
    const char* caption;     // the box's caption
    const char* settingName; // "Zorvan": keys ZorvanTop and ZorvanChecked
    const char* field;       // the parts field (the description may come from Desc_Spanish)
    int width;               // the fixed-width cell, without the blank that follows it
    bool rightAligned;
    const char* textCaption; // the caption line of fixed-width and CSV files
    const char* csvTitle;    // the title line of MEP files, with its comma
    const char* xlsTitle;
    double xlsWidth; // in characters, as a spreadsheet counts them
};

const ExportColumnSpec& ExportColumnOf(ExportColumn column);
inline const ExportColumnSpec& ExportColumnOf(int tag) {
    return ExportColumnOf(ExportColumn(tag));
}

// The eight boxes of "Ordering priority": where each stands (its top, in steps of 16) and whether
// it is checked. The boxes stand in one column in the order the user dragged them to; a column's
// place in the file is its box's place in that column.
struct ExportColumnBoxes {
    static constexpr int Step = 16;

    std::array<int, ExportColumnCount> top{16, 32, 48, 64, 80, 96, 112, 128};
    std::array<bool, ExportColumnCount> checked{true, true, true, true, true, true, true, true};

    int& topOf(ExportColumn column) { return top[size_t(column)]; }
    bool& checkedOf(ExportColumn column) { return checked[size_t(column)]; }
    bool isChecked(ExportColumn column) const { return checked[size_t(column)]; }

    // Restacks the boxes at 16, 32, ... in the order they stand; boxes at the same height keep
    // their tag order.
    void arrange();
    // Every box in the order it stands (same height: tag order).
    QList<ExportColumn> order() const;
    // The checked columns, left to right.
    QList<ExportColumn> printed() const;
    // Puts two columns at the head of the order, the others after them as they stood.
    void putFirst(ExportColumn first, ExportColumn second);

    bool operator==(const ExportColumnBoxes&) const = default;
};
