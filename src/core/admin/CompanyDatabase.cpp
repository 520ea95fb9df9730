/*
 * Moves the company list from PrbComp.mdb into a newly shipped template database.
 * UpgradeCompanyDatabase first decides whether an upgrade is due, then copies the template under a
 * temporary name. FillNewDatabase fills that copy from the old file, opened read-only, one row at
 * a time through UpgradedRow, inside a single transaction. Only once the copy is filled are the
 * data module's company data sets and connections closed and the files swapped in two ReplaceFile
 * steps: the old file to PrbComp.old.mdb, then the new file into place. ReopenCompanies then opens
 * the list on whichever file ended up as PrbComp.mdb.
 */
#include "CompanyDatabase.h"

#include "admin/BookCopy.h"
#include "admin/Companies.h"
#include "app/SettingsStore.h"
#include "book/BookSchema.h"
#include "book/CompanyTemplate.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/ReadLimit.h"
#include "engine/Transaction.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The shipped template in the program folder, found without regard to case; empty when none.
QString FindTemplate(const QString& programFolder) {
    const QString found = FileInFolder(programFolder, QStringLiteral("XPrbComp.mdb"));
    // A folder of that name, or no match at all, gives an empty result.
    return QFileInfo(found).isFile() ? found : QString();
}

// One company of the old file as the new file receives it. Every field the old layout has is
// carried over, so nothing an administrator entered is lost; what it lacks takes the defaults.
QVariantList UpgradedRow(const DataSet& old, const CompanyUpgradeDefaults& defaults) {
    // A field the old layout lacks gives the fallback, which is a null QVariant when none is
    // passed.
    const auto value = [&old](const char* name, const QVariant& fallback = QVariant()) {
        return old.hasField(QLatin1String(name)) ? old.field(QLatin1String(name)) : fallback;
    };
    const auto flag = [&](const char* name, bool fallback) {
        return old.hasField(QLatin1String(name)) ? (FieldBool(old.field(QLatin1String(name))) ? 1 : 0)
                                                 : (fallback ? 1 : 0);
    };
    const QString company = FieldRawText(value("Company"));
    QVariant prefix = value("FilePrefix");
    // Same rule as FilePrefixOf: "Acme Co" with no prefix is stored with "Acm".
    if (FieldRawText(prefix).isEmpty())
        prefix = company.left(3);
    int usePrp = flag("UsePRP", true);
    const int useXls = flag("UseXLS", false);
    // A company with neither source switched on is given UsePRP, so each row written has at least
    // one source.
    if (!usePrp && !useXls)
        usePrp = 1;
    // A company that prints from a print settings file needs one; a spreadsheet-only company may
    // name none.
    QVariant prpFile = value("PRPfile");
    // This runs after UsePRP may have been forced on, so a company that had no source at all also
    // gets the default file.
    if (usePrp && FieldRawText(prpFile).trimmed().isEmpty())
        prpFile = DefaultPrpFile;
    QVariant warehouse = value("Warehouse");
    if (FieldRawText(warehouse).isEmpty())
        warehouse = defaults.plant;
    int includeLabor = flag("IncludeLabor", defaults.includeLabor);
    QVariant laborFactor = value("LaborFactor");
    // A factor that reads as zero is replaced by 1, and IncludeLabor is then taken from the
    // setting rather than from the old row.
    if (TextToNumber(laborFactor) == 0) {
        laborFactor = 1;
        includeLabor = defaults.includeLabor ? 1 : 0;
    }
    // The order must match the INSERT column list one for one; ID is not among the values, so the
    // old IDs are not written.
    return {company,
            value("PentracCustomerID"),
            prefix,
            prpFile,
            usePrp,
            useXls,
            value("XLSfile"),
            value("XLSdir"),
            value("XLSPentracColumn"),
            warehouse,
            includeLabor,
            laborFactor,
            flag("BurdenRate", false),
            flag("Selected", false),
            value("SelGroup"),
            value("LastPRBgenerated")};
}

bool FillNewDatabase(Connection& oldDb, const QString& newPath, const CompanyUpgradeDefaults& defaults,
                     const QString& password) {
    // Only a company list is carried over, and reading it cannot hang the program.
    ReadLimit::bound(oldDb);
    // A non-empty SchemaProblem text means the old file lacks something CompanyDatabaseNeeds asks
    // for, and nothing is copied.
    if (!SchemaProblem(oldDb, CompanyDatabaseNeeds()).isEmpty())
        return false;
    DataSet old(&oldDb);
    // Sorting on ID after the name keeps companies with the same name in a fixed order.
    if (!old.open(QStringLiteral("SELECT * FROM Company ORDER BY company, ID")))
        return false;
    Connection target;
    if (!target.open(newPath, password))
        return false;
    try {
        Transaction transaction(target);
        // The template's own rows are deleted first, so the new file holds exactly the old
        // companies.
        DbCheck(target.exec(QStringLiteral("DELETE FROM Company")));
        for (qsizetype row = 0; row < old.recordCount(); ++row) {
            old.moveTo(row);
            // A failed insert throws through DbCheck to the catch before commit, so the function
            // returns false without committing.
            DbCheck(target.exec(
                QStringLiteral("INSERT INTO Company (Company, PentracCustomerID, FilePrefix, PRPfile, UsePRP, UseXLS, "
                               "XLSfile, XLSdir, XLSPentracColumn, Warehouse, IncludeLabor, LaborFactor, BurdenRate, "
                               "Selected, SelGroup, LastPRBgenerated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
                UpgradedRow(old, defaults)));
        }
        DbCheck(transaction.commit());
    } catch (const DbException&) {
        return false;
    }
    return true;
}

// The data set is closed before its connection; if the connection cannot be opened, the list stays
// closed, and a failed open of the list is ignored.
void ReopenCompanies(TDBmod& db, const QString& path, const QString& password) {
    db.adsCompany.close();
    db.aconCompany.close();
    if (db.aconCompany.open(path, password))
        (void)db.adsCompany.open(CompanyListSql);
}

} // namespace

CompanyUpgradeDefaults CompanyUpgradeDefaultsFromSettings() {
    SettingsStore& store = Settings();
    CompanyUpgradeDefaults defaults;
    // An absent IncludeLabor key gives true, the same value the struct uses by default.
    defaults.includeLabor = store.contains(QStringLiteral("Settings"), QStringLiteral("IncludeLabor"))
                                ? store.truth(QStringLiteral("Settings"), QStringLiteral("IncludeLabor"))
                                : true;
    defaults.plant = store.text(QStringLiteral("Settings"), QStringLiteral("Plant"));
    return defaults;
}

CompanyUpgradeResult UpgradeCompanyDatabase(TDBmod& db, const CompanyUpgradeFolders& folders,
                                            const CompanyUpgradeDefaults& defaults, const QString& password) {
    const QString shipped = FindTemplate(folders.programFolder);
    const QString current = folders.dataFolder + QStringLiteral("PrbComp.mdb");
    // No template, no company file to move, or a template already recorded as applied gives
    // NotNeeded without touching any file.
    if (shipped.isEmpty() || !QFileInfo::exists(current) || CompanyTemplateApplied(shipped, folders.dataFolder))
        return CompanyUpgradeResult::NotNeeded;

    // The old file is read on a connection of its own, so the list stays usable if this fails.
    const QString fresh = TemporarySibling(current);
    // An empty temporary name, or a failed copy, skips the filling and counts as a failure.
    bool filled = !fresh.isEmpty() && CopyBookFile(shipped, fresh).has_value();
    if (filled) {
        Connection oldDb;
        filled = oldDb.open(current, password, Connection::OpenMode::ReadOnly).has_value() &&
                 FillNewDatabase(oldDb, fresh, defaults, password);
    }
    if (!filled) {
        if (!fresh.isEmpty())
            QFile::remove(fresh);
        return CompanyUpgradeResult::Failed;
    }

    // All four company objects of the data module are closed, so neither file is held open while
    // they are moved.
    db.adsCompanyTmp.close();
    db.aconCompanyTmp.close();
    db.adsCompany.close();
    db.aconCompany.close();
    const QString kept = folders.dataFolder + OldCompanyDatabaseName;
    // Write permission is added for the owner and the user before the old file is moved aside.
    QFile(current).setPermissions(QFile(current).permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    // When the old file cannot be moved aside, the temporary copy is removed and the company list
    // stays closed; the message gives the manual steps, and Incomplete is returned.
    if (!ReplaceFile(current, kept)) {
        QFile::remove(fresh);
        QString text = QStringLiteral("Unable to copy new ") + folders.dataFolder + QStringLiteral("PrbComp.mdb") +
                       QStringLiteral("\r\n") + QStringLiteral("You have two options:") + QStringLiteral("\r\n") +
                       QStringLiteral("1) CLose all instances of the pricing program and Reopen it to see if it "
                                      "works on the next try, or") +
                       QStringLiteral("\r\n") + QStringLiteral("2) Delete ") + folders.dataFolder +
                       QStringLiteral("PrbComp.mdb manually") + QStringLiteral("\r\n") + QStringLiteral("and rename ") +
                       folders.dataFolder + QStringLiteral("XPrbComp.mdb to ") + folders.dataFolder +
                       QStringLiteral("PrbComp.mdb");
        // When the template lies in another folder, the user is also told to delete it there.
        if (folders.dataFolder != folders.programFolder)
            text += QStringLiteral("\r\nAnd also Delete ") + folders.programFolder + QStringLiteral("XPrbComp.mdb");
        ShowMessageBox(text, QStringLiteral("Update Incomplete"), MessageStyle::IconWarning);
        return CompanyUpgradeResult::Incomplete;
    }
    if (!ReplaceFile(fresh, current)) {
        // Put the old file back: the companies stay where they were.
        ReplaceFile(kept, current);
        QFile::remove(fresh);
        ReopenCompanies(db, current, password);
        return CompanyUpgradeResult::Failed;
    }
    // The template stays where the build or the package put it; the note keeps it from leading to
    // a second upgrade.
    RecordCompanyTemplate(shipped, folders.dataFolder);
    // A template copy in the data folder is removed unless it is the shipped file itself, which
    // happens when the program and data folders are the same.
    const QString dataCopy = folders.dataFolder + QStringLiteral("XPrbComp.mdb");
    if (QFileInfo::exists(dataCopy) && !IsSameFile(dataCopy, shipped))
        QFile::remove(dataCopy);
    // The list is opened again, now on the new file.
    ReopenCompanies(db, current, password);
    return CompanyUpgradeResult::Upgraded;
}
