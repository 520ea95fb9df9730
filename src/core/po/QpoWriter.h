#pragma once

#include "OrderLines.h"
#include "OtherInformation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// What the QPO file says about the book and the program in its first lines.
struct PoHeader {
    QDateTime created;
    QString companyCaption;  // the main window's company label
    QString bookFileName;    // "Defprices.prb"
    QString pricesEffective; // the book's effective date text; empty when not assigned
    QString warehouse;       // empty when the book names none
    int formatVersion = 0;
    QString programVersion; // "2.1.3.40"
    bool pentrac = true;    // the book's part numbers: Pentrac or Zorvan
};

// The QPO file's lines, each without its line end. The layout is what the distributor's
// ordering people and other copies of the program read: fixed columns, 155 characters wide.
namespace Qpo {

inline const QString Title = QStringLiteral("PO for Halvorn Fire & Fabrication");

// Widths of the item line's columns; a single blank separates them.
constexpr int QtyWidth = 8;
constexpr int PartWidth = 18;
constexpr int PriceWidth = 12;
constexpr int ExtendedWidth = 12;
constexpr int SizesWidth = 22;
constexpr int FinishWidth = 6;
constexpr int DescWidth = 50;
constexpr int ListNoWidth = 20;

// Title, version, order line, an empty line and the column headings.
QStringList HeaderLines(const PoHeader& header, const OtherInformation& info);
// One ordered part; its extended amount (the price in cents x Qty x multiplier, then x
// PipeMaxLength when that is not zero, rounded once at the cent), as it is added to the total.
QString ItemLine(const OrderLine& line, bool pentrac, Money* extended = nullptr);
Money ExtendedAmount(const OrderLine& line);
// Whether the line's price and extended amount fit their columns whole (12 characters each).
bool AmountsFit(const OrderLine& line);
// The separator, the total line and, when the other information has lines, the non-stock section.
QStringList EndLines(const Money& total, const QStringList& otherInformation);

} // namespace Qpo

struct QpoWritten {
    int items = 0;
    Money total;
    bool ok = false; // every byte reached the device
    // "sizes description" of the first line whose price or amount is wider than its column:
    // nothing is written then, as a cut amount would be a wrong one.
    QString tooWide;
};

// Writes the whole file to the device: CR LF line ends, Windows-1252 text. progress(n, count)
// runs before the n-th item line.
QpoWritten WriteQpo(QIODevice& device, const PoHeader& header, const OtherInformation& info,
                    const QList<OrderLine>& lines, const std::function<void(int, int)>& progress = {});
