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

// Title, version, order line, an empty line and the column headings.
QStringList HeaderLines(const PoHeader& header, const OtherInformation& info);
// One ordered part; its extended amount (price x Qty x multiplier, then x PipeMaxLength when
// that is not zero) in single precision, as it is added to the total.
QString ItemLine(const OrderLine& line, bool pentrac, float* extended = nullptr);
float ExtendedAmount(const OrderLine& line);
// The separator, the total line and, when the other information has lines, the non-stock section.
QStringList EndLines(float total, const QStringList& otherInformation);

} // namespace Qpo

struct QpoWritten {
    int items = 0;
    float total = 0;
    bool ok = false; // every byte reached the device
};

// Writes the whole file to the device: CR LF line ends, Windows-1252 text. progress(n, count)
// runs before the n-th item line.
QpoWritten WriteQpo(QIODevice& device, const PoHeader& header, const OtherInformation& info,
                    const QList<OrderLine>& lines, const std::function<void(int, int)>& progress = {});
