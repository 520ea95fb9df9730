/*
 * Holds the fixed layout of the parts grid's columns, the rules that turn ColumnOptions into
 * visible columns, and the steps of the content font. The specs table is indexed by the
 * PartsColumn value, so its rows follow the enum one for one. The font functions keep no state:
 * each maps one GridFont to the next.
 */
#include "PartsColumns.h"

#include <algorithm>

namespace {

// One row per PartsColumn in the enum's order, because ColumnSpec indexes by the enum value; a
// moved row would give a column another column's name, field and width.
constexpr PartsColumnSpec specs[PartsColumnCount] = {
    {"colZorvan", "Zorvan", "Zorvan", 54, false},
    {"colPentracPartName", "Pentrac", "PentracPartName", 126, false},
    {"colAbbr", "Abbr", "Abbr", 54, false},
    {"colSizes", "Size", "Sizes", 84, false},
    {"colListNo", "ListNo", "ListNo", 110, false},
    {"colDesc", "Description", "Desc", 200, false},
    {"colDesc_Spanish", "Descripción española", "Desc_Spanish", 200, false},
    {"colImportedDesc", "Imported Desc", "ImportedDesc", 200, false},
    {"colFinish", "Finish", "Finish", 40, false},
    {"colPBinclude", "Print", "PBinclude", 32, false},
    {"colQty", "Qty", "Qty", 40, true},
    {"colPrice", "Price", "Price", 60, true},
    {"colPriceOther", "Old Price", "PriceOther", 60, true},
    {"colPipeMaxLength", "Pipe Length", "PipeMaxLength", 46, true},
    {"colMultiplier", "Rod Multi- plier", "Multiplier", 40, true},
    {"colTechSpecURLavail", nullptr, "TechSpecURLavail", 40, false},
    {"colCatno", "Cat", "CatNo", 40, true},
    {"colPNGroupName", "Grp", "PNGroupName", 26, true},
    {"colID", nullptr, "ID", 40, false},
};

constexpr int defaultFontSize = 8;
const QString narrowFont = QStringLiteral("Arial Narrow");
const QString plainFont = QStringLiteral("MS Sans Serif");

} // namespace

const PartsColumnSpec& ColumnSpec(PartsColumn column) {
    return specs[int(column)];
}

ColumnVisibility VisibleColumns(const ColumnOptions& o) {
    ColumnVisibility visible{};
    const auto set = [&visible](PartsColumn column, bool on) { visible[size_t(column)] = on; };
    // Administrator-only columns stay hidden while an administrator views the book as a customer.
    const bool adminView = o.admin && !o.viewAsCustomer;
    // In the legacy layout the Pentrac, Abbr, ListNo, imported-description, size and finish
    // columns stay hidden, and the part-number column always shows whatever showZorvan says.
    const bool partNumberOptions = !o.legacyLayout;
    set(PartsColumn::Zorvan, partNumberOptions ? o.showZorvan : true);
    set(PartsColumn::Pentrac, partNumberOptions && o.showPentrac);
    set(PartsColumn::Abbr, partNumberOptions && o.showAbbr);
    set(PartsColumn::Sizes, !o.legacyLayout);
    set(PartsColumn::ListNo, partNumberOptions && o.showListNo);
    // Exactly one description column shows; the Spanish one needs both the option and a book that
    // has Spanish text.
    const bool spanish = o.showSpanish && o.bookHasSpanish;
    set(PartsColumn::Desc, !spanish);
    set(PartsColumn::DescSpanish, spanish);
    set(PartsColumn::ImportedDesc, partNumberOptions && o.showImported && adminView);
    set(PartsColumn::Finish, !o.legacyLayout);
    set(PartsColumn::Print, !o.viewAsCustomer);
    set(PartsColumn::Qty, o.showQty);
    set(PartsColumn::Price, true);
    set(PartsColumn::PriceOther, o.showOldPrice);
    set(PartsColumn::PipeMaxLength, adminView && o.showPipeMaxLength);
    set(PartsColumn::Multiplier, adminView && o.showMultiplier);
    set(PartsColumn::TechSpecURLavail, false);
    set(PartsColumn::CatNo, o.showCategory);
    set(PartsColumn::PNGroupName, o.showGroup && o.bookHasGroups);
    set(PartsColumn::ID, false);
    return visible;
}

GridFont IncreaseFontSize(GridFont font) {
    // No step beyond the largest size: the grid would no longer fit any screen.
    if (font.size >= MaxGridFontSize)
        return font;
    GridFont larger = font;
    // The first step from the default size switches to the narrow font and skips a size: 8 goes to
    // 10 here and to 12 below.
    if (larger.size == defaultFontSize) {
        larger.family = narrowFont;
        larger.size += 2;
    }
    // From 20 up each step is 4: 20 becomes 22 here and 24 below.
    if (larger.size >= 20)
        larger.size += 2;
    larger.size += 2;
    // A step that would pass the largest size keeps the font unchanged: 70 would become 74, so it
    // stays 70.
    return larger.size <= MaxGridFontSize ? larger : font;
}

GridFont DecreaseFontSize(GridFont font) {
    // This undoes the first increase: 12 returns to the plain font, dropping to 10 here and to 8
    // below.
    if (font.size == 12) {
        font.family = plainFont;
        font.size -= 2;
    }
    if (font.size > 20)
        font.size -= 2;
    if (font.size < 9)
        return font;
    font.size -= 2;
    return font;
}

GridFont FontFromSavedSize(int savedSize) {
    // Saved sizes up to the default give the plain default font; larger ones keep their size in
    // the narrow font, capped at the largest size (100 becomes 72).
    if (savedSize <= defaultFontSize)
        return {plainFont, defaultFontSize};
    return {narrowFont, std::min(savedSize, MaxGridFontSize)};
}

bool IsNumberColumn(PartsColumn column) {
    switch (column) {
    case PartsColumn::Qty:
    case PartsColumn::Price:
    case PartsColumn::PriceOther:
    case PartsColumn::PipeMaxLength:
    case PartsColumn::Multiplier:
        return true;
    default:
        return false;
    }
}
