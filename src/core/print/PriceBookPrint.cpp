// A print run: the output file, the parts in print order, the heading line and the names the
// document and the text list print.
#include "PrintRun.h"

#include "PrintQuery.h"
#include "book/FormatVersion.h"
#include "book/TDBmod.h"
#include "engine/DataSet.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QFileInfo>

namespace {

// A field the rows lack gives empty text rather than an error; the field is looked up on every
// call.
QString textOf(const DataSet& rows, qsizetype row, const QString& field) {
    const int column = rows.fieldIndex(field);
    return column < 0 ? QString() : FieldRawText(rows.valueAt(row, column));
}

// Name of a row, the Spanish one when it is used and not blank.
QString nameOf(const DataSet& rows, qsizetype row, const QString& english, const QString& spanish, bool useSpanish) {
    // The Spanish name is used only when it is not blank after trimming. A name of only spaces
    // falls back to the English one.
    if (useSpanish) {
        const QString name = textOf(rows, row, spanish);
        if (!name.trimmed().isEmpty())
            return name;
    }
    return textOf(rows, row, english);
}

// Company and price date come from the first System row. If the table cannot be opened or is
// empty, the company is empty. A missing or null PriceDate gives the "not assigned" wording.
QString headingLine(const PrintRun& run) {
    DataSet system(&run.db.aconParts);
    QString company;
    QDate date;
    if (system.open(QStringLiteral("SELECT * FROM system")) && !system.isEmpty()) {
        company = textOf(system, 0, QStringLiteral("Company"));
        if (system.hasField(QStringLiteral("PriceDate")) && !system.isNull(QStringLiteral("PriceDate")))
            date = system.date(QStringLiteral("PriceDate"));
    }
    if (!date.isValid())
        return run.caption(QStringLiteral("Effective date not assigned")) + QStringLiteral("    ") + company;
    return run.caption(QStringLiteral("Effective")) + QStringLiteral(": ") +
           date.toString(run.context.shortDateFormat) + QStringLiteral("    ") + company;
}

void readNames(PrintRun& run) {
    DataSet categories(&run.db.aconParts);
    if (categories.open(QStringLiteral("SELECT * FROM Categories ORDER BY CatNo"))) {
        // The same flag later picks group names. If GroupName_Spanish is missing, textOf returns
        // blank, so nameOf falls back to the English names.
        run.spanishNames = run.context.spanish && categories.hasField(QStringLiteral("CatName_Spanish"));
        for (qsizetype row = 0; row < categories.recordCount(); ++row)
            run.categories.append({textOf(categories, row, QStringLiteral("CatNo")),
                                   nameOf(categories, row, QStringLiteral("CatName"), QStringLiteral("CatName_Spanish"),
                                          run.spanishNames)});
    }
    // Without the groups database, or when GroupTypes cannot be read, the group list stays empty.
    // Group headers then show only the code, and a group index page lists nothing.
    if (!run.db.aconGroups.isOpen())
        return;
    DataSet groups(&run.db.aconGroups);
    if (!groups.open(QStringLiteral("SELECT * FROM GroupTypes ORDER BY PN")))
        return;
    for (qsizetype row = 0; row < groups.recordCount(); ++row)
        run.groups.append(
            {textOf(groups, row, QStringLiteral("PN")),
             nameOf(groups, row, QStringLiteral("GroupName"), QStringLiteral("GroupName_Spanish"), run.spanishNames)});
}

// A linear search that returns the first matching code's name, or empty text for an unknown code.
QString lookUp(const QList<PrintRun::Named>& names, const QString& code) {
    for (const PrintRun::Named& named : names) {
        if (named.code == code)
            return named.name;
    }
    return {};
}

// Captions follow the run's language, whatever the data module was last told.
class CaptionLanguage {
public:
    // Remembers the module's Spanish setting and sets the run's; the destructor restores it on
    // every return from PrintPriceBook. Copying is deleted so the restore happens exactly once.
    CaptionLanguage(TDBmod& db, bool spanish)
        : m_db(db)
        , m_previous(db.spanishDescriptions()) {
        db.setSpanishDescriptions(spanish);
    }
    ~CaptionLanguage() { m_db.setSpanishDescriptions(m_previous); }
    CaptionLanguage(const CaptionLanguage&) = delete;
    CaptionLanguage& operator=(const CaptionLanguage&) = delete;

private:
    TDBmod& m_db;
    bool m_previous;
};

} // namespace

QString PrintRun::text(qsizetype row, int field) const {
    return field < 0 ? QString() : FieldRawText(parts.valueAt(row, field));
}

// The Spanish description is used only when its field was found and its text is not blank.
QString PrintRun::description(qsizetype row) const {
    if (descSpanish >= 0) {
        const QString spanish = text(row, descSpanish);
        if (!spanish.trimmed().isEmpty())
            return spanish;
    }
    return text(row, desc);
}

QString PrintRun::categoryName(const QString& code) const {
    return lookUp(categories, code);
}

QString PrintRun::groupName(const QString& code) const {
    return lookUp(groups, code);
}

QString PrintRun::caption(const QString& english) const {
    return db.TranslateLabel(english);
}

QString PrintRun::status(qsizetype row) const {
    return QStringLiteral("  Creating Price Book file  ") + text(row, sortIndex);
}

// The folder is trimmed and given a trailing backslash, then made if missing. An existing entry at
// the path that is a folder or not writable stops the run, with wording that depends on the output
// type.
std::optional<QString> PrintOutputPath(const PrintChoices& choices, const PrintContext& context) {
    const bool pdf = PdfOutput(choices, context);
    const QString folder = WithTrailingBackslash(choices.folder.trimmed());
    if (!EnsureFolder(folder)) {
        ShowMessageBox(QStringLiteral("Unable to find or create folder: \r\n") + folder,
                       QStringLiteral("Folder Unavailable"), MessageStyle::IconWarning);
        return std::nullopt;
    }
    const QString path = folder + OutputFileName(choices.fileName, pdf);
    const QFileInfo existing(path);
    if (existing.exists() && (existing.isDir() || !existing.isWritable())) {
        if (pdf)
            ShowMessageBox(QStringLiteral("Please close application using: ") + path, QStringLiteral("File in use"),
                           MessageStyle::IconWarning);
        else
            ShowMessageBox(QStringLiteral("File is in use by another application..\r\nPlease close that application "
                                          "to create a file."),
                           QStringLiteral("Can Not create file"), MessageStyle::IconWarning);
        return std::nullopt;
    }
    return path;
}

PrintOutcome PrintPriceBook(TDBmod& db, const PrintChoices& choices, const PrintContext& context, const QString& path,
                            PrintMonitor& monitor) {
    // This comes first so the heading, captions and index titles are translated in the run's
    // language.
    const CaptionLanguage language(db, context.spanish && context.hasSpanish);
    const PrintQuery query = PreparePrintQuery(db.aconParts, choices, context);
    DataSet parts(&db.aconParts);
    if (!db.aconParts.isOpen() || !parts.open(query.sql, query.params)) {
        PrintOutcome failed;
        failed.path = path;
        failed.message = QStringLiteral("The parts of the price book could not be read.");
        ShowMessageBox(failed.message, QStringLiteral("Data problem"), MessageStyle::IconWarning);
        return failed;
    }

    PrintRun run(choices, context, db, parts, monitor);
    run.sortField = query.sortField;
    readNames(run);
    run.heading = headingLine(run);
    run.columns = PrintedColumns(choices, context);
    run.lineWidth = TextLineWidth(choices, context);
    // With page breaks off, 9999999 lines per page means the text list never breaks. Otherwise the
    // entry is at least 10.
    run.linesPerPage = choices.pageBreaks ? LinesPerPageEntry(choices.linesPerPage).toInt() : 9999999;
    run.margin = MarginEntry(choices.margin).toInt();
    run.groupBreaks = GroupBreaksInForce(choices, context);

    const auto index = [&parts](const char* name) { return parts.fieldIndex(QString::fromUtf8(name)); };
    run.zorvan = index("Zorvan");
    run.pentrac = index("PentracPartName");
    run.abbr = index("Abbr");
    run.sizes = index("Sizes");
    run.desc = index("Desc");
    // This stays -1 unless Spanish is on and the book has Spanish descriptions, so description()
    // falls back to English.
    run.descSpanish = context.spanish && context.hasSpanish ? index("Desc_Spanish") : -1;
    run.finish = index("Finish");
    run.price = index("Price");
    run.priceOther = index("PriceOther");
    run.partno = index("Partno");
    // The category field's name depends on the book's format version. Any field that is not found
    // gets index -1, which text() turns into empty text.
    run.categoryField = parts.fieldIndex(FormatVersion::featuresOf(context.formatVersion).categoryField());
    run.groupField = index("PNGroupName");
    run.sortIndex = parts.fieldIndex(run.sortField);

    PrintOutcome outcome = PdfOutput(choices, context) ? WritePriceBookPdf(run, path) : WriteTextPriceList(run, path);
    // The path is set on every outcome, including aborted and failed ones; "Completed." is shown
    // only for a written file.
    outcome.path = path;
    if (outcome.result == PrintResult::Written)
        monitor.status(QStringLiteral("  Completed."));
    return outcome;
}
