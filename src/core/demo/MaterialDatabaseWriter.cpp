#include "MaterialDatabaseWriter.h"

#include "engine/Connection.h"
#include "engine/SchemaFiles.h"
#include "engine/Transaction.h"

#include <QStringList>

namespace {

QString Failure(const QString& path, const DbError& error) {
    return QStringLiteral("Cannot write %1: %2").arg(path, error.message);
}

QString Placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

QVariant Yes(bool value) {
    return value ? 1 : 0;
}

} // namespace

std::expected<void, QString> MaterialDatabaseWriter::write(const QString& path, const DemoCatalog& catalog,
                                                           const QString& password) {
    if (auto made = CreateDatabaseFromSchema(path, QStringLiteral("Matl"), password); !made)
        return std::unexpected(Failure(path, made.error()));
    Connection db;
    if (auto opened = db.open(path, password); !opened)
        return std::unexpected(Failure(path, opened.error()));
    try {
        Transaction transaction(db);
        const QList<int> fabs = catalog.fabIds();
        QStringList branchColumns;
        for (int fab : fabs)
            branchColumns.append(QStringLiteral("Branch%1").arg(fab));

        const QString matlSql =
            QStringLiteral("INSERT INTO Matl (PartNo, PentracPartName, ListNo, CatNo, PNGroupName, Abbr, RangeSizes, "
                           "Size1, Size2, Size3, Size4, Finish, GroupName, Kind, Type, %1) VALUES (%2)")
                .arg(branchColumns.join(QStringLiteral(", ")), Placeholders(15 + fabs.size()));
        QVariantList params;
        params.reserve(15 + fabs.size());
        for (const DemoMatlRow& row : catalog.matl) {
            params.clear();
            params << (row.partNo.isEmpty() ? QVariant() : QVariant(row.partNo)) << row.pentracPartName << row.listNo
                   << row.catNo << row.pnGroupName << row.abbr << row.rangeSizes << row.sizes[0] << row.sizes[1]
                   << row.sizes[2] << row.sizes[3] << row.finish << row.groupName << row.kind << row.type;
            for (int fab : fabs)
                params << Yes((row.branches >> fab & 1) != 0);
            DbCheck(db.exec(matlSql, params));
        }

        const QString abbrSql =
            QStringLiteral("INSERT INTO Abbr (Abbr, \"Desc\", Desc_Spanish, TechSpecURL) VALUES (?, ?, ?, ?)");
        for (const DemoAbbr& row : catalog.abbrs)
            DbCheck(db.exec(abbrSql, QVariantList{row.abbr, row.desc, row.descSpanish, row.techSpecUrl}));

        for (const DemoFinish& row : catalog.finishes)
            DbCheck(db.exec(QStringLiteral("INSERT INTO Finishes (Finish, LabelFinish, SortOrder) VALUES (?, ?, ?)"),
                            (QVariantList{row.finish, row.label, row.sortOrder})));
        for (const DemoPipe& row : catalog.pipes)
            DbCheck(db.exec(QStringLiteral("INSERT INTO Pipe (Abbr, MaxLen, SortOrder) VALUES (?, ?, ?)"),
                            (QVariantList{row.abbr, row.maxLen, row.sortOrder})));
        for (const DemoBranch& row : catalog.branches)
            DbCheck(db.exec(
                QStringLiteral("INSERT INTO Branches (BranchCode, Name, Warehouse, Email, EmailCC, FabID, "
                               "SortOrder, Satellite, ExcludeBurdenPricingPrg, XMLavailable) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                (QVariantList{row.code, row.name, row.warehouse, row.email, row.emailCc, row.fabId, row.sortOrder,
                              Yes(row.satellite), Yes(row.excludeBurdenPricing), Yes(row.xmlAvailable)})));

        const QString outletSql =
            QStringLiteral("INSERT INTO Outlets (Abbr, \"Group\", Labor, SortOrder, %1) VALUES (%2)")
                .arg(branchColumns.join(QStringLiteral(", ")), Placeholders(4 + fabs.size()));
        for (const DemoOutlet& row : catalog.outlets) {
            params = {row.abbr, row.group, row.labor, row.sortOrder};
            for (int fab : fabs)
                params << Yes((row.branches >> fab & 1) != 0);
            DbCheck(db.exec(outletSql, params));
        }

        for (const DemoAltPentrac& row : catalog.altPentrac)
            DbCheck(db.exec(QStringLiteral("INSERT INTO AltPentrac (Pentrac, Warehouse, ListNo) VALUES (?, ?, ?)"),
                            (QVariantList{row.pentrac, row.warehouse, row.listNo})));

        QStringList costColumns;
        for (int fab : fabs)
            costColumns.append(QStringLiteral("Cost%1").arg(fab));
        const QString laborSql = QStringLiteral("INSERT INTO LaborCost (ListNo, %1) VALUES (%2)")
                                     .arg(costColumns.join(QStringLiteral(", ")), Placeholders(1 + fabs.size()));
        for (const DemoLaborCost& row : catalog.laborCosts) {
            params = {row.listNo};
            for (int fab : fabs)
                params << row.cost[size_t(fab)];
            DbCheck(db.exec(laborSql, params));
        }

        for (const DemoPph& row : catalog.pph)
            DbCheck(db.exec(QStringLiteral("INSERT INTO PPH (ListNo, PPH) VALUES (?, ?)"),
                            (QVariantList{row.listNo, row.pph})));
        DbCheck(db.exec(QStringLiteral("INSERT INTO System (AdminVersion) VALUES (?)"),
                        (QVariantList{DemoCatalog::AdminVersion})));
        for (const DemoSynonym& row : catalog.synonyms)
            DbCheck(db.exec(QStringLiteral("INSERT INTO Synonyms (\"Group\", Word) VALUES (?, ?)"),
                            (QVariantList{row.group, row.word})));

        if (auto committed = transaction.commit(); !committed)
            return std::unexpected(Failure(path, committed.error()));
    } catch (const DbException& e) {
        return std::unexpected(Failure(path, e.error()));
    }
    return {};
}
