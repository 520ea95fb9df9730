/*
 * Gathers what an import needs before it starts: the companies of the company database, the plants
 * of the material database, and the name of the new book. ReadImportCompanies and
 * CheckMaterialDatabase each open their own connection and return plain values. The name helpers
 * turn a chosen source file or typed text into a book file name and decide whether that name may
 * be used. CompanyChoiceEntries builds one distinct list line per company.
 */
#include "ImportSetup.h"

#include "book/BookSchema.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "files/OpenDatabase.h"
#include "shared/FieldValues.h"
#include "shared/SystemServices.h"
#include "shared/TextHelpers.h"

#include <QFileInfo>

std::expected<QList<ImportCompany>, QString> ReadImportCompanies(const QString& path, const QString& password) {
    Connection connection;
    if (auto opened = OpenDatabaseFile(connection, path, password); !opened)
        return std::unexpected(QStringLiteral("Cannot open %1: %2").arg(path, opened.error().message));
    // The schema is checked before any query, so a wrong file gives one readable reason instead of
    // a query error.
    if (const QString problem = SchemaProblem(connection, CompanyDatabaseNeeds()); !problem.isEmpty())
        return std::unexpected(QStringLiteral("The file %1 is not a company database: %2.").arg(path, problem));
    DataSet ds(&connection);
    if (auto opened = ds.open(QStringLiteral("SELECT * FROM Company ORDER BY Company")); !opened)
        return std::unexpected(QStringLiteral("Cannot read the companies of %1: %2").arg(path, opened.error().message));
    QList<ImportCompany> companies;
    // A column the Company table lacks reads as a null QVariant for every row instead of failing
    // the read.
    const auto value = [&ds](const char* name) {
        const int index = ds.fieldIndex(QLatin1String(name));
        return index < 0 ? QVariant() : ds.value(index);
    };
    for (ds.first(); !ds.eof(); ds.next()) {
        ImportCompany c;
        c.id = FieldInt(value("ID"));
        c.name = FieldText(value("Company"));
        c.pentracCustomerId = FieldText(value("PentracCustomerID"));
        c.filePrefix = FieldText(value("FilePrefix"));
        c.prpFile = FieldText(value("PRPfile"));
        c.usePrp = FieldBool(value("UsePRP"));
        c.useXls = FieldBool(value("UseXLS"));
        c.xlsFile = FieldText(value("XLSfile"));
        c.xlsDir = FieldText(value("XLSdir"));
        c.xlsColumn = FieldText(value("XLSPentracColumn"));
        c.warehouse = FieldText(value("Warehouse"));
        c.includeLabor = FieldBool(value("IncludeLabor"));
        c.laborFactor = FieldFloat(value("LaborFactor"));
        c.burdenRate = FieldBool(value("BurdenRate"));
        companies.append(c);
    }
    return companies;
}

MaterialCheck CheckMaterialDatabase(const QString& path, const QString& password) {
    MaterialCheck check;
    // A missing file returns with found and usable both false and no message; the caller decides
    // what to say.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return check;
    check.found = true;
    Connection connection;
    const QString tooOld = QStringLiteral("The Matl.mdb is too old.  Please update Sprindle or change the folder "
                                          "where the Matl.mdb is located.");
    const QString outOfDate = QStringLiteral("Out of date Matl.mdb file");
    if (!OpenDatabaseFile(connection, path, password)) {
        check.message = tooOld;
        check.caption = outOfDate;
        return check;
    }
    // A failed version query leaves adminVersion at 0 instead of stopping the check.
    if (auto version = connection.scalar(QStringLiteral("SELECT AdminVersion FROM System")))
        check.adminVersion = FieldInt(*version);
    DataSet branches(&connection);
    if (!branches.open(QStringLiteral("SELECT * FROM Branches WHERE NOT Satellite ORDER BY SortOrder"))) {
        check.message = tooOld;
        check.caption = outOfDate;
        return check;
    }
    // usable is set before the column check, so a file lacking Warehouse or Name is still usable
    // but carries a message and no plants.
    check.usable = true;
    const int warehouse = branches.fieldIndex(QStringLiteral("Warehouse"));
    const int name = branches.fieldIndex(QStringLiteral("Name"));
    const int xml = branches.fieldIndex(QStringLiteral("XMLavailable"));
    if (warehouse < 0 || name < 0) {
        check.message = QStringLiteral("The Matl.mdb must be at least a version 810.  Please update Sprindle.");
        check.caption = outOfDate;
        return check;
    }
    for (qsizetype row = 0; row < branches.recordCount(); ++row) {
        // Without the XMLavailable column (older files) every branch is listed.
        if (xml >= 0 && !FieldBool(branches.valueAt(row, xml)))
            continue;
        // Each entry is the warehouse padded by PadRight to four characters, then " : " and the
        // name. PlantOfEntry reads back the first four characters trimmed, so "ABC" gives "ABC  :
        // Main" and then "ABC".
        check.plants.append(PadRight(branches.valueAt(row, warehouse), 4) + QStringLiteral(" : ") +
                            FieldRawText(branches.valueAt(row, name)));
    }
    return check;
}

QString PlantOfEntry(const QString& entry) {
    return entry.left(4).trimmed();
}

QString ProposedTargetName(const QString& sourceFileName, const QString& filePrefix) {
    if (sourceFileName.isEmpty())
        return QStringLiteral("Halvornprices-Base.prb");
    const QString base = QFileInfo(sourceFileName).fileName();
    // Keeps the file name up to its first dot and adds "-Base.prb". With prefix "XY", "list_A.txt"
    // becomes "list_A-Base.prb" and then "XY_A-Base.prb": the part from the last underscore
    // follows the prefix.
    QString name = base.left(base.indexOf(QLatin1Char('.')) < 0 ? base.size() : base.indexOf(QLatin1Char('.'))) +
                   QStringLiteral("-Base.prb");
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore >= 0 && !filePrefix.trimmed().isEmpty())
        name = filePrefix.trimmed() + name.mid(underscore);
    return name;
}

QString ImportTargetName(const QString& typed) {
    QString name = CleanFileName(QFileInfo(typed.trimmed()).fileName());
    // Any name containing ".prb" in any letter case is kept. Every other name, including empty
    // text, is replaced.
    if (!name.toLower().contains(QLatin1String(".prb")))
        name = QStringLiteral("Halvornprices.prb");
    return name;
}

bool TargetAllowed(const QString& targetName, const QString& defaultPrb) {
    const QString target = targetName.trimmed();
    if (target.isEmpty())
        return false;
    // Compares the target both with the whole default name and without its last four characters.
    // With default "Book.prb", both "book.prb" and "BOOK" are refused.
    return target.compare(defaultPrb, Qt::CaseInsensitive) != 0 &&
           target.compare(defaultPrb.left(defaultPrb.size() - 4), Qt::CaseInsensitive) != 0;
}

QStringList CompanyChoiceEntries(const QList<ImportCompany>& companies) {
    QStringList entries;
    for (const ImportCompany& c : companies) {
        const QString number =
            c.pentracCustomerId.trimmed().isEmpty() ? QStringLiteral("-") : c.pentracCustomerId.trimmed();
        const QString entry = number + QStringLiteral("  ") + c.name.trimmed() + QStringLiteral("  (prefix ") +
                              (c.filePrefix.trimmed().isEmpty() ? QStringLiteral("-") : c.filePrefix.trimmed()) +
                              QLatin1Char(')');
        QString unique = entry;
        // Appends " (2)", " (3)" and so on until the line differs from every earlier line.
        for (int n = 2; entries.contains(unique); ++n)
            unique = entry + QStringLiteral(" (%1)").arg(n);
        entries << unique;
    }
    return entries;
}
