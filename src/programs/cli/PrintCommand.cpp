/*
 * Runs the print command without the window: the arguments become PrintOptions, the price book and
 * any Groups.mdb beside it are opened, and the book's format version, Pentrac flag and Spanish and
 * group columns are read into a PrintContext. The command then builds the same filters and column
 * choices the print window uses and hands them to PrintPriceBook to write a PDF or text file.
 * Problems found while parsing or printing come back as a Failure inside std::expected, and
 * RunPrintCommand writes that failure's message to the error stream and returns its status. The
 * book must be open before its context is read, and PrepareForm runs only after the column choices
 * are set.
 */
#include "PrintCommand.h"

#include "BookFiles.h"
#include "CliStreams.h"
#include "CommandFailure.h"
#include "app/SettingsStore.h"

#include "app/AppState.h"
#include "book/FilterOnlyHost.h"
#include "book/FormatVersion.h"
#include "book/PriceBookOpener.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "engine/DataSet.h"
#include "files/OpenDatabase.h"
#include "print/PriceBookPrint.h"
#include "print/PrintSettings.h"
#include "shared/ScriptedPrompter.h"
#include "shared/VersionInfo.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <expected>

namespace {

// Every usage failure carries this text through usageError.
const QString commandUsage = QStringLiteral(
    "print BOOK --pdf FILE | --text FILE [--columns COL,COL,...] [--category CC] [--group GG] [--words WORDS] "
    "[--spanish] [--listno-sort] [--settings FILE.PFC] [--matl MATL]");

// A null string in category, group, settings or matl means the option was not given. A given but
// empty value is non-null, so it still goes through the later checks.
struct PrintOptions {
    QString book;
    QString output;
    // Whichever output option comes last sets this flag.
    bool pdf = true;
    QList<PrintColumn> columns;
    // Separates "--columns ," (nothing named, rejected later) from no --columns at all.
    bool columnsGiven = false;
    QString category;
    QString group;
    // Each --words adds one entry, and print joins them with spaces.
    QStringList words;
    QString settings;
    QString matl;
    bool spanish = false;
    bool listNo = false;
};

Failure usageError(const QString& message) {
    return UsageFailure(message, commandUsage);
}

// Any argument not starting with "--" is positional, and exactly one positional argument must be
// the book.
std::expected<PrintOptions, Failure> parseArguments(const QStringList& arguments) {
    PrintOptions options;
    QStringList positional;
    int outputs = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            positional << argument;
            continue;
        }
        // Takes the next argument whatever it looks like, so "--pdf --text" takes "--text" as the
        // file name. It returns false only at the end of the list.
        const auto value = [&](QString& target) {
            if (i + 1 >= arguments.size())
                return false;
            target = arguments.at(++i);
            return true;
        };
        // Options that take no value leave this true, so they pass the check below.
        bool valueGiven = true;
        QString text;
        if (argument == QLatin1String("--pdf") || argument == QLatin1String("--text")) {
            valueGiven = value(options.output);
            options.pdf = argument == QLatin1String("--pdf");
            // Counting outputs lets "--pdf a --text b" be rejected after the loop.
            ++outputs;
        } else if (argument == QLatin1String("--columns")) {
            valueGiven = value(text);
            options.columnsGiven = true;
            // Empty parts are skipped, so "Price,,Abbr" names two columns.
            for (const QString& name : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                PrintColumn column;
                if (!PrintColumnByName(name, column))
                    return std::unexpected(usageError(QStringLiteral("unknown column \"%1\" (Zorvan, Pentrac, Abbr, "
                                                                     "Sizes, Description, Finish, Price, OldPrice)")
                                                          .arg(name)));
                // Naming a column twice is refused rather than merged.
                if (options.columns.contains(column))
                    return std::unexpected(usageError(QStringLiteral("column \"%1\" is named twice").arg(name)));
                options.columns << column;
            }
        } else if (argument == QLatin1String("--category")) {
            valueGiven = value(options.category);
        } else if (argument == QLatin1String("--group")) {
            valueGiven = value(options.group);
        } else if (argument == QLatin1String("--words")) {
            valueGiven = value(text);
            options.words << text;
        } else if (argument == QLatin1String("--settings")) {
            valueGiven = value(options.settings);
        } else if (argument == QLatin1String("--matl")) {
            valueGiven = value(options.matl);
        } else if (argument == QLatin1String("--spanish")) {
            options.spanish = true;
        } else if (argument == QLatin1String("--listno-sort")) {
            options.listNo = true;
        } else {
            return std::unexpected(usageError(QStringLiteral("unknown option %1").arg(argument)));
        }
        // When --columns has no value, its text stays empty and adds no column, and this check
        // then reports the missing value.
        if (!valueGiven)
            return std::unexpected(usageError(QStringLiteral("%1 needs a value").arg(argument)));
    }
    if (positional.size() != 1 || positional.first().isEmpty())
        return std::unexpected(usageError(positional.isEmpty() ? QStringLiteral("no price book given")
                                                               : QStringLiteral("one price book only")));
    options.book = positional.first();
    // Exactly one --pdf or --text is needed, and its file name must not be empty.
    if (outputs != 1 || options.output.isEmpty())
        return std::unexpected(usageError(QStringLiteral("give one output: --pdf FILE or --text FILE")));
    if (options.columnsGiven && options.columns.isEmpty())
        return std::unexpected(usageError(QStringLiteral("--columns names no column")));
    // "07" passes, while "7" or "007" is refused. The check is on length only.
    if (!options.category.isNull() && options.category.size() != 2)
        return std::unexpected(usageError(QStringLiteral("a category is a code of two characters (\"07\")")));
    if (!options.group.isNull() && options.group.size() != 2)
        return std::unexpected(usageError(QStringLiteral("a group is a code of two characters (\"10\")")));
    return options;
}

// Turns CRLF, CR and LF into spaces, then simplified() collapses and trims the spaces. For
// example, "a\r\nb\n\nc" becomes "a b c".
QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// What the print window knows of the book when it opens, read as the main window's refresh does.
PrintContext readContext(Connection& book) {
    PrintContext context;
    DataSet system(&book);
    // Without a system table, or with an empty one, the format version and Pentrac keep their
    // defaults.
    if (system.open(QStringLiteral("SELECT * FROM system")) && !system.isEmpty()) {
        if (system.hasField(QStringLiteral("Version")))
            context.formatVersion = FormatVersion::fromSystemField(system.field(QStringLiteral("Version")));
        if (system.hasField(QStringLiteral("Pentrac")))
            context.pentrac = system.integer(QStringLiteral("Pentrac")) != 0;
    }
    // Column names match without regard to case, and the flags only ever turn on.
    for (const QString& column : book.columnNames(QStringLiteral("Parts"))) {
        context.hasSpanish =
            context.hasSpanish || column.compare(QLatin1String("Desc_Spanish"), Qt::CaseInsensitive) == 0;
        context.hasGroups = context.hasGroups || column.compare(QLatin1String("PNGroupName"), Qt::CaseInsensitive) == 0;
    }
    return context;
}

// Nothing to show and nothing to stop: the command line waits for the run.
class QuietMonitor : public PrintMonitor {
public:
    // Ignores status messages and never reports an abort, so a run always goes to the end.
    void status(const QString&) override {}
    bool aborted() override { return false; }
};

std::expected<PrintOutcome, Failure> print(const PrintOptions& options) {
    ScriptedPrompter prompter; // nothing may wait for a person; the messages become the errors
    PrompterScope prompterScope(prompter);
    TDBmod dbmod;

    const QFileInfo book(options.book);
    // The parts database must open, and its failure is returned unchanged.
    if (auto opened = OpenPriceBook(dbmod.aconParts, options.book); !opened)
        return std::unexpected(opened.error());
    // Group names come from the groups database beside the book, when there is one.
    const QString groups = book.absolutePath() + QStringLiteral("/Groups.mdb");
    // The result of opening the groups database is not checked, so the run goes on either way.
    if (QFileInfo(groups).isFile())
        (void)OpenDatabaseFile(dbmod.aconGroups, groups, DatabasePassword());

    AppState& app = App();
    PrintContext context = readContext(dbmod.aconParts);
    context.programTitle = app.applicationTitle;
    context.programVersion = ReadProgramVersion();
    context.shortDateFormat = app.shortDateFormat;
    context.today = QDate::currentDate();
    // Legacy-layout formats are refused as PDF before any filter work is done.
    if (options.pdf && FormatVersion::featuresOf(context.formatVersion).legacyLayout())
        return std::unexpected(Failure{
            QStringLiteral("books of format version %1 print as text only (use --text)").arg(context.formatVersion)});
    if (options.spanish && !context.hasSpanish)
        return std::unexpected(Failure{QStringLiteral("the book has no Spanish descriptions (Desc_Spanish)")});
    if (!options.group.isNull() && !context.hasGroups)
        return std::unexpected(Failure{QStringLiteral("the book has no groups (PNGroupName)")});
    // The material path is put on the app state before the opener is built from it. The synonyms
    // must be open afterwards, or the command fails.
    if (!options.matl.isNull()) {
        if (!QFileInfo(options.matl).isFile())
            return std::unexpected(Failure{QStringLiteral("cannot find the material database %1").arg(options.matl)});
        app.matlPath = options.matl;
        FilterOnlyHost host;
        PriceBookOpener(dbmod, app, host).OpenSynonyms();
        if (!dbmod.adsSynonyms.isOpen())
            return std::unexpected(Failure{options.matl + QStringLiteral(": no synonyms could be read")});
    }
    context.spanish = options.spanish;
    // This is set on dbmod before DescriptionFilter is built from dbmod below.
    dbmod.setSpanishDescriptions(options.spanish);

    // The main window's filters for the same choices, in a customer's view.
    SearchChoices search;
    search.words = options.words.join(QLatin1Char(' '));
    search.spanish = options.spanish;
    search.bookHasSpanish = context.hasSpanish;
    context.filters.description = DescriptionFilter(dbmod, search);
    context.filters.category = CategoryFilter(options.category, context.formatVersion);
    context.filters.group = GroupFilter(options.group, context.hasGroups);
    // The filters match what a customer's view of the main window would show.
    context.filters.viewAsCustomer = true;
    context.filters.formatVersion = context.formatVersion;

    PrintChoices choices;
    choices.folder = book.absolutePath();
    // The settings file is restored first, and the command-line choices below then override it.
    if (!options.settings.isNull() && !RestorePrintSettingsFile(options.settings, book.absolutePath(), choices))
        return std::unexpected(Failure{QStringLiteral("cannot find the settings file %1").arg(options.settings)});
    choices.pdf = options.pdf;
    choices.textFilter = true;
    choices.selectedCategory = !context.filters.category.isEmpty();
    choices.selectedGroup = !context.filters.group.isEmpty();
    // OR keeps a list-number sort that the settings file turned on.
    choices.listNo = choices.listNo || options.listNo;
    if (options.columnsGiven) {
        // The named columns in their order, every other one left out after them.
        int top = 16;
        for (const PrintColumn column : options.columns) {
            choices.tops[size_t(TagOf(column))] = top;
            top += 16;
        }
        for (int tag = 0; tag < PrintColumnCount; ++tag) {
            const bool named = options.columns.contains(PrintColumnByTag(tag));
            choices.checked[size_t(tag)] = named;
            if (!named) {
                choices.tops[size_t(tag)] = top;
                top += 16;
            }
        }
        // Naming Old Price asks for the comparison the window shows it with.
        context.oldPriceShown = options.columns.contains(PrintColumn::OldPrice);
    }
    // PrepareForm sees the finished choices, and ArrangeColumnBoxes then gives the final tops.
    PrepareForm(context, choices);
    choices.tops = ArrangeColumnBoxes(choices.tops);

    const QFileInfo output(options.output);
    // The folder and the target are checked here, so a bad path fails with a clear message before
    // printing starts.
    if (!output.absoluteDir().exists())
        return std::unexpected(
            Failure{QStringLiteral("cannot write %1: its folder does not exist").arg(options.output)});
    if (output.isDir())
        return std::unexpected(Failure{QStringLiteral("cannot write %1: it is a folder").arg(options.output)});
    QuietMonitor monitor;
    const PrintOutcome outcome = PrintPriceBook(dbmod, choices, context, output.absoluteFilePath(), monitor);
    // The prompter's last message is preferred over the outcome's own message, and either is
    // flattened to one line for the error stream.
    if (outcome.result != PrintResult::Written)
        return std::unexpected(
            Failure{oneLine(prompter.last().text.isEmpty() ? outcome.message : prompter.last().text)});
    return outcome;
}

} // namespace

// Returns 0 after a written file, otherwise the failure's status, which is 2 for usage per the
// command convention.
int RunPrintCommand(const QStringList& arguments) {
    const auto failed = [](const Failure& failure) {
        QTextStream& err = ::err();
        err << "halvorn-pricing-cli print: " << failure.message << '\n';
        return failure.status;
    };
    const auto options = parseArguments(arguments);
    if (!options)
        return failed(options.error());
    const auto done = print(*options);
    if (!done)
        return failed(done.error());
    QTextStream& out = ::out();
    // Prints, for example, "out.pdf: 120 items, 1 page", or "pages" for any other count.
    out << done->path << ": " << done->items << " items, " << done->pages << (done->pages == 1 ? " page" : " pages")
        << '\n';
    return 0;
}
