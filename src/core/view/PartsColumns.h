#pragma once

#include <QString>

#include <array>

// The columns of the parts grid, in display order.
enum class PartsColumn {
    Zorvan,
    Pentrac,
    Abbr,
    Sizes,
    ListNo,
    Desc,
    DescSpanish,
    ImportedDesc,
    Finish,
    Print,
    Qty,
    Price,
    PriceOther,
    PipeMaxLength,
    Multiplier,
    TechSpecURLavail,
    CatNo,
    PNGroupName,
    ID,
};
inline constexpr int PartsColumnCount = int(PartsColumn::ID) + 1;

// Columns whose cells hold numbers typed as text: Qty, Price, Old Price, Pipe Length, multiplier.
bool IsNumberColumn(PartsColumn column);

struct PartsColumnSpec {
    const char* name;    // the column's object name ("colZorvan")
    const char* caption; // header; nullptr: the field name
    const char* field;
    int width;
    bool rightAligned;
};

const PartsColumnSpec& ColumnSpec(PartsColumn column);

// What decides which columns show: the options, the mode and the open book.
struct ColumnOptions {
    bool admin = false;
    bool viewAsCustomer = true;
    bool legacyLayout = false; // books of version 10300 and below
    bool showZorvan = false, showPentrac = true, showAbbr = false, showListNo = false;
    bool showCategory = false, showGroup = false, showPipeMaxLength = false, showMultiplier = false;
    bool showSpanish = false, showImported = false, showQty = false, showOldPrice = false;
    bool bookHasGroups = false, bookHasSpanish = false;
};

using ColumnVisibility = std::array<bool, PartsColumnCount>;
ColumnVisibility VisibleColumns(const ColumnOptions& options);

// Content font steps of "Increase Font Size" and "Decrease Font Size".
struct GridFont {
    QString family;
    int size = 8;
};
// The largest content font size (the FontSize setting is read within the same bounds).
inline constexpr int MaxGridFontSize = 72;
GridFont IncreaseFontSize(GridFont font);
GridFont DecreaseFontSize(GridFont font);
// The font of the first showing from the saved size; a saved size comes back unchanged, up to
// the largest size.
GridFont FontFromSavedSize(int savedSize);
