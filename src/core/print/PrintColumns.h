#pragma once

#include <QString>

#include <array>

// The eight columns a printed price book may hold, by the tag of their box in "Ordering priority".
enum class PrintColumn { Zorvan = 0, Pentrac = 1, Abbr = 2, Sizes = 3, Desc = 4, Finish = 5, Price = 6, OldPrice = 7 };

inline constexpr int PrintColumnCount = 8;

struct PrintColumnSpec {
    PrintColumn column;
    const char* boxName;     // the check box: "chkOrderZorvan"
    const char* boxCaption;  // its caption: "Zorvan"
    const char* settingName; // stem of its settings keys: "Zorvan" for ZorvanTop, ZorvanChecked
    int textWidth;           // characters in the text list, the blank after the value included
    double pdfWidth;         // inches in the PDF
    bool right;              // right-aligned (the prices)
};

const PrintColumnSpec& PrintColumnOf(PrintColumn column);
const std::array<PrintColumnSpec, PrintColumnCount>& PrintColumns();

inline PrintColumn PrintColumnByTag(int tag) {
    return static_cast<PrintColumn>(tag);
}

inline int TagOf(PrintColumn column) {
    return static_cast<int>(column);
}

// The column name the command line uses ("Zorvan", "Description", "OldPrice" ...), matched
// without regard to case; false when it names no column.
bool PrintColumnByName(const QString& name, PrintColumn& column);
