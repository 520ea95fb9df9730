/*
 * Lists, as TableNeed entries for SchemaProblem, the tables and columns each kind of database file
 * must have: price books, groups, company and material databases. It also builds the message shown
 * for a file that fails the price book check. PriceBookProblem checks an already open connection
 * against PriceBookNeeds.
 */
#include "book/BookSchema.h"

#include "book/PriceBookOpener.h"
#include "engine/Connection.h"

#include <QFileInfo>

QList<TableNeed> PriceBookNeeds() {
    // The Parts columns come from RequiredPartsColumns, the same list RefreshParts checks on the
    // opened query, so a book that passes here can also be shown.
    return {{QStringLiteral("Parts"), RequiredPartsColumns()},
            {QStringLiteral("System"), {}, true},
            {QStringLiteral("Categories"), {}, true},
            {QStringLiteral("Abbr"), {}, true}};
}

QList<TableNeed> GroupsDatabaseNeeds() {
    return {{QStringLiteral("GroupTypes"),
             {QStringLiteral("PN"), QStringLiteral("GroupName"), QStringLiteral("ListMarkUp"),
              QStringLiteral("OnFactorDiscount")}},
            {QStringLiteral("System"), {}, true}};
}

QList<TableNeed> CompanyDatabaseNeeds() {
    return {{QStringLiteral("Company"), {QStringLiteral("ID"), QStringLiteral("Company")}}};
}

QList<TableNeed> MaterialDatabaseNeeds() {
    // Matl is the only table that must be present; the ten tables added below carry the true flag,
    // like System, Categories and Abbr above.
    QList<TableNeed> needs{{QStringLiteral("Matl"), {}}};
    for (const char* table :
         {"System", "Abbr", "AltPentrac", "Branches", "Finishes", "LaborCost", "Outlets", "Pipe", "PPH", "Synonyms"})
        needs.append({QString::fromLatin1(table), {}, true});
    return needs;
}

QString PriceBookProblem(const Connection& book) {
    return SchemaProblem(book, PriceBookNeeds());
}

QString NotAPriceBookText(const QString& path, const QString& problem) {
    return QStringLiteral("The file ") + QFileInfo(path).fileName() + QStringLiteral(" is not a price book: ") +
           problem + QLatin1Char('.');
}
