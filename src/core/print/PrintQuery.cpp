/*
 * Builds the SQL that reads a price book's parts for printing. The filter conditions chosen in the
 * print window are joined into one WHERE, with their parameters in the same order. The order is
 * then chosen: part number alone for legacy layouts, otherwise an optional category or group break
 * key followed by partNumberOrder. PreparePrintQuery composes once to learn the sort field, then
 * again selecting only the fields the book has and the run needs.
 */
#include "PrintQuery.h"

#include "book/FormatVersion.h"
#include "engine/Connection.h"

#include <algorithm>

namespace {

// Position of a column among the printed ones (1 for the leftmost), 99 when it is not printed.
int positionOf(const QList<PrintColumn>& printed, PrintColumn column) {
    const qsizetype index = printed.indexOf(column);
    // Example: with Pentrac, Sizes and Zorvan printed in that order, Zorvan gets 3 and Abbr gets
    // 99.
    return index < 0 ? 99 : int(index) + 1;
}

struct Order {
    QString clause;
    QString sortField;
};

// Printed columns have distinct positions, so only unprinted ones tie at 99. Example: Pentrac then
// Zorvan printed gives z 2, p 1, a 99, so the clause is "PentracPartName, Zorvan, ListNo" and the
// sort field PentracPartName. With none of the three printed, no test holds and ListNo is used.
// With Abbr leftmost the status field is still ListNo.
Order partNumberOrder(const PrintChoices& choices, const QList<PrintColumn>& printed) {
    const QString listNo = QStringLiteral("ListNo");
    // The ListNo choice overrides the column positions.
    if (choices.listNo)
        return {listNo, listNo};
    const int z = positionOf(printed, PrintColumn::Zorvan);
    const int p = positionOf(printed, PrintColumn::Pentrac);
    const int a = positionOf(printed, PrintColumn::Abbr);
    if (z < p && z < a)
        return {QStringLiteral("Zorvan") +
                    (p < a ? QStringLiteral(", PentracPartName, ListNo") : QStringLiteral(", ListNo")),
                QStringLiteral("Zorvan")};
    if (p < z && p < a)
        return {QStringLiteral("PentracPartName") +
                    (z < a ? QStringLiteral(", Zorvan, ListNo") : QStringLiteral(", ListNo")),
                QStringLiteral("PentracPartName")};
    if (a < z && a < p)
        return {QStringLiteral("Abbr, ListNo"), listNo};
    return {listNo, listNo};
}

} // namespace

PrintQuery ComposePrintQuery(const PrintChoices& choices, const PrintContext& context, const QStringList& columns) {
    const PartsFilters& filters = context.filters;
    const FormatVersion::Features features = FormatVersion::featuresOf(context.formatVersion);

    SqlCondition description;
    if (choices.textFilter) {
        description = filters.description;
        // An administrator's own view leaves out (or keeps only) the items without a Zorvan number.
        if (!description.isEmpty() && context.admin && !filters.viewAsCustomer && !features.legacyLayout()) {
            if (!filters.includeNoZorvan)
                description.text += QStringLiteral(" AND LEN(TRIM(Zorvan)) > 0");
            if (filters.onlyNoZorvan)
                description.text += QStringLiteral(" AND (LEN(TRIM(Zorvan)) = 0 OR Zorvan IS NULL)");
        }
    }
    const SqlCondition none;
    // Texts and params are appended in this one order, so placeholders and values stay aligned; an
    // unchosen filter is the empty condition and is skipped.
    const SqlCondition conditions[] = {
        description,
        choices.selectedCategory ? filters.category : none,
        choices.selectedGroup ? filters.group : none,
        choices.textFilter ? filters.oldPrice : none,
    };

    PrintQuery query;
    QStringList selected;
    for (const QString& column : columns)
        selected << Connection::quoteIdentifier(column);
    query.sql = QStringLiteral("SELECT ") +
                (selected.isEmpty() ? QStringLiteral("*") : selected.join(QStringLiteral(", "))) +
                QStringLiteral(" FROM parts");
    QStringList texts;
    for (const SqlCondition& condition : conditions) {
        if (condition.isEmpty())
            continue;
        texts << condition.text;
        query.params += condition.params;
    }
    if (!texts.isEmpty())
        query.sql += QStringLiteral(" WHERE (") + texts.join(QStringLiteral(" AND ")) + QLatin1Char(')');

    // Legacy layouts ignore page breaks and column order.
    if (features.legacyLayout()) {
        query.sql += QStringLiteral(" ORDER BY partno");
        query.sortField = QStringLiteral("Partno");
        return query;
    }
    query.sql += QStringLiteral(" ORDER BY ");
    // Category breaks win when both kinds are set.
    if (choices.catBreaks)
        query.sql += QStringLiteral("VAL(CatNo), ");
    else if (GroupBreaksInForce(choices, context))
        query.sql += QStringLiteral("VAL(PNGroupName), ");
    const Order order = partNumberOrder(choices, PrintedColumns(choices, context));
    query.sql += order.clause;
    query.sortField = order.sortField;
    return query;
}

PrintQuery PreparePrintQuery(const Connection& book, const PrintChoices& choices, const PrintContext& context) {
    // Composed once only for its sort field, which must be selected too; no columns are passed
    // here.
    const PrintQuery order = ComposePrintQuery(choices, context);
    // A book of a hundred thousand parts is read whole: only the fields in use are worth the memory.
    QStringList wanted{QStringLiteral("ID"),
                       QStringLiteral("Partno"),
                       QStringLiteral("ListNo"),
                       QStringLiteral("PNGroupName"),
                       FormatVersion::featuresOf(context.formatVersion).categoryField(),
                       order.sortField,
                       QStringLiteral("Desc"),
                       QStringLiteral("Price")};
    // Price and the English Desc are already in the base list, so their cases add nothing.
    for (const PrintColumn column : PrintedColumns(choices, context)) {
        switch (column) {
        case PrintColumn::Zorvan:
            wanted << QStringLiteral("Zorvan");
            break;
        case PrintColumn::Pentrac:
            wanted << QStringLiteral("PentracPartName");
            break;
        case PrintColumn::Abbr:
            wanted << QStringLiteral("Abbr");
            break;
        case PrintColumn::Sizes:
            wanted << QStringLiteral("Sizes");
            break;
        case PrintColumn::Desc:
            if (context.spanish && context.hasSpanish)
                wanted << QStringLiteral("Desc_Spanish");
            break;
        case PrintColumn::Finish:
            wanted << QStringLiteral("Finish");
            break;
        case PrintColumn::OldPrice:
            wanted << QStringLiteral("PriceOther");
            break;
        case PrintColumn::Price:
            break;
        }
    }
    QStringList columns;
    // Walking the book's own columns keeps only the fields it has, spelled as it spells them; if
    // none match, columns is empty and the final query selects *.
    for (const QString& column : book.columnNames(QStringLiteral("Parts"))) {
        const bool used = std::any_of(wanted.cbegin(), wanted.cend(), [&column](const QString& name) {
            return name.compare(column, Qt::CaseInsensitive) == 0;
        });
        if (used)
            columns << column;
    }
    return ComposePrintQuery(choices, context, columns);
}
