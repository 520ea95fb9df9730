/*
 * Cleans what is typed into number cells and checks a purchase-order quantity. The cleaned text is
 * first checked for warnings about full lengths of pipe, rod or strut. It is then turned into a
 * whole number and tested against the range an order file column can hold. Part fields arrive as
 * QVariants and are read through their text, so null, unreadable or non-finite fields count as
 * absent.
 */
#include "QuantityEntry.h"

#include "shared/NumberText.h"
#include "shared/TextHelpers.h"

#include <cmath>

namespace {

// The number of a field that may be empty or unreadable.
std::optional<double> fieldNumber(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    // Reading the trimmed text accepts both numeric and text fields. A NaN or infinity is refused
    // below like unreadable text.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<double> quantityNumber(const QString& quantity) {
    bool ok = false;
    const double number = quantity.toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

} // namespace

QString CleanNumberEntry(const QString& typed) {
    return RemoveAll(typed, QStringLiteral("+")).trimmed();
}

QString CleanQuantityEntry(const QString& typed) {
    const QString cleaned = CleanNumberEntry(typed);
    // "+-" is cleaned to "-" first, so it also becomes "0".
    return cleaned == QLatin1String("-") ? QStringLiteral("0") : cleaned;
}

QStringList QuantityWarnings(const QString& quantity, const QuantityRow& row) {
    QStringList warnings;
    const std::optional<double> count = quantityNumber(quantity);
    // Only the exact text "0" is skipped. "0.0" is a number, so it still goes through the checks.
    if (quantity == QLatin1String("0") || !count)
        return warnings;
    const std::optional<double> length = fieldNumber(row.pipeMaxLength);
    // Pipe counts as lengths only when one length is above 1.01 feet. For example, Qty=3 of 21'
    // pipe reports 63 feet.
    if (row.pipe && length && *length > 1.01)
        warnings << QStringLiteral("Quantities for pipe are full lengths (e.g. Qty=") + quantity +
                        QStringLiteral(" of ") + ShortestNumberText(*length) + QStringLiteral("' pipe orders ") +
                        ShortestNumberText(*count * *length) + QStringLiteral(" feet)");
    const std::optional<double> multiplier = fieldNumber(row.multiplier);
    // For example, quantity 2 with multiplier 10 reports 20 feet.
    if (multiplier && *multiplier > 1.1) {
        // Any description without "strut", in any letter case, is called a rod.
        const QString item = row.description.contains(QLatin1String("strut"), Qt::CaseInsensitive)
                                 ? QStringLiteral("strut")
                                 : QStringLiteral("rod");
        warnings << QStringLiteral("Quantities for this ") + item + QStringLiteral(" are full lengths (e.g. Qty=") +
                        quantity + QStringLiteral(" orders ") + ShortestNumberText(*count * *multiplier) +
                        QStringLiteral(" feet)");
    }
    return warnings;
}

bool FitsOrderFile(qint64 quantity) {
    // Both bounds are inclusive. -9999999 still fits eight characters with its sign.
    return quantity >= SmallestOrderQuantity && quantity <= LargestOrderQuantity;
}

QString OrderQuantityMessage(qint64 quantity) {
    return QStringLiteral("A PO quantity must lie between %1 and %2: %3 does not fit the PO file.")
        .arg(SmallestOrderQuantity)
        .arg(LargestOrderQuantity)
        .arg(quantity);
}

std::optional<qint64> QuantityValue(const QString& quantity) {
    // Whole numbers that the integer field holds; "12.5" is not one, and cutting it to 12 would
    // order less than the pipe warning spoke of.
    bool ok = false;
    // Base-10 toInt also fails on values beyond int range. Those give nothing instead of a wrapped
    // number.
    const int number = quantity.toInt(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}
