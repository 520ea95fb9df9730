#include "MarksCommand.h"

#include "BookFiles.h"
#include "CliStreams.h"
#include "CommandFailure.h"

#include "FilterOptions.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/FilterOnlyHost.h"
#include "book/FormatVersion.h"
#include "book/PriceBookOpener.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "files/OpenDatabase.h"
#include "print/BranchStockMarks.h"
#include "print/PrintSettingsFile.h"
#include "print/SheetMarks.h"
#include "shared/ScriptedPrompter.h"

#include <QFileInfo>
#include <QTextStream>

#include <expected>

namespace {

const QString commandUsage = QStringLiteral(
    "marks BOOK --save FILE.PRP | --restore FILE.PRP | --from-sheet FILE --column LETTERS | --location BRANCH "
    "--matl MATL | --all | --none [WORDS...] [--category CC] [--group GG] [--include-zero] [--customer] "
    "[--no-zorvan-only | --include-no-zorvan] [--spanish] [--imported]");

enum class Action { None, Save, Restore, Sheet, Location, All, Clear };

struct MarksOptions : FilterOptions {
    QString book;
    Action action = Action::None;
    QString file;   // the PRP file or the spreadsheet
    QString column; // spreadsheet column letters
    QString branch;
    QString matl;
    QStringList words;
    bool customer = false;
};

Failure usageError(const QString& message) {
    return UsageFailure(message, commandUsage);
}

QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

std::expected<MarksOptions, Failure> parseArguments(const QStringList& arguments) {
    MarksOptions options;
    QStringList positional;
    bool optionsEnded = false;
    int actions = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            positional << argument;
            continue;
        }
        const auto value = [&](QString& target) {
            if (i + 1 >= arguments.size())
                return false;
            target = arguments.at(++i);
            return true;
        };
        const auto action = [&](Action chosen, QString* target) {
            ++actions;
            options.action = chosen;
            return target == nullptr || value(*target);
        };
        bool valueGiven = true;
        if (argument == QLatin1String("--"))
            optionsEnded = true;
        else if (argument == QLatin1String("--save"))
            valueGiven = action(Action::Save, &options.file);
        else if (argument == QLatin1String("--restore"))
            valueGiven = action(Action::Restore, &options.file);
        else if (argument == QLatin1String("--from-sheet"))
            valueGiven = action(Action::Sheet, &options.file);
        else if (argument == QLatin1String("--location"))
            valueGiven = action(Action::Location, &options.branch);
        else if (argument == QLatin1String("--all"))
            action(Action::All, nullptr);
        else if (argument == QLatin1String("--none"))
            action(Action::Clear, nullptr);
        else if (argument == QLatin1String("--column"))
            valueGiven = value(options.column);
        else if (argument == QLatin1String("--matl"))
            valueGiven = value(options.matl);
        else if (argument == QLatin1String("--customer"))
            options.customer = true;
        else if (!TakeFilterOption(argument, options, value, valueGiven))
            return std::unexpected(usageError(QStringLiteral("unknown option %1").arg(argument)));
        if (!valueGiven)
            return std::unexpected(usageError(QStringLiteral("%1 needs a value").arg(argument)));
    }
    if (positional.isEmpty() || positional.first().isEmpty())
        return std::unexpected(usageError(QStringLiteral("no price book given")));
    options.book = positional.takeFirst();
    options.words = positional;
    if (actions != 1)
        return std::unexpected(
            usageError(QStringLiteral("give one of --save, --restore, --from-sheet, --location, --all and --none")));
    if (options.action == Action::Sheet && options.column.isEmpty())
        return std::unexpected(usageError(QStringLiteral("--from-sheet needs --column LETTERS")));
    if (options.action != Action::Sheet && !options.column.isNull())
        return std::unexpected(usageError(QStringLiteral("--column is for --from-sheet")));
    if (options.action == Action::Sheet && ColumnFromLetters(options.column) == 0)
        return std::unexpected(usageError(QStringLiteral("a column is one or two letters (\"A\" to \"ZZ\")")));
    if (options.action == Action::Location && options.matl.isEmpty())
        return std::unexpected(usageError(QStringLiteral("--location needs --matl MATL")));
    const bool filtered = !options.words.isEmpty() || !options.category.isNull() || !options.group.isNull() ||
                          options.includeZero || options.customer || options.onlyNoZorvan || options.includeNoZorvan ||
                          options.spanish || options.imported;
    if ((options.action == Action::Restore || options.action == Action::Sheet) && filtered)
        return std::unexpected(
            usageError(QStringLiteral("--restore and --from-sheet work on the whole book; filters do not apply")));
    if (options.onlyNoZorvan && options.includeNoZorvan)
        return std::unexpected(
            usageError(QStringLiteral("--no-zorvan-only and --include-no-zorvan exclude each other")));
    if ((options.onlyNoZorvan || options.includeNoZorvan) && options.customer)
        return std::unexpected(usageError(QStringLiteral("the Zorvan options are not in the customer's view")));
    if (!options.category.isNull() && options.category.size() != 2)
        return std::unexpected(usageError(QStringLiteral("a category is a code of two characters (\"07\")")));
    if (!options.group.isNull() && options.group.size() != 2 && options.group != QLatin1String("All"))
        return std::unexpected(usageError(QStringLiteral("a group is a code of two characters (\"10\") or All")));
    return options;
}

// The parts the main window would list for the options, in dbmod.adsParts.
std::expected<void, Failure> openDisplayedParts(TDBmod& dbmod, const MarksOptions& options) {
    AppState& app = App();
    FilterOnlyHost host;
    PriceBookOpener opener(dbmod, app, host);
    if (!options.matl.isEmpty()) {
        app.matlPath = options.matl;
        opener.OpenSynonyms();
    }
    Connection& book = dbmod.aconParts;
    bool hasSpanish = false;
    bool hasGroups = false;
    for (const QString& column : book.columnNames(QStringLiteral("Parts"))) {
        hasSpanish = hasSpanish || column.compare(QLatin1String("Desc_Spanish"), Qt::CaseInsensitive) == 0;
        hasGroups = hasGroups || column.compare(QLatin1String("PNGroupName"), Qt::CaseInsensitive) == 0;
    }
    int formatVersion = FormatVersion::Legacy;
    DataSet system(&book);
    if (system.open(QStringLiteral("SELECT * FROM system")) && !system.isEmpty() &&
        system.hasField(QStringLiteral("Version")))
        formatVersion = FormatVersion::fromSystemField(system.field(QStringLiteral("Version")));
    system.close();
    if (options.spanish && !hasSpanish)
        return std::unexpected(Failure{QStringLiteral("the book has no Spanish descriptions (Desc_Spanish)")});
    if (!options.group.isNull() && !hasGroups)
        return std::unexpected(Failure{QStringLiteral("the book has no groups (PNGroupName)")});

    PartsFilters filters;
    const SearchChoices choices{options.words.join(QLatin1Char(' ')), options.imported, options.spanish, hasSpanish,
                                options.includeZero};
    filters.description = DescriptionFilter(dbmod, choices);
    filters.category = CategoryFilter(options.category, formatVersion);
    filters.group = GroupFilter(options.group, hasGroups);
    filters.viewAsCustomer = options.customer;
    filters.includeNoZorvan = true;
    filters.onlyNoZorvan = !options.customer && options.onlyNoZorvan;
    host.setFilters(filters);
    if (!opener.RefreshParts())
        return std::unexpected(Failure{QStringLiteral("the parts query failed")});
    return {};
}

std::expected<QString, Failure> runMarks(const MarksOptions& options) {
    ScriptedPrompter prompter; // nothing may wait for a person
    PrompterScope prompterScope(prompter);
    TDBmod dbmod;
    if (auto opened = OpenPriceBook(dbmod.aconParts, options.book); !opened)
        return std::unexpected(opened.error());
    if (dbmod.aconParts.isReadOnly() || dbmod.aconParts.path().isEmpty())
        return std::unexpected(Failure{options.book + QStringLiteral(": the book cannot be written")});

    const auto failed = [](const MarkFailure& failure) { return std::unexpected(Failure{oneLine(failure.text)}); };
    const MarkRun run;
    switch (options.action) {
    case Action::Restore: {
        const MarkOutcome outcome = RestorePrintSettings(dbmod.aconParts, options.file, run);
        if (!outcome)
            return failed(outcome.error());
        return QStringLiteral("Print settings restored from %1: %2 rows, %3 parts changed")
            .arg(options.file)
            .arg(outcome->examined)
            .arg(outcome->changed);
    }
    case Action::Sheet: {
        const MarkOutcome outcome =
            MarkFromSpreadsheet(dbmod.aconParts, options.file, ColumnFromLetters(options.column), run);
        if (!outcome)
            return failed(outcome.error());
        for (const QString& warning : outcome->warnings)
            err() << "warning: " << oneLine(warning) << '\n';
        return QStringLiteral("Print marks from %1 column %2: %3 rows read, %4 parts marked")
            .arg(options.file, options.column.toUpper())
            .arg(outcome->examined)
            .arg(outcome->changed);
    }
    default:
        break;
    }

    if (options.action == Action::Location && !QFileInfo(options.matl).isFile())
        return std::unexpected(Failure{QStringLiteral("cannot find the material database %1").arg(options.matl)});
    if (auto listed = openDisplayedParts(dbmod, options); !listed)
        return std::unexpected(listed.error());
    const DataSet& view = dbmod.adsParts;
    MarkOutcome outcome;
    QString done;
    switch (options.action) {
    case Action::Save: {
        const QString resources = RunningResourceFolder();
        outcome = SavePrintSettings(view, options.file, resources + QStringLiteral("PrpInit.mdb"), run);
        done = QStringLiteral("Print settings saved to %1: %2 parts listed, %3 printable parts written");
        break;
    }
    case Action::Location:
        if (auto opened = OpenMaterialDatabase(dbmod, options.matl); !opened)
            return std::unexpected(Failure{options.matl + QStringLiteral(": ") + opened.error()});
        outcome = SetPrintByBranchStock(dbmod, view, options.branch.trimmed(), run);
        done = QStringLiteral("Print marks by the stock of branch %1: %2 parts listed, %3 parts changed");
        break;
    case Action::All:
    case Action::Clear:
        outcome = SetPrintForDisplayed(dbmod.aconParts, view, options.action == Action::All, run);
        done = options.action == Action::All ? QStringLiteral("Print checked%1: %2 parts listed, %3 parts changed")
                                             : QStringLiteral("Print unchecked%1: %2 parts listed, %3 parts changed");
        break;
    default:
        break;
    }
    if (!outcome)
        return failed(outcome.error());
    const QString subject = options.action == Action::Save       ? options.file
                            : options.action == Action::Location ? options.branch.trimmed()
                                                                 : QString();
    return done.arg(subject).arg(outcome->examined).arg(outcome->changed);
}

} // namespace

int RunMarksCommand(const QStringList& arguments) {
    const auto failed = [](const Failure& failure) {
        QTextStream& err = ::err();
        err << "halvorn-pricing-cli marks: " << failure.message << '\n';
        return failure.status;
    };
    const auto options = parseArguments(arguments);
    if (!options)
        return failed(options.error());
    const auto done = runMarks(*options);
    if (!done)
        return failed(done.error());
    out() << *done << '\n';
    return 0;
}
