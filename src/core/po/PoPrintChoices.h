#pragma once

#include "OrderLines.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// What the "Print items in PO" window holds, and the rules of the PO document that need no page:
// which columns are printed in which order, the order of the rows, the mark-up and the texts of
// each row's quantity and amount cells.

// The seven boxes of "Ordering priority", by tag. Price takes part in the ordering only.
enum class PoColumn { Zorvan, Pentrac, Abbr, Sizes, Desc, Finish, Price };
inline constexpr int PoColumnCount = 7;
inline constexpr int PoBoxSpacing = 16; // pixels between the boxes; a box's rank is its top / 16

enum class PoMarkupMode { MarkTxt, MarkList, MarkListOnfactor, NoMarkup };

struct PoPrintChoices {
    std::array<int, PoColumnCount> tops{16, 32, 48, 64, 80, 96, 112};
    std::array<bool, PoColumnCount> checked{true, true, true, true, true, true, false};
    bool extraInfo = true;
    bool listNo = false;
    bool includeLength = true;
    bool includePrices = true;
    QString folder;
    QString markupFactor = QStringLiteral("1.0");
    PoMarkupMode markupMode = PoMarkupMode::MarkTxt;
    QString fileName;
    QString jobName;
    QString poNumber;
};

struct PoColumnSpec {
    PoColumn column;
    const char* settingName; // "Zorvan" for ZorvanTop and ZorvanChecked
    const char* boxCaption;  // "Zorvan"
    const char* heading;     // the document's column heading
};
const PoColumnSpec& PoColumnOf(PoColumn column);
inline int TagOf(PoColumn column) {
    return int(column);
}

// The setting text of a mode and back. A book without part groups knows only the fixed factor
// and none; an unknown text is none.
QString PoMarkupModeName(PoMarkupMode mode);
PoMarkupMode PoMarkupModeOf(const QString& name, bool bookHasGroups);

// The boxes re-laid: sorted by their top (equal tops in tag order) and placed 16, 32, 48 ...
std::array<int, PoColumnCount> ArrangePoBoxes(const std::array<int, PoColumnCount>& tops);

// Each box's rank: its top / 16 when checked, otherwise 99.
std::array<int, PoColumnCount> PoColumnRanks(const PoPrintChoices& choices);

// The printed columns from left to right: the boxes of ranks 1 to 6 (Price excepted). A box
// below rank 6 has no column.
QList<PoColumn> PoPrintedColumns(const PoPrintChoices& choices);

// The order of the rows (fields of Parts, the program's own text) and the field whose value the
// status line shows while a row is printed.
struct PoRowOrder {
    QString orderBy;
    QString progressField;
};
PoRowOrder PoRowOrderOf(const PoPrintChoices& choices);

// The fixed factor of "MarkTxt": the factor's number, 1 when it is not above zero and in every
// other mode.
double PoFixedFactor(const PoPrintChoices& choices);

// "Net Price List" with no mark-up or a fixed factor of 1, otherwise "Price List".
QString PoListKind(const PoPrintChoices& choices);

// The mark-up of one row: the fixed factor, or in the two list modes (books with part groups
// only) the group's list mark-up, times its on-factor discount in "MarkListOnfactor".
using GroupFactor = std::function<double(const QString& groupCode)>;
double PoRowFactor(const PoPrintChoices& choices, bool bookHasGroups, const OrderLine& line,
                   const GroupFactor& listMarkUp, const GroupFactor& onFactor);

// The Qty, Feet, Price and Extended cells of a row, and the extended amount added to the total.
struct PoRowCells {
    QString qty;
    QString feet;
    QString price;
    QString extended;
    Money amount;          // cents, or tenths of a cent with "Prices to 3 decimals"
    bool fallback = false; // the length or the price could not be read: no mark-up, no length
};
// The printed unit price is the price rounded at the unit, times the mark-up, rounded again; the
// extended amount is that printed price times Qty, length and multiplier, rounded once.
PoRowCells PoRowCellsOf(const OrderLine& line, double factor, bool threeDecimals);

// The document's total: "$1,234.50", or three decimals with "Prices to 3 decimals".
QString PoTotalText(const Money& total);

// The PDF's file name from what was typed: cleaned; empty gives "HalvPO.PDF" or the job name +
// ".PDF"; a name keeps everything up to its first "." and gets "PDF" after it, or ".PDF".
QString PoPdfFileName(const QString& typed, const QString& jobName);
