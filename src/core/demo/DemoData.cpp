#include "DemoData.h"
#include "app/SettingsStore.h"

#include "CompanyDatabaseWriter.h"
#include "DemoPriceList.h"
#include "MaterialDatabaseWriter.h"
#include "PriceBookWriter.h"
#include "PriceFileWriter.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

QString Password(const DemoOptions& options) {
    return options.password.isEmpty() ? DatabasePassword() : options.password;
}

QString Count(qsizetype n, const char* what) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
}

std::expected<qsizetype, QString> WriteBook(const QString& path, const DemoCatalog& catalog, const DemoCompany& company,
                                            const DemoOptions& options, bool older) {
    const DemoPriceList list = DemoPriceList::make(catalog, company, options.parts, older ? 1 : 0);
    PriceBookWriter::Header header;
    header.priceDate = older ? DemoData::oldBookDate(options) : options.priceDate;
    if (!older) {
        header.oldBookName = QLatin1String(DemoData::OldBookName);
        header.oldBookDate = DemoData::oldBookDate(options);
    }
    return PriceBookWriter::write(path, catalog, company, list, header, Password(options));
}

} // namespace

DemoCatalog DemoData::catalog(const DemoOptions& options) {
    // A few parts more than the book, so that the material database knows parts no customer buys.
    const int wanted = qMax(options.parts, 1);
    return DemoCatalog::build(options.seed, wanted + wanted / 10 + 20);
}

QList<DemoCompany> DemoData::companies(const DemoOptions& options, const DemoCatalog& catalog) {
    return DemoCompany::make(options.seed, qMax(options.companies, 1), catalog);
}

std::expected<void, QString> DemoData::writeMaterialDatabase(const QString& path, const DemoOptions& options) {
    return MaterialDatabaseWriter::write(path, catalog(options), Password(options));
}

std::expected<void, QString> DemoData::writeBook(const QString& path, const DemoOptions& options, bool older) {
    const DemoCatalog data = catalog(options);
    auto written = WriteBook(path, data, companies(options, data).first(), options, older);
    if (!written)
        return std::unexpected(written.error());
    return {};
}

std::expected<void, QString> DemoData::writeCompanies(const QString& path, const DemoOptions& options) {
    return CompanyDatabaseWriter::writeCompanies(path, companies(options, catalog(options)), Password(options));
}

std::expected<void, QString> DemoData::writeGroups(const QString& path, const DemoOptions& options) {
    return CompanyDatabaseWriter::writeGroups(path, options.seed, Password(options));
}

std::expected<void, QString> DemoData::writeCategories(const QString& path, const DemoOptions& options) {
    return CompanyDatabaseWriter::writeCategories(path, Password(options));
}

std::expected<void, QString> DemoData::writePentracPriceFile(const QString& path, const DemoOptions& options,
                                                             int company) {
    const DemoCatalog data = catalog(options);
    const QList<DemoCompany> all = companies(options, data);
    if (company < 0 || company >= all.size())
        return std::unexpected(QStringLiteral("No company %1 in the demo data").arg(company));
    auto written = PriceFileWriter::writePentrac(path, data, DemoPriceList::make(data, all[company], options.parts));
    if (!written)
        return std::unexpected(written.error());
    return {};
}

std::expected<QList<DemoFile>, QString> DemoData::writeAll(const QString& folder, const DemoOptions& options) {
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("Cannot make the folder %1").arg(folder));
    const QDir dir(folder);
    const QString password = Password(options);
    QElapsedTimer timer;
    timer.start();
    const DemoCatalog data = catalog(options);
    const QList<DemoCompany> customers = companies(options, data);
    QList<DemoFile> files;
    // Each file's time runs from the end of the one before (the catalog counts to the first).
    auto add = [&](const QString& name, const QString& contents) { files.append({name, contents, timer.restart()}); };

    if (auto done = MaterialDatabaseWriter::write(dir.filePath(QStringLiteral("Matl.mdb")), data, password); !done)
        return std::unexpected(done.error());
    add(QStringLiteral("Matl.mdb"), QStringLiteral("%1 items, %2 abbreviations, %3 branches")
                                        .arg(data.matl.size())
                                        .arg(data.abbrs.size())
                                        .arg(data.branches.size()));
    if (auto done = CompanyDatabaseWriter::writeCategories(dir.filePath(QStringLiteral("PRBCats.mdb")), password);
        !done)
        return std::unexpected(done.error());
    add(QStringLiteral("PRBCats.mdb"), QStringLiteral("categories"));
    if (auto done =
            CompanyDatabaseWriter::writeGroups(dir.filePath(QStringLiteral("Groups.mdb")), options.seed, password);
        !done)
        return std::unexpected(done.error());
    add(QStringLiteral("Groups.mdb"), QStringLiteral("groups with mark-ups and on-factors"));
    if (auto done =
            CompanyDatabaseWriter::writeCompanies(dir.filePath(QStringLiteral("PrbComp.mdb")), customers, password);
        !done)
        return std::unexpected(done.error());
    add(QStringLiteral("PrbComp.mdb"), Count(customers.size(), "companies"));

    // The distributor's print settings file, and those of the companies that keep their own, each
    // a copy of one empty file as the program's are of its template.
    const QString blankPrp = dir.filePath(QStringLiteral(".PrpInit.blank"));
    QFile::remove(blankPrp);
    if (auto made = CreateDatabaseFromSchema(blankPrp, QStringLiteral("PrpInit"), password); !made)
        return std::unexpected(blankPrp + QStringLiteral(": ") + made.error().message);
    const auto removeBlank = qScopeGuard([&blankPrp] { QFile::remove(blankPrp); });
    const auto writePrintSettings = [&](const QString& name, const DemoPriceList& list, quint64 seed) {
        auto rows = PriceFileWriter::writePrintSettings(dir.filePath(name), blankPrp, data, list, seed, password);
        if (rows)
            add(name, Count(*rows, "print selections"));
        return rows.has_value() ? QString() : rows.error();
    };
    for (const DemoCompany& company : customers) {
        const DemoPriceList list = DemoPriceList::make(data, company, options.parts);
        if (company.index == 0) {
            if (const QString failed = writePrintSettings(QStringLiteral("PRBprint.prp"), list, options.seed);
                !failed.isEmpty())
                return std::unexpected(failed);
        }
        // A company that takes its marks from a spreadsheet still names a print settings file,
        // which the generation run looks for.
        if (company.prpFile.compare(QStringLiteral("PRBprint.prp"), Qt::CaseInsensitive) != 0) {
            if (const QString failed = writePrintSettings(company.prpFile, list, options.seed + quint64(company.index));
                !failed.isEmpty())
                return std::unexpected(failed);
        }
        auto lines = PriceFileWriter::writePentrac(dir.filePath(company.priceFileName()), data, list);
        if (!lines)
            return std::unexpected(lines.error());
        add(company.priceFileName(), Count(*lines, "lines"));
        if (company.useXls) {
            auto marks = PriceFileWriter::writePrintSelection(dir.filePath(company.xlsFile), data, list, options.seed);
            if (!marks)
                return std::unexpected(marks.error());
            add(company.xlsFile, Count(*marks, "print selections"));
        }
        if (company.index != 0)
            continue;
        auto legacy = PriceFileWriter::writeLegacy(dir.filePath(QLatin1String(LegacyFileName)), data, list);
        if (!legacy)
            return std::unexpected(legacy.error());
        add(QLatin1String(LegacyFileName), Count(*legacy, "lines"));
        auto sheet = PriceFileWriter::writeSpreadsheet(dir.filePath(QLatin1String(SpreadsheetFileName)), data, list);
        if (!sheet)
            return std::unexpected(sheet.error());
        add(QLatin1String(SpreadsheetFileName), Count(*sheet, "parts"));
    }

    for (bool older : {false, true}) {
        const QString name = QLatin1String(older ? OldBookName : BookName);
        auto rows = WriteBook(dir.filePath(name), data, customers.first(), options, older);
        if (!rows)
            return std::unexpected(rows.error());
        add(name, Count(*rows, "parts"));
    }
    return files;
}
