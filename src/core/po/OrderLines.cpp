/*
 * Reads the ordered rows of the Parts table into OrderLine values and interprets some of their
 * stored fields. ReadOrderLines selects rows by the OrderSelection condition and looks up each
 * column index once by name. It copies numeric fields as raw QVariants and text fields through
 * FieldRawText. The OrderLine accessors later turn those raw values into a quantity, a multiplier
 * and a rounded price.
 */
#include "OrderLines.h"

#include "engine/DataSet.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"

int OrderLine::quantity() const {
    return FieldInt(qty);
}

double OrderLine::multiplier() const {
    const double value = FieldFloat(multiplierValue);
    // Values at or below 1.01 become 1, so 1.005 gives 1.0 and 2.5 stays 2.5; a multiplier below 1
    // never shrinks a quantity.
    return value > 1.01 ? value : 1.0;
}

Money OrderLine::unitPrice(int places) const {
    return Money::ofPrice(FieldFloat(price), places);
}

std::expected<QList<OrderLine>, DbError> ReadOrderLines(Connection& book, OrderSelection selection,
                                                        const QString& orderBy) {
    // NonZeroQty also keeps negative quantities, so a row with Qty -2 reaches the totals but not
    // the QPO file; NULL quantities are left out by both conditions.
    const QString condition = selection == OrderSelection::PositiveQty ? QStringLiteral("Qty > 0")
                                                                       : QStringLiteral("Qty IS NOT NULL AND Qty <> 0");
    DataSet rows(&book);
    if (auto opened = rows.open(QStringLiteral("SELECT * FROM Parts WHERE ") + condition +
                                QStringLiteral(" ORDER BY ") + orderBy);
        !opened)
        return std::unexpected(opened.error());

    // Optional columns may be missing from older books; their values stay empty.
    const auto column = [&rows](const char* name) { return rows.fieldIndex(QString::fromUtf8(name)); };
    const int id = column("ID");
    const int qty = column("Qty");
    const int price = column("Price");
    const int length = column("PipeMaxLength");
    const int multiplier = column("Multiplier");
    const int zorvan = column("Zorvan");
    const int pentrac = column("PentracPartName");
    const int listNo = column("ListNo");
    const int abbr = column("Abbr");
    const int sizes = column("Sizes");
    const int finish = column("Finish");
    const int desc = column("Desc");
    const int spanish = column("Desc_Spanish");
    const int group = column("PNGroupName");

    QList<OrderLine> lines;
    lines.reserve(rows.recordCount());
    for (qsizetype row = 0; row < rows.recordCount(); ++row) {
        // A negative index, as for a column the book lacks, gives a null QVariant, so the field
        // stays empty, and id is 0 for a missing ID column.
        const auto value = [&](int c) { return c >= 0 ? rows.valueAt(row, c) : QVariant(); };
        const auto text = [&](int c) { return FieldRawText(value(c)); };
        OrderLine line;
        line.id = value(id).toLongLong();
        line.qty = value(qty);
        line.price = value(price);
        line.pipeMaxLength = value(length);
        line.multiplierValue = value(multiplier);
        line.zorvan = text(zorvan);
        line.pentracPartName = text(pentrac);
        line.listNo = text(listNo);
        line.abbr = text(abbr);
        line.sizes = text(sizes);
        line.finish = text(finish);
        line.desc = text(desc);
        line.descSpanish = text(spanish);
        line.groupCode = text(group);
        lines.append(std::move(line));
    }
    return lines;
}

QString PartNumberCaption(bool pentrac) {
    return pentrac ? QStringLiteral("Pentrac") : QStringLiteral("Zorvan");
}
