#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What is typed into the grid's number cells, and the checks of a purchase-order quantity.

// Every "+" removed and the rest trimmed: what a price, old-price, length or multiplier cell keeps.
QString CleanNumberEntry(const QString& typed);
// The same for a quantity, where "-" alone means none: "0".
QString CleanQuantityEntry(const QString& typed);

// The fields of a part that decide the quantity warnings.
struct QuantityRow {
    bool pipe = false;      // PipeAbbr
    QVariant pipeMaxLength; // feet in one length of pipe
    QVariant multiplier;    // feet in one rod or strut
    QString description;    // Desc
};

// The warnings, titled "WARNING", for a cleaned quantity of a part: full lengths of pipe, and full
// lengths of rod or strut. A quantity that is "0" or not a number gives none.
QStringList QuantityWarnings(const QString& quantity, const QuantityRow& row);

// The quantities an order file's column of eight characters holds whole.
inline constexpr qint64 LargestOrderQuantity = 99999999;
inline constexpr qint64 SmallestOrderQuantity = -9999999;
bool FitsOrderFile(qint64 quantity);
// What "Invalid Input" says of a quantity that does not fit.
QString OrderQuantityMessage(qint64 quantity);

// The whole number stored for a cleaned quantity; nothing for a fraction ("2.5"), for text that
// is not a number and for a number the integer field cannot hold.
std::optional<qint64> QuantityValue(const QString& quantity);
