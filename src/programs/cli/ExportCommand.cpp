#include "ExportCommand.h"

#include "BookFiles.h"
#include "CliStreams.h"
#include "CommandFailure.h"
#include "app/SettingsStore.h"

#include "book/FormatVersion.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "export/OldPriceComparison.h"
#include "export/PartsExport.h"
#include "files/OpenDatabase.h"
#include "shared/NumberText.h"
#include "shared/ScriptedPrompter.h"

#include <QFileInfo>
#include <QTextStream>

#include <expected>

namespace {

const QString exportUsage = QStringLiteral(
    "export BOOK --format fixed|csv|mep|xlsx --out FILE [--columns LIST] [--titles] [--no-quotes] "
    "[--keep-spaces] [--replace C] [--price-last] [--three-decimals] [WORDS...] [--category CC] [--group GG] "
    "[--include-zero] [--spanish]");
const QString compareUsage = QStringLiteral("compare BOOK --with OLDBOOK [--changed-only] [--csv]");

Failure usageError(const QString& message, const QString& usage) {
    return UsageFailure(message, usage);
}

int failed(const char* command, const Failure& failure) {
    QTextStream& err = ::err();
    err << "halvorn-pricing-cli " << command << ": " << failure.message << '\n';
    return failure.status;
}

QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// The message the core showed last, or the fallback.
QString shownMessage(const ScriptedPrompter& prompter, const QString& fallback) {
    for (qsizetype i = prompter.asked().size() - 1; i >= 0; --i) {
        if (prompter.asked().at(i).kind == QLatin1String("message"))
            return oneLine(prompter.asked().at(i).text);
    }
    return fallback;
}

// What the export and the filters need of the book: format version, part names, optional columns.
struct BookFacts {
    int formatVersion = FormatVersion::Legacy;
    bool keyedByPartNames = false;
    bool hasSpanish = false;
    bool hasGroups = false;
};

BookFacts readBookFacts(Connection& book) {
    BookFacts facts;
    DataSet system(&book);
    if (system.open(QStringLiteral("SELECT * FROM system")) && !system.isEmpty()) {
        if (system.hasField(QStringLiteral("Version")))
            facts.formatVersion = FormatVersion::fromSystemField(system.field(QStringLiteral("Version")));
        if (system.hasField(QStringLiteral("Pentrac")))
            facts.keyedByPartNames = system.integer(QStringLiteral("Pentrac")) != 0;
    }
    for (const QString& column : book.columnNames(QStringLiteral("Parts"))) {
        facts.hasSpanish = facts.hasSpanish || column.compare(QLatin1String("Desc_Spanish"), Qt::CaseInsensitive) == 0;
        facts.hasGroups = facts.hasGroups || column.compare(QLatin1String("PNGroupName"), Qt::CaseInsensitive) == 0;
    }
    return facts;
}

std::expected<void, Failure> openBook(TDBmod& dbmod, const QString& path) {
    return OpenPriceBook(dbmod.aconParts, path);
}

struct ExportOptions {
    QString book;
    QString out;
    ExportMode mode = ExportMode::FixedWidth;
    bool formatGiven = false;
    QString columns;
    bool titles = false;
    bool noQuotes = false;
    bool keepSpaces = false;
    QString replaceChar;
    bool priceLast = false;
    bool threeDecimals = false;
    QStringList words;
    QString category;
    QString group;
    bool includeZero = false;
    bool spanish = false;
};

std::optional<ExportColumn> columnNamed(const QString& name) {
    static const QHash<QString, ExportColumn> names{
        {QStringLiteral("zorvan"), ExportColumn::Zorvan},    {QStringLiteral("pentrac"), ExportColumn::Pentrac},
        {QStringLiteral("abbr"), ExportColumn::Abbr},        {QStringLiteral("sizes"), ExportColumn::Sizes},
        {QStringLiteral("size"), ExportColumn::Sizes},       {QStringLiteral("desc"), ExportColumn::Desc},
        {QStringLiteral("description"), ExportColumn::Desc}, {QStringLiteral("finish"), ExportColumn::Finish},
        {QStringLiteral("price"), ExportColumn::Price},      {QStringLiteral("listno"), ExportColumn::Listno},
    };
    const auto found = names.constFind(name.trimmed().toLower());
    if (found == names.cend())
        return std::nullopt;
    return *found;
}

std::expected<ExportOptions, Failure> parseExport(const QStringList& arguments) {
    ExportOptions options;
    QStringList positional;
    bool optionsEnded = false;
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
        bool valueGiven = true;
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--format")) {
            QString format;
            valueGiven = value(format);
            static const QHash<QString, ExportMode> formats{{QStringLiteral("fixed"), ExportMode::FixedWidth},
                                                            {QStringLiteral("csv"), ExportMode::Csv},
                                                            {QStringLiteral("mep"), ExportMode::Mep},
                                                            {QStringLiteral("xlsx"), ExportMode::Xls}};
            if (valueGiven && !formats.contains(format))
                return std::unexpected(usageError(QStringLiteral("unknown format \"%1\"").arg(format), exportUsage));
            options.mode = formats.value(format);
            options.formatGiven = valueGiven;
        } else if (argument == QLatin1String("--out")) {
            valueGiven = value(options.out);
        } else if (argument == QLatin1String("--columns")) {
            valueGiven = value(options.columns);
        } else if (argument == QLatin1String("--replace")) {
            valueGiven = value(options.replaceChar);
        } else if (argument == QLatin1String("--category")) {
            valueGiven = value(options.category);
        } else if (argument == QLatin1String("--group")) {
            valueGiven = value(options.group);
        } else if (argument == QLatin1String("--titles")) {
            options.titles = true;
        } else if (argument == QLatin1String("--no-quotes")) {
            options.noQuotes = true;
        } else if (argument == QLatin1String("--keep-spaces")) {
            options.keepSpaces = true;
        } else if (argument == QLatin1String("--price-last")) {
            options.priceLast = true;
        } else if (argument == QLatin1String("--three-decimals")) {
            options.threeDecimals = true;
        } else if (argument == QLatin1String("--include-zero")) {
            options.includeZero = true;
        } else if (argument == QLatin1String("--spanish")) {
            options.spanish = true;
        } else {
            return std::unexpected(usageError(QStringLiteral("unknown option %1").arg(argument), exportUsage));
        }
        if (!valueGiven)
            return std::unexpected(usageError(QStringLiteral("%1 needs a value").arg(argument), exportUsage));
    }
    if (positional.isEmpty() || positional.first().isEmpty())
        return std::unexpected(usageError(QStringLiteral("no price book given"), exportUsage));
    options.book = positional.takeFirst();
    options.words = positional;
    if (!options.formatGiven)
        return std::unexpected(usageError(QStringLiteral("no --format given"), exportUsage));
    if (options.out.isEmpty())
        return std::unexpected(usageError(QStringLiteral("no --out file given"), exportUsage));
    if (options.mode == ExportMode::Mep && !options.columns.isNull())
        return std::unexpected(usageError(
            QStringLiteral("an MEP list always holds ListNo and Price; --columns does not apply"), exportUsage));
    if (options.titles && options.mode != ExportMode::Mep)
        return std::unexpected(usageError(QStringLiteral("--titles is for an MEP list"), exportUsage));
    if (!options.category.isNull() && options.category.size() != 2)
        return std::unexpected(
            usageError(QStringLiteral("a category is a code of two characters (\"07\")"), exportUsage));
    if (!options.group.isNull() && options.group.size() != 2)
        return std::unexpected(usageError(QStringLiteral("a group is a code of two characters (\"10\")"), exportUsage));
    if (!options.replaceChar.isNull() && options.replaceChar.size() != 1)
        return std::unexpected(usageError(QStringLiteral("--replace takes one character"), exportUsage));
    return options;
}

std::expected<void, Failure> runExport(const ExportOptions& options) {
    ScriptedPrompter prompter; // nothing may wait for a person; the messages become the errors
    PrompterScope prompterScope(prompter);
    TDBmod dbmod;
    if (auto opened = openBook(dbmod, options.book); !opened)
        return std::unexpected(opened.error());
    const BookFacts facts = readBookFacts(dbmod.aconParts);
    if (options.spanish && !facts.hasSpanish)
        return std::unexpected(Failure{QStringLiteral("the book has no Spanish descriptions (Desc_Spanish)")});
    if (!options.group.isNull() && !facts.hasGroups)
        return std::unexpected(Failure{QStringLiteral("the book has no groups (PNGroupName)")});

    // The main window's filters for the same choices, all of them in force in the export.
    PartsFilters filters;
    filters.description = DescriptionFilter(
        dbmod, {options.words.join(QLatin1Char(' ')), false, options.spanish, facts.hasSpanish, options.includeZero});
    filters.category = CategoryFilter(options.category, facts.formatVersion);
    filters.group = GroupFilter(options.group, facts.hasGroups);

    ExportContext context;
    context.mode = options.mode;
    context.formatVersion = facts.formatVersion;
    context.hasDescriptionFilter = !filters.description.isEmpty();
    context.hasCategoryFilter = !filters.category.isEmpty();
    context.hasGroupFilter = !filters.group.isEmpty();
    const ExportControls controls = ExportControlsFor(context);

    ExportChoices choices;
    choices.quotes = !options.noQuotes;
    choices.removeSpaces = !options.keepSpaces;
    if (!options.replaceChar.isNull())
        choices.replaceChar = options.replaceChar;
    choices.price2nd = !options.priceLast;
    if (!options.columns.isNull()) {
        choices.boxes.checked.fill(false);
        int top = 0;
        for (const QString& name : options.columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<ExportColumn> column = columnNamed(name);
            if (!column)
                return std::unexpected(usageError(
                    QStringLiteral("unknown column \"%1\" (zorvan, pentrac, abbr, sizes, desc, finish, price, listno)")
                        .arg(name),
                    exportUsage));
            choices.boxes.checkedOf(*column) = true;
            choices.boxes.topOf(*column) = top++;
        }
        // The columns not asked for stand after the others.
        for (int tag = 0; tag < ExportColumnCount; ++tag) {
            if (!choices.boxes.checked[size_t(tag)])
                choices.boxes.top[size_t(tag)] = 1000 + tag;
        }
        choices.boxes.arrange();
    }
    ApplyExportControls(controls, context, choices);
    // The window always writes the title line of an MEP list; here it is asked for.
    choices.title = options.titles;
    const QFileInfo out(options.out);
    choices.fileName = out.fileName();
    choices.folder = choices.mepFolder = out.absolutePath() + QLatin1Char('/');
    SetPricesToThreeDecimals(options.threeDecimals);

    ExportBook book;
    book.formatVersion = facts.formatVersion;
    book.keyedByPartNames = facts.keyedByPartNames;
    book.spanishDescriptions = options.spanish && facts.hasSpanish;
    const std::optional<ExportResult> result = RunExport(dbmod.aconParts, choices, controls, book, filters);
    if (!result)
        return std::unexpected(Failure{shownMessage(prompter, QStringLiteral("the export failed"))});
    ::out() << result->rows << " parts written to " << result->path << '\n';
    return {};
}

struct CompareOptions {
    QString book;
    QString with;
    bool changedOnly = false;
    bool csv = false;
};

std::expected<CompareOptions, Failure> parseCompare(const QStringList& arguments) {
    CompareOptions options;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--with")) {
            if (i + 1 >= arguments.size())
                return std::unexpected(usageError(QStringLiteral("--with needs a value"), compareUsage));
            options.with = arguments.at(++i);
        } else if (argument == QLatin1String("--changed-only")) {
            options.changedOnly = true;
        } else if (argument == QLatin1String("--csv")) {
            options.csv = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return std::unexpected(usageError(QStringLiteral("unknown option %1").arg(argument), compareUsage));
        } else {
            positional << argument;
        }
    }
    if (positional.size() != 1 || positional.first().isEmpty())
        return std::unexpected(usageError(QStringLiteral("give one price book"), compareUsage));
    if (options.with.isEmpty())
        return std::unexpected(usageError(QStringLiteral("no --with book given"), compareUsage));
    options.book = positional.first();
    return options;
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

std::expected<void, Failure> runCompare(const CompareOptions& options) {
    ScriptedPrompter prompter;
    PrompterScope prompterScope(prompter);
    TDBmod dbmod;
    if (auto opened = openBook(dbmod, options.book); !opened)
        return std::unexpected(opened.error());
    if (dbmod.aconParts.isReadOnly())
        return std::unexpected(Failure{options.book + QStringLiteral(": the book cannot be written")});
    if (!dbmod.aconParts.columnNames(QStringLiteral("Parts"))
             .contains(QStringLiteral("PriceOther"), Qt::CaseInsensitive))
        return std::unexpected(
            Failure{options.book + QStringLiteral(": the book has no Old Price column (PriceOther)")});
    if (!QFileInfo(options.with).isFile())
        return std::unexpected(Failure{QStringLiteral("cannot find the price book %1").arg(options.with)});
    const std::optional<OldPriceResult> result = CompareWithOldBook(dbmod.aconParts, dbmod.aconPartsTmp, options.with);
    if (!result)
        return std::unexpected(Failure{shownMessage(prompter, QStringLiteral("the comparison failed"))});

    // The parts as the main window lists them with the comparison shown.
    const BookFacts facts = readBookFacts(dbmod.aconParts);
    const FormatVersion::Features features = FormatVersion::featuresOf(facts.formatVersion);
    PartsFilters filters;
    filters.description = {};
    if (options.changedOnly)
        filters.oldPrice = OldPriceFilter();
    filters.sortOrder = features.sortOrder();
    DataSet parts(&dbmod.aconParts);
    const PartsQuery query = ComposePartsQuery(filters);
    if (auto read = parts.open(query.sql, query.params); !read)
        return std::unexpected(Failure{read.error().message});

    QTextStream& err = ::err();
    err << "Compared with " << result->oldPrb << " (" << OldPriceCaption(result->oldPrbDate) << "): " << result->parts
        << " parts, " << result->found << " found, " << result->changed << " changed\n";
    err.flush();
    const QStringList fields{QStringLiteral("ID"),        features.partNumberField(), QStringLiteral("PentracPartName"),
                             QStringLiteral("ListNo"),    QStringLiteral("Desc"),     QStringLiteral("Price"),
                             QStringLiteral("PriceOther")};
    const QString separator = options.csv ? QStringLiteral(",") : QStringLiteral("\t");
    QTextStream& out = ::out();
    out << fields.join(separator) << '\n';
    for (qsizetype row = 0; row < parts.recordCount(); ++row) {
        QStringList line;
        for (const QString& field : fields) {
            const int column = parts.fieldIndex(field);
            const QVariant value = column >= 0 ? parts.valueAt(row, column) : QVariant();
            QString text = field.startsWith(QLatin1String("Price")) ? PriceText(value)
                                                                    : (value.isNull() ? QString() : value.toString());
            text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            line << (options.csv ? csvField(text) : text);
        }
        out << line.join(separator) << '\n';
    }
    return {};
}

} // namespace

int RunExportCommand(const QStringList& arguments) {
    const auto options = parseExport(arguments);
    if (!options)
        return failed("export", options.error());
    if (auto done = runExport(*options); !done)
        return failed("export", done.error());
    return 0;
}

int RunCompareCommand(const QStringList& arguments) {
    const auto options = parseCompare(arguments);
    if (!options)
        return failed("compare", options.error());
    if (auto done = runCompare(*options); !done)
        return failed("compare", done.error());
    return 0;
}
