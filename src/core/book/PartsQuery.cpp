/*
 * Builds the SQL text and its bound values for the parts grid from the filter state. Each filter's
 * condition text is appended in a fixed order inside one parenthesised WHERE group, followed by
 * the quantity condition and the sort order. The params list gathers each filter's values in the
 * same order as their text, so the placeholders and the values stay aligned.
 */
#include "PartsQuery.h"

#include "book/FormatVersion.h"

PartsQuery ComposePartsQuery(const PartsFilters& filters) {
    PartsQuery query;
    query.sql = QStringLiteral("SELECT * FROM parts");
    const bool anyFilter = !filters.description.isEmpty() || !filters.category.isEmpty() || !filters.group.isEmpty() ||
                           !filters.oldPrice.isEmpty();
    const auto append = [&query](const SqlCondition& condition) {
        query.sql += condition.text;
        query.params += condition.params;
    };

    if (anyFilter) {
        query.sql += QStringLiteral(" WHERE (");
        append(filters.description);
        // An AND is placed only when this filter and some earlier one are non-empty, so no
        // condition starts or ends with a dangling AND.
        if (!filters.category.isEmpty() && !filters.description.isEmpty())
            query.sql += QStringLiteral(" AND ");
        append(filters.category);
        if (!filters.group.isEmpty() && (!filters.description.isEmpty() || !filters.category.isEmpty()))
            query.sql += QStringLiteral(" AND ");
        append(filters.group);
        if (!filters.oldPrice.isEmpty() &&
            (!filters.description.isEmpty() || !filters.category.isEmpty() || !filters.group.isEmpty()))
            query.sql += QStringLiteral(" AND ");
        append(filters.oldPrice);
        // These conditions are only added when some filter opened the WHERE group.
        if (!filters.viewAsCustomer && !filters.includeNoZorvan)
            query.sql += QStringLiteral(" AND LEN(TRIM(Zorvan)) > 0");
        if (!filters.viewAsCustomer && filters.onlyNoZorvan)
            query.sql += QStringLiteral(" AND (LEN(TRIM(Zorvan)) = 0 OR Zorvan IS NULL)");
        query.sql += QLatin1Char(')');
    }

    if (filters.onlyWithQty) {
        if (FormatVersion::hasQty(filters.formatVersion)) {
            if (filters.purchaseOrderVisible) {
                query.sql +=
                    query.sql.contains(QLatin1String("WHERE")) ? QStringLiteral(" AND") : QStringLiteral(" WHERE");
                query.sql += QStringLiteral(" (Qty IS NOT NULL AND Qty <> 0)");
            }
        } else {
            // The SQL is left unchanged; the flag lets the caller tell the user instead.
            query.quantitiesUnsupported = true;
        }
    }
    query.sql += QStringLiteral(" ORDER BY ") + filters.sortOrder;
    return query;
}
