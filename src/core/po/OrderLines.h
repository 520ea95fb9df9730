#pragma once

#include "engine/DbError.h"
#include "shared/Money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <expected>

class Connection;

// One ordered part of the open book, as every view of the order reads it: the QPO file, the
// totals line, the PO document and the PO CSV file. The stored values are kept as they are, so
// that each view can apply its own rules to a null or unreadable length or multiplier.
struct OrderLine {
    qint64 id = 0;
    QVariant qty;           // Qty as stored
    QVariant price;         // Price per unit, or per foot for pipe
    QVariant pipeMaxLength; // feet in one length of pipe; 1 for ordinary items
    QVariant multiplierValue;
    QString zorvan;
    QString pentracPartName;
    QString listNo;
    QString abbr;
    QString sizes;
    QString finish;
    QString desc;
    QString descSpanish; // empty when the book has no Spanish descriptions
    QString groupCode;   // PNGroupName; empty when the book has no groups

    // Qty as a whole number (0 when null).
    int quantity() const;
    // The multiplier of the quantity: Multiplier when above 1.01, otherwise (null and unreadable
    // values among them) 1.
    double multiplier() const;
    // The price rounded once at the unit of `places` decimals (cents unless prices are shown to
    // three decimals); an unreadable price gives 0.
    Money unitPrice(int places = Money::Cents) const;
    // The part number of the book's ordering system: PentracPartName or Zorvan.
    const QString& partNumber(bool pentrac) const { return pentrac ? pentracPartName : zorvan; }
};

// Which rows make the order. The QPO file takes positive quantities; the totals line, the PO
// document and the CSV file take every quantity other than zero (negative ones count there).
enum class OrderSelection { PositiveQty, NonZeroQty };

// The ordered rows of the book in the given order ("Listno, PentracPartName" for the QPO file).
// orderBy is the program's own text, never a user's.
std::expected<QList<OrderLine>, DbError>
ReadOrderLines(Connection& book, OrderSelection selection,
               const QString& orderBy = QStringLiteral("Listno, PentracPartName"));

// The caption and field of the book's part numbers: "Pentrac" for books built from Pentrac data
// (the System row's Pentrac flag), otherwise "Zorvan".
QString PartNumberCaption(bool pentrac);
