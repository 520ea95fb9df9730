#include "CompanyCommands.h"

#include "BookFiles.h"
#include "CliStreams.h"
#include "admin/BookCopy.h"
#include "admin/Companies.h"
#include "admin/PrintableBook.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/BookSchema.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaCheck.h"
#include "files/OpenDatabase.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

const QString companiesUsage = QStringLiteral("companies PrbComp.mdb [--csv]");
const QString saveAsUsage = QStringLiteral("saveas BOOK --out FILE [--replace]");
const QString newBookUsage =
    QStringLiteral("newbook BOOK --company NUMBER --companies PrbComp.mdb --out FILE [--replace]");

int fail(const char* command, const QString& message, int status = 1) {
    QTextStream& err = ::err();
    err << "halvorn-pricing-cli " << command << ": " << message << '\n';
    return status;
}

int usage(const char* command, const QString& message, const QString& text) {
    return fail(command, message + QStringLiteral(" (usage: ") + text + QLatin1Char(')'), 2);
}

// Options of the form "--name value" and flags; the rest are positional.
struct Arguments {
    QStringList positional;
    QMap<QString, QString> values;
    QStringList flags;
    QString error;
};

Arguments parse(const QStringList& arguments, const QStringList& valued, const QStringList& flags) {
    Arguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (valued.contains(argument)) {
            if (i + 1 >= arguments.size()) {
                parsed.error = argument + QStringLiteral(" needs a value");
                return parsed;
            }
            parsed.values.insert(argument, arguments.at(++i));
        } else if (flags.contains(argument)) {
            parsed.flags << argument;
        } else if (argument.startsWith(QLatin1String("--"))) {
            parsed.error = QStringLiteral("unknown option ") + argument;
            return parsed;
        } else {
            parsed.positional << argument;
        }
    }
    return parsed;
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString plainField(QString text) {
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QStringList CompanyFields(const CompanyRecord& c) {
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {QString::number(c.id),
            c.company,
            c.pentracCustomerId,
            c.filePrefix,
            c.prpFile,
            flag(c.usePrp),
            flag(c.useXls),
            c.xlsFile,
            c.xlsDir,
            c.xlsPentracColumn,
            c.warehouse,
            flag(c.includeLabor),
            QString::number(c.laborFactor),
            flag(c.burdenRate),
            flag(c.selected),
            c.selGroup,
            c.lastPrbGenerated.isValid() ? c.lastPrbGenerated.toString(Qt::ISODate) : QString()};
}

std::expected<void, QString> openCompanies(Connection& connection, DataSet& companies, const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::unexpected(QStringLiteral("cannot find the company database %1").arg(path));
    if (auto opened = OpenDatabaseFile(connection, path, DatabasePassword()); !opened)
        return std::unexpected(path + QStringLiteral(": ") + opened.error().message);
    if (const QString problem = SchemaProblem(connection, CompanyDatabaseNeeds()); !problem.isEmpty())
        return std::unexpected(NotAKindFailure(path, QStringLiteral("company database"), problem).message);
    companies.setConnection(&connection);
    if (auto read = companies.open(CompanyListSql); !read)
        return std::unexpected(path + QStringLiteral(": ") + read.error().message);
    return {};
}

} // namespace

int RunCompaniesCommand(const QStringList& arguments) {
    const Arguments parsed = parse(arguments, {}, {QStringLiteral("--csv")});
    if (!parsed.error.isEmpty())
        return usage("companies", parsed.error, companiesUsage);
    if (parsed.positional.size() != 1)
        return usage("companies", QStringLiteral("give one company database"), companiesUsage);
    const bool csv = parsed.flags.contains(QStringLiteral("--csv"));
    Connection connection;
    DataSet companies;
    if (auto opened = openCompanies(connection, companies, parsed.positional.first()); !opened)
        return fail("companies", opened.error());
    const QString separator = csv ? QStringLiteral(",") : QStringLiteral("\t");
    QTextStream& out = ::out();
    out << QStringList{QStringLiteral("ID"),
                       QStringLiteral("Company"),
                       QStringLiteral("PentracCustomerID"),
                       QStringLiteral("FilePrefix"),
                       QStringLiteral("PRPfile"),
                       QStringLiteral("UsePRP"),
                       QStringLiteral("UseXLS"),
                       QStringLiteral("XLSfile"),
                       QStringLiteral("XLSdir"),
                       QStringLiteral("XLSPentracColumn"),
                       QStringLiteral("Warehouse"),
                       QStringLiteral("IncludeLabor"),
                       QStringLiteral("LaborFactor"),
                       QStringLiteral("BurdenRate"),
                       QStringLiteral("Selected"),
                       QStringLiteral("SelGroup"),
                       QStringLiteral("LastPRBgenerated")}
               .join(separator)
        << '\n';
    for (companies.first(); !companies.eof(); companies.next()) {
        QStringList fields = CompanyFields(ReadCompany(companies));
        for (QString& field : fields)
            field = csv ? csvField(field) : plainField(field);
        out << fields.join(separator) << '\n';
    }
    return 0;
}

int RunSaveAsCommand(const QStringList& arguments) {
    const Arguments parsed = parse(arguments, {QStringLiteral("--out")}, {QStringLiteral("--replace")});
    if (!parsed.error.isEmpty())
        return usage("saveas", parsed.error, saveAsUsage);
    if (parsed.positional.size() != 1 || !parsed.values.contains(QStringLiteral("--out")))
        return usage("saveas", QStringLiteral("give one price book and --out FILE"), saveAsUsage);
    const QString book = parsed.positional.first();
    const QString target = parsed.values.value(QStringLiteral("--out"));
    if (!QFileInfo(book).isFile())
        return fail("saveas", QStringLiteral("cannot find the price book %1").arg(book));
    if (IsSameFile(book, target) || QFileInfo(book).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return fail("saveas", QStringLiteral("%1 is the book itself; a copy needs another name").arg(target));
    if (QFileInfo::exists(target) && !parsed.flags.contains(QStringLiteral("--replace")))
        return fail("saveas", QStringLiteral("%1 exists (give --replace to replace it)").arg(target));
    if (!CopyBookConsistent(book, target, DatabasePassword()))
        return fail("saveas", QStringLiteral("Could not copy file %1 to %2").arg(book, target));
    out() << "Copied " << book << " to " << target << '\n';
    return 0;
}

int RunNewBookCommand(const QStringList& arguments) {
    const Arguments parsed =
        parse(arguments, {QStringLiteral("--company"), QStringLiteral("--companies"), QStringLiteral("--out")},
              {QStringLiteral("--replace")});
    if (!parsed.error.isEmpty())
        return usage("newbook", parsed.error, newBookUsage);
    for (const char* option : {"--company", "--companies", "--out"}) {
        if (!parsed.values.contains(QString::fromUtf8(option)))
            return usage("newbook", QStringLiteral("%1 is missing").arg(QString::fromUtf8(option)), newBookUsage);
    }
    if (parsed.positional.size() != 1)
        return usage("newbook", QStringLiteral("give one price book"), newBookUsage);
    const QString bookPath = parsed.positional.first();
    const QString target = parsed.values.value(QStringLiteral("--out"));
    const QString number = parsed.values.value(QStringLiteral("--company")).trimmed();

    Connection companyDb;
    DataSet companies;
    if (auto opened = openCompanies(companyDb, companies, parsed.values.value(QStringLiteral("--companies"))); !opened)
        return fail("newbook", opened.error());
    // The customer number first; a company without one can be named by its ID.
    bool found = companies.locate(QStringLiteral("PentracCustomerID"), number);
    if (!found) {
        bool isNumber = false;
        const qint64 id = number.toLongLong(&isNumber);
        found = isNumber && companies.locate(QStringLiteral("ID"), id);
    }
    if (!found)
        return fail("newbook", QStringLiteral("no company with the customer number or ID %1").arg(number));
    const CompanyRecord company = ReadCompany(companies);

    if (!QFileInfo(bookPath).isFile())
        return fail("newbook", QStringLiteral("cannot find the price book %1").arg(bookPath));
    if (IsSameFile(bookPath, target) || QFileInfo(bookPath).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return fail("newbook", QStringLiteral("%1 is the book itself; the new book needs another name").arg(target));
    if (QFileInfo::exists(target) && !parsed.flags.contains(QStringLiteral("--replace")))
        return fail("newbook", QStringLiteral("%1 exists (give --replace to replace it)").arg(target));
    Connection book;
    if (auto opened = OpenPriceBook(book, bookPath); !opened)
        return fail("newbook", opened.error().message);
    // As the window does: a book without a part marked for printing is not made.
    if (CountPrintableParts(book, {}) == 0)
        return fail("newbook", QStringLiteral("File contains no records with \"Print\" checked."));

    PrintableBookRequest request;
    request.source = &book;
    request.company = company;
    request.targetPath = target;
    // The empty book shipped beside the programs; without it the book is made from the schema.
    request.templatePath = DetectProgramFolder() + QStringLiteral("PrbInit.mdb");
    request.password = DatabasePassword();
    const auto written = WritePrintableBook(request);
    if (!written) {
        switch (written.error()) {
        case PrintableBookError::OldBase:
            return fail("newbook", QStringLiteral("Please Import to create a New Base file for this operation. "
                                                  "(Current PRB is from an earlier version which is missing some "
                                                  "data)"));
        case PrintableBookError::BlankBook:
            return fail("newbook", QStringLiteral("Ran into a problem creating blank PRB (%1)").arg(target));
        case PrintableBookError::WriteFailed:
        case PrintableBookError::Aborted:
            return fail("newbook", QStringLiteral("Could not create File: %1").arg(target));
        }
    }
    out() << target << " : New PRB file created with " << written->parts << " items for " << company.company << '\n';
    return 0;
}
