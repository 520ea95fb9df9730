#include "CompanyDatabaseWriter.h"

#include "DemoRandom.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "engine/Transaction.h"

namespace {

QString Failure(const QString& path, const DbError& error) {
    return QStringLiteral("Cannot write %1: %2").arg(path, error.message);
}

QVariant TextOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

std::expected<void, QString> CompanyDatabaseWriter::writeCompanies(const QString& path,
                                                                   const QList<DemoCompany>& companies,
                                                                   const QString& password) {
    try {
        DbCheck(CreateDatabaseFromSchema(path, QStringLiteral("XPrbComp"), password));
        Connection db;
        DbCheck(db.open(path, password));
        Transaction transaction(db);
        for (const DemoCompany& c : companies) {
            DbCheck(db.exec(
                QStringLiteral(
                    "INSERT INTO Company (Company, PentracCustomerID, FilePrefix, PRPfile, UsePRP, UseXLS, "
                    "XLSfile, XLSdir, XLSPentracColumn, Warehouse, IncludeLabor, LaborFactor, BurdenRate, "
                    "Selected, SelGroup, LastPRBgenerated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {c.company, c.pentracCustomerId, c.filePrefix, c.prpFile, c.usePrp ? 1 : 0, c.useXls ? 1 : 0,
                 TextOrNull(c.xlsFile), TextOrNull(c.xlsDir), TextOrNull(c.xlsPentracColumn), c.warehouse,
                 c.includeLabor ? 1 : 0, c.laborFactor, c.burdenRate ? 1 : 0, c.selected ? 1 : 0, c.selGroup,
                 TextOrNull(c.lastPrbGenerated)}));
        }
        DbCheck(transaction.commit());
    } catch (const DbException& e) {
        return std::unexpected(Failure(path, e.error()));
    }
    return {};
}

std::expected<void, QString> CompanyDatabaseWriter::writeGroups(const QString& path, quint64 seed,
                                                                const QString& password) {
    try {
        DbCheck(CreateDatabaseFromSchema(path, QStringLiteral("GroupsInit"), password));
        Connection db;
        DbCheck(db.open(path, password));
        Transaction transaction(db);
        DataSet groups(&db);
        DbCheck(groups.open(QStringLiteral("SELECT PN FROM GroupTypes ORDER BY PN")));
        QStringList codes;
        for (groups.first(); !groups.eof(); groups.next())
            codes.append(groups.text(QStringLiteral("PN")));
        groups.close();
        // Mark-ups from 1.00 to 1.40 and on-factors from 0.55 to 0.95; labor keeps 1.
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const quint64 key = DemoRandom::mix(seed, 0x6A0F5ULL, quint64(i));
            const bool labor = codes[i] == QLatin1String("20");
            const double markUp = labor ? 1.0 : double(100 + DemoRandom::below(key, 41)) / 100.0;
            const double onFactor = labor ? 1.0 : double(55 + DemoRandom::below(key >> 16, 41)) / 100.0;
            DbCheck(db.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = ?, OnFactorDiscount = ? WHERE PN = ?"),
                            {markUp, onFactor, codes[i]}));
        }
        DbCheck(transaction.commit());
    } catch (const DbException& e) {
        return std::unexpected(Failure(path, e.error()));
    }
    return {};
}

std::expected<void, QString> CompanyDatabaseWriter::writeCategories(const QString& path, const QString& password) {
    if (auto made = CreateDatabaseFromSchema(path, QStringLiteral("PRBCats"), password); !made)
        return std::unexpected(Failure(path, made.error()));
    return {};
}
