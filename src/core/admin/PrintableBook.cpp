#include "PrintableBook.h"

#include "admin/BookCopy.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "engine/Transaction.h"
#include "shared/DateText.h"
#include "shared/FieldValues.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

constexpr int progressEvery = 100;

// Copied from every printable part; the source must have them all.
const QStringList alwaysFields{QStringLiteral("Partno"),       QStringLiteral("Desc"),
                               QStringLiteral("Desc_Spanish"), QStringLiteral("Price"),
                               QStringLiteral("PBinclude"),    QStringLiteral("CatNo"),
                               QStringLiteral("Zorvan"),       QStringLiteral("PentracPartName"),
                               QStringLiteral("ListNo"),       QStringLiteral("Abbr"),
                               QStringLiteral("Sizes"),        QStringLiteral("Finish"),
                               QStringLiteral("ImportedDesc"), QStringLiteral("PipeMaxLength"),
                               QStringLiteral("PipeAbbr"),     QStringLiteral("TechSpecURLavail")};
// Copied in order while present: a book without groups stops at the first missing one.
const QStringList groupFields{QStringLiteral("PNGroupName"), QStringLiteral("GroupName"), QStringLiteral("Kind"),
                              QStringLiteral("Type")};
// Settings of the header copied from the source book.
const QStringList headerFields{QStringLiteral("Pentrac"), QStringLiteral("Version"),   QStringLiteral("Email"),
                               QStringLiteral("EmailCC"), QStringLiteral("Warehouse"), QStringLiteral("MatlVersion")};

bool Aborted(const PrintableBookRequest& request) {
    return request.abort && request.abort->load();
}

void Progress(const PrintableBookRequest& request, const QString& step, qsizetype n, qsizetype total) {
    if (request.progress && (n % progressEvery == 0 || n == total))
        request.progress(step + QStringLiteral("Checking: ") + QString::number(n) + QStringLiteral(" / ") +
                         QString::number(total));
}

bool HasColumn(const QStringList& columns, const QString& name) {
    return columns.contains(name, Qt::CaseInsensitive);
}

QString PrintableSql(const SqlCondition& extraCondition) {
    return QStringLiteral("SELECT * FROM parts WHERE PBinclude") + extraCondition.text;
}

// The empty book: the shipped template copied, or made from the schema when none is installed.
bool MakeBlankBook(const PrintableBookRequest& request, const QString& path) {
    if (QFileInfo::exists(request.templatePath)) {
        QFile::remove(path);
        return CopyBookFile(request.templatePath, path).has_value();
    }
    return CreateDatabaseFromSchema(path, QStringLiteral("PrbInit"), request.password).has_value();
}

// The fields of a part that go into the new book, by the rules of the three groups.
QStringList CopiedFields(const QStringList& sourceColumns) {
    QStringList fields = alwaysFields;
    for (const QString& field : groupFields) {
        if (!HasColumn(sourceColumns, field))
            break;
        fields << field;
    }
    if (HasColumn(sourceColumns, QStringLiteral("Multiplier")))
        fields << QStringLiteral("Multiplier");
    return fields;
}

QVariant CopiedValue(const QString& field, const QVariant& value) {
    if (field == QLatin1String("TechSpecURLavail") || field == QLatin1String("PBinclude"))
        return FieldBool(value) ? 1 : 0;
    if (field == QLatin1String("PNGroupName"))
        return FieldRawText(value);
    if (field == QLatin1String("Multiplier"))
        return FieldFloat(value);
    return value;
}

// How a copied value is converted, by the field's rule (see CopiedValue). The values the rule
// leaves as they are (0 and 1, a text, a finite real) are taken as they are; only the others go
// through the conversion.
QString CopiedExpression(const QString& field) {
    const QString quoted = Connection::quoteIdentifier(field);
    const auto unlessPlain = [&quoted](const QString& plain, const char* function) {
        return QStringLiteral("CASE WHEN ") + plain + QStringLiteral(" THEN ") + quoted + QStringLiteral(" ELSE ") +
               QLatin1String(function) + QLatin1Char('(') + quoted + QStringLiteral(") END");
    };
    if (field == QLatin1String("TechSpecURLavail") || field == QLatin1String("PBinclude"))
        return unlessPlain(QStringLiteral("typeof(%1) = 'integer' AND %1 IN (0, 1)").arg(quoted), "copied_bool");
    if (field == QLatin1String("PNGroupName"))
        return unlessPlain(QStringLiteral("typeof(%1) = 'text'").arg(quoted), "copied_text");
    if (field == QLatin1String("Multiplier"))
        return unlessPlain(QStringLiteral("typeof(%1) = 'real' AND abs(%1) <= 1.7976931348623157e308").arg(quoted),
                           "copied_float");
    return quoted;
}

// Where the new book is written: its connection, the schema its tables are named with, and, when
// the parts are copied inside the engine, the source's parts table as that connection names it.
struct NewBook {
    Connection& db;
    QString schema;      // "" (the book's own connection) or "book." (attached to the source's)
    QString sourceParts; // "source.parts", "main.parts", or empty: copied row by row

    QString table(const char* name) const { return schema + QLatin1String(name); }
};

// The copy's value conversions as functions of the connection that copies inside the engine.
bool AddCopyFunctions(Connection& db) {
    return db.addValueFunction(QStringLiteral("copied_bool"), [](const QVariant& v) {
        return QVariant(FieldBool(v) ? 1 : 0);
    }) && db.addValueFunction(QStringLiteral("copied_text"), [](const QVariant& v) {
        return QVariant(FieldRawText(v));
    }) && db.addValueFunction(QStringLiteral("copied_float"), [](const QVariant& v) {
        return QVariant(FieldFloat(v));
    });
}

// A source that can be attached: a keyed file without changes of its own not yet committed. Only
// outside a transaction.
bool CanAttachSource(const PrintableBookRequest& request) {
    return !request.source->inTransaction() && request.source->path() != QLatin1String(":memory:");
}

// Attaches the source file to the new book as "source", with the copy's value conversions, so
// that its parts are copied inside the engine. False when it cannot be attached (not a keyed file,
// or it has changes of its own not yet committed): the parts are then copied row by row.
bool AttachSource(const PrintableBookRequest& request, Connection& target) {
    return CanAttachSource(request) && AddCopyFunctions(target) &&
           target.attachKeyedFile(request.source->path(), request.password, QStringLiteral("source"));
}

// One INSERT ... SELECT from the attached source, whose values go through the same conversions as
// the copy row by row.
std::expected<void, PrintableBookError> CopyPartsInEngine(const PrintableBookRequest& request, const NewBook& target,
                                                          PrintableBookResult& result) {
    const QStringList fields = CopiedFields(request.source->columnNames(QStringLiteral("Parts")));
    QStringList quoted, values;
    for (const QString& field : fields) {
        quoted << Connection::quoteIdentifier(field);
        values << CopiedExpression(field);
    }
    if (Aborted(request))
        return std::unexpected(PrintableBookError::Aborted);
    const auto inserted = target.db.exec(
        QStringLiteral("INSERT INTO ") + (target.schema.isEmpty() ? QStringLiteral("main.") : target.schema) +
            QStringLiteral("Parts (") + quoted.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
            values.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + target.sourceParts +
            QStringLiteral(" WHERE PBinclude") + request.extraCondition.text,
        request.extraCondition.params);
    if (!inserted)
        return std::unexpected(PrintableBookError::WriteFailed);
    result.parts = *inserted;
    if (Aborted(request))
        return std::unexpected(PrintableBookError::Aborted);
    Progress(request, QStringLiteral(" Copying data:  "), result.parts, result.parts);
    return {};
}

std::expected<void, PrintableBookError> CopyParts(const PrintableBookRequest& request, const NewBook& target,
                                                  PrintableBookResult& result) {
    if (!target.db.exec(QStringLiteral("DELETE FROM ") + target.table("Parts")))
        return std::unexpected(PrintableBookError::WriteFailed);
    if (!target.sourceParts.isEmpty())
        return CopyPartsInEngine(request, target, result);
    DataSet parts(request.source);
    if (!parts.open(PrintableSql(request.extraCondition), request.extraCondition.params))
        return std::unexpected(PrintableBookError::WriteFailed);
    const QStringList fields = CopiedFields(request.source->columnNames(QStringLiteral("Parts")));
    QStringList quoted;
    std::vector<int> columns;
    for (const QString& field : fields) {
        const int column = parts.fieldIndex(field);
        if (column < 0)
            return std::unexpected(PrintableBookError::WriteFailed);
        columns.push_back(column);
        quoted << Connection::quoteIdentifier(field);
    }
    const QString insert = QStringLiteral("INSERT INTO ") + target.table("Parts") + QStringLiteral(" (") +
                           quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           QStringList(fields.size(), QStringLiteral("?")).join(u',') + QLatin1Char(')');
    const qsizetype total = parts.recordCount();
    QVariantList values;
    values.reserve(fields.size());
    for (qsizetype row = 0; row < total; ++row) {
        if (Aborted(request))
            return std::unexpected(PrintableBookError::Aborted);
        Progress(request, QStringLiteral(" Copying data:  "), row + 1, total);
        values.clear();
        for (qsizetype i = 0; i < fields.size(); ++i)
            values << CopiedValue(fields.at(i), parts.valueAt(row, columns[size_t(i)]));
        if (!target.db.exec(insert, values))
            return std::unexpected(PrintableBookError::WriteFailed);
        ++result.parts;
    }
    return {};
}

std::expected<void, PrintableBookError> WriteHeader(const PrintableBookRequest& request, const NewBook& target) {
    DataSet system(request.source);
    if (!system.open(QStringLiteral("SELECT * FROM system")) || system.isEmpty())
        return std::unexpected(PrintableBookError::WriteFailed);
    QVariant priceDate;
    if (system.hasField(QStringLiteral("PriceDate"))) {
        const QDate date = system.date(QStringLiteral("PriceDate"));
        if (date.isValid() && !FieldHasNoDate(QVariant(date)))
            priceDate = date.toString(Qt::ISODate);
    }
    if (!target.db.scalar(QStringLiteral("SELECT count(*) FROM ") + target.table("System")).value_or(0).toInt() &&
        !target.db.exec(QStringLiteral("INSERT INTO ") + target.table("System") +
                        QStringLiteral(" (Company) VALUES ('')")))
        return std::unexpected(PrintableBookError::WriteFailed);
    QStringList assignments{QStringLiteral("PriceDate = ?"), QStringLiteral("Company = ?")};
    QVariantList values{priceDate, request.company.company};
    for (const QString& field : headerFields) {
        // A header of an older layout keeps the template's value for what it lacks.
        if (!system.hasField(field))
            continue;
        assignments << Connection::quoteIdentifier(field) + QStringLiteral(" = ?");
        values << system.field(field);
    }
    if (!target.db.exec(QStringLiteral("UPDATE ") + target.table("System") + QStringLiteral(" SET ") +
                            assignments.join(QStringLiteral(", ")),
                        values))
        return std::unexpected(PrintableBookError::WriteFailed);
    return {};
}

std::expected<void, PrintableBookError> CopyAbbreviations(const PrintableBookRequest& request, const NewBook& target,
                                                          PrintableBookResult& result) {
    // Books older than the TechSpecURL links have no Abbr table: nothing to copy.
    if (!request.source->tableNames().contains(QStringLiteral("Abbr"), Qt::CaseInsensitive))
        return {};
    DataSet abbrs(request.source);
    if (!abbrs.open(QStringLiteral("SELECT * FROM Abbr")))
        return std::unexpected(PrintableBookError::WriteFailed);
    const int abbr = abbrs.fieldIndex(QStringLiteral("Abbr"));
    const int url = abbrs.fieldIndex(QStringLiteral("TechSpecURL"));
    if (abbr < 0 || url < 0)
        return std::unexpected(PrintableBookError::WriteFailed);
    const qsizetype total = abbrs.recordCount();
    for (qsizetype row = 0; row < total; ++row) {
        if (Aborted(request))
            return std::unexpected(PrintableBookError::Aborted);
        Progress(request, QStringLiteral(" Adding Abbr data:  "), row + 1, total);
        if (!target.db.exec(QStringLiteral("INSERT INTO ") + target.table("Abbr") +
                                QStringLiteral(" (Abbr, TechSpecURL) VALUES (?, ?)"),
                            {abbrs.valueAt(row, abbr), FieldRawText(abbrs.valueAt(row, url)).trimmed()}))
            return std::unexpected(PrintableBookError::WriteFailed);
        ++result.abbreviations;
    }
    return {};
}

} // namespace

qsizetype CountPrintableParts(Connection& source, const SqlCondition& extraCondition) {
    auto count =
        source.scalar(QStringLiteral("SELECT count(*) FROM (") + PrintableSql(extraCondition) + QLatin1Char(')'),
                      extraCondition.params);
    return count ? count->toLongLong() : 0;
}

std::expected<PrintableBookResult, PrintableBookError> WritePrintableBook(const PrintableBookRequest& request) {
    if (!request.source || !request.source->isOpen())
        return std::unexpected(PrintableBookError::WriteFailed);
    if (!HasColumn(request.source->columnNames(QStringLiteral("Parts")), QStringLiteral("Desc_Spanish")))
        return std::unexpected(PrintableBookError::OldBase);
    if (!request.source->exec(QStringLiteral("SELECT 1 FROM parts WHERE PBinclude") + request.extraCondition.text +
                                  QStringLiteral(" LIMIT 0"),
                              request.extraCondition.params))
        return std::unexpected(PrintableBookError::WriteFailed);

    RemoveLeftoverSiblings(request.targetPath);
    const QString temporary = TemporarySibling(request.targetPath);
    if (temporary.isEmpty() || !MakeBlankBook(request, temporary)) {
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        return std::unexpected(PrintableBookError::BlankBook);
    }
    PrintableBookResult result;
    std::expected<void, PrintableBookError> written;
    {
        // A source its connection has just written is best read through that connection, whose
        // pages are still in memory: the new book is attached to it. Otherwise the new book has a
        // connection of its own, to which the source is attached (or from which it is read).
        Connection own;
        const bool throughSource = request.writeThroughSource && CanAttachSource(request) &&
                                   AddCopyFunctions(*request.source) &&
                                   request.source->attachKeyedFile(temporary, request.password, QStringLiteral("book"));
        const auto detach = qScopeGuard([&] {
            if (throughSource)
                (void)request.source->detachFile(QStringLiteral("book"));
        });
        if (!throughSource && !own.open(temporary, request.password)) {
            written = std::unexpected(PrintableBookError::BlankBook);
        } else {
            const NewBook target =
                throughSource
                    ? NewBook{*request.source, QStringLiteral("book."), QStringLiteral("main.parts")}
                    : NewBook{own, QString(), AttachSource(request, own) ? QStringLiteral("source.parts") : QString()};
            try {
                // One transaction: the new book is written in one go and never seen half-done.
                // Through the source's connection it begins deferred: the source is only read,
                // and is then neither locked for writing nor part of the commit.
                Transaction transaction(target.db,
                                        throughSource ? Transaction::Begin::Deferred : Transaction::Begin::Immediate);
                written = CopyParts(request, target, result);
                if (written)
                    written = WriteHeader(request, target);
                if (written)
                    written = CopyAbbreviations(request, target, result);
                if (written && !transaction.commit())
                    written = std::unexpected(PrintableBookError::WriteFailed);
            } catch (const DbException&) {
                written = std::unexpected(PrintableBookError::WriteFailed);
            }
        }
    }
    // The last moment an abort can keep an older book of the same name: it is replaced only now.
    if (written && Aborted(request))
        written = std::unexpected(PrintableBookError::Aborted);
    if (written && !ReplaceFile(temporary, request.targetPath))
        written = std::unexpected(PrintableBookError::WriteFailed);
    if (!written) {
        QFile::remove(temporary);
        return std::unexpected(written.error());
    }
    return result;
}

QString SaveBookAsNew(TDBmod& db, AppState& app, const SaveAsNewOptions& options) {
    Connection& book = db.aconParts;
    if (!book.isOpen())
        return {};
    const auto oldBase = [] {
        ShowMessageBox(QStringLiteral("Please Import to create a New Base file for this operation.") +
                           QStringLiteral("\r\n") +
                           QStringLiteral("(Current PRB is from an earlier version which is missing some data)"),
                       QStringLiteral("Old Base"), MessageStyle::IconWarning);
    };
    if (!HasColumn(book.columnNames(QStringLiteral("Parts")), QStringLiteral("Desc_Spanish"))) {
        oldBase();
        return {};
    }

    if (options.chooseCompany)
        options.chooseCompany();
    CompanyRecord company;
    if (db.adsCompany.isOpen() && db.adsCompany.recNo() >= 0)
        company = ReadCompany(db.adsCompany);

    QString name = CompanyRules::FilePrefixOf(company) + QLatin1Char('-') +
                   QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    if (!prompter().inputText(QStringLiteral("New PRB file"), QStringLiteral("Enter file name without the extension"),
                              name) ||
        name.trimmed().isEmpty())
        return {};
    name = SaveAsFileName(name);
    if (name.isEmpty())
        return {};

    const QString folder = WithTrailingBackslash(app.prbFolder);
    const QString target = folder + name;
    const QString source = folder + app.defaultPrb;
    if (name.toLower() == app.defaultPrb.toLower() || IsSameFile(source, target)) {
        ShowMessageBox(QStringLiteral("File: ") + target + QStringLiteral(" is the current book"),
                       QStringLiteral("Can not overwrite open book"), MessageStyle::IconWarning);
        return {};
    }
    if (QFileInfo::exists(target) && ShowMessageBox(QStringLiteral("Overwrite?"),
                                                    QStringLiteral("File: ") + name + QStringLiteral(" already exists"),
                                                    MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return {};

    app.prpFile = company.prpFile;

    SqlCondition extra;
    if (options.includeNoZorvan && options.onlyNoZorvan) {
        if (ShowMessageBox(QStringLiteral("Also include only those items with No Zorvan part number?"),
                           QStringLiteral("Additional filter"), MessageStyle::YesNoQuestion) == MessageResult::Yes)
            extra.text = QStringLiteral(" AND (LEN(TRIM(Zorvan)) = 0 OR Zorvan IS NULL)");
    } else if (!options.includeNoZorvan) {
        if (ShowMessageBox(QStringLiteral("Also include only those items with a Zorvan part number?"),
                           QStringLiteral("Additional filter"), MessageStyle::YesNoQuestion) == MessageResult::Yes)
            extra.text = QStringLiteral(" AND LEN(TRIM(Zorvan)) > 0");
    }

    if (CountPrintableParts(book, extra) == 0) {
        ShowMessageBox(QStringLiteral("File contains no records with \"Print\" checked."),
                       QStringLiteral("Can not save new PRB"), MessageStyle::IconWarning);
        return {};
    }

    PrintableBookRequest request;
    request.source = &book;
    request.company = company;
    request.targetPath = target;
    request.templatePath = app.prbTemplate;
    request.password = DatabasePassword();
    request.extraCondition = extra;
    request.progress = options.progress;
    const auto written = WritePrintableBook(request);
    if (!written) {
        switch (written.error()) {
        case PrintableBookError::OldBase:
            oldBase();
            break;
        case PrintableBookError::BlankBook:
            ShowMessageBox(QStringLiteral("Ran into a problem creating blank PRB.  Please let Dorvel know."),
                           QStringLiteral("Can Not Continue"), MessageStyle::IconWarning);
            break;
        case PrintableBookError::WriteFailed:
        case PrintableBookError::Aborted:
            ShowMessageBox(QStringLiteral("Could not create File: ") + target, QStringLiteral("Problem"),
                           MessageStyle::IconWarning);
            break;
        }
        return {};
    }
    ShowMessageBox(QStringLiteral("File: ") + target + QStringLiteral(" created.") + QStringLiteral("\r\n\r\n") +
                       QStringLiteral("Will now open new file."),
                   QStringLiteral("File created"), MessageStyle::IconInformation);
    app.defaultPrb = name;
    return name;
}
