#include "SearchCommand.h"

#include "BookFiles.h"
#include "CliStreams.h"
#include "CommandFailure.h"

#include "FilterOptions.h"
#include "app/SettingsStore.h"

#include "app/AppState.h"
#include "book/FilterOnlyHost.h"
#include "book/FormatVersion.h"
#include "book/PartsQuery.h"
#include "book/PriceBookOpener.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "files/OpenDatabase.h"
#include "shared/NumberText.h"
#include "shared/ScriptedPrompter.h"

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <expected>

namespace {

const QString commandUsage =
    QStringLiteral("search BOOK [WORDS...] [--category CC] [--group GG] [--include-zero] [--admin] "
                   "[--no-zorvan-only | --include-no-zorvan] [--spanish] [--imported] [--matl MATL] [--csv]");

struct SearchOptions : FilterOptions {
    QString book;
    QStringList words;
    QString matl;
    bool admin = false;
    bool csv = false;
};

Failure usageError(const QString& message) {
    return UsageFailure(message, commandUsage);
}

std::expected<SearchOptions, Failure> parseArguments(const QStringList& arguments) {
    SearchOptions options;
    bool optionsEnded = false;
    QStringList positional;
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
        bool known = true;
        bool valueGiven = true;
        if (argument == QLatin1String("--"))
            optionsEnded = true;
        else if (argument == QLatin1String("--matl"))
            valueGiven = value(options.matl);
        else if (argument == QLatin1String("--admin"))
            options.admin = true;
        else if (argument == QLatin1String("--csv"))
            options.csv = true;
        else
            known = TakeFilterOption(argument, options, value, valueGiven);
        if (!known)
            return std::unexpected(usageError(QStringLiteral("unknown option %1").arg(argument)));
        if (!valueGiven)
            return std::unexpected(usageError(QStringLiteral("%1 needs a value").arg(argument)));
    }
    if (positional.isEmpty() || positional.first().isEmpty())
        return std::unexpected(usageError(QStringLiteral("no price book given")));
    options.book = positional.takeFirst();
    options.words = positional;

    if (options.onlyNoZorvan && options.includeNoZorvan)
        return std::unexpected(
            usageError(QStringLiteral("--no-zorvan-only and --include-no-zorvan exclude each other")));
    // The customer's view has no Zorvan options: the window forces them back.
    if ((options.onlyNoZorvan || options.includeNoZorvan) && !options.admin)
        return std::unexpected(usageError(QStringLiteral("the Zorvan options need --admin")));
    // Category and group entries are "CC : Name": the code is their first two characters.
    if (!options.category.isNull() && options.category.size() != 2)
        return std::unexpected(usageError(QStringLiteral("a category is a code of two characters (\"07\")")));
    if (!options.group.isNull() && options.group.size() != 2 && options.group != QLatin1String("All"))
        return std::unexpected(usageError(QStringLiteral("a group is a code of two characters (\"10\") or All")));
    return options;
}

QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// The message the core would have shown, or the fallback when it showed none.
QString shownMessage(const ScriptedPrompter& prompter, const QString& fallback) {
    const QString text = prompter.last().text;
    return text.isEmpty() ? fallback : oneLine(text);
}

// What the filter box knows of a book before its first search: format version and optional
// columns, read as the refresh reads them.
struct BookFacts {
    int formatVersion = FormatVersion::Legacy;
    bool hasSpanish = false;
    bool hasGroups = false;
    QStringList categories; // CatNo of every Categories row; empty when unreadable
};

BookFacts readBookFacts(Connection& book) {
    BookFacts facts;
    DataSet system(&book);
    if (system.open(QStringLiteral("SELECT * FROM system")) && !system.isEmpty() &&
        system.hasField(QStringLiteral("Version")))
        facts.formatVersion = FormatVersion::fromSystemField(system.field(QStringLiteral("Version")));
    for (const QString& column : book.columnNames(QStringLiteral("Parts"))) {
        facts.hasSpanish = facts.hasSpanish || column.compare(QLatin1String("Desc_Spanish"), Qt::CaseInsensitive) == 0;
        facts.hasGroups = facts.hasGroups || column.compare(QLatin1String("PNGroupName"), Qt::CaseInsensitive) == 0;
    }
    DataSet categories(&book);
    if (categories.open(QStringLiteral("SELECT * FROM Categories ORDER BY CatNo")) &&
        categories.hasField(QStringLiteral("CatNo"))) {
        const int column = categories.fieldIndex(QStringLiteral("CatNo"));
        for (qsizetype row = 0; row < categories.recordCount(); ++row)
            facts.categories << categories.valueAt(row, column).toString();
    }
    return facts;
}

QString cellText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// One field of a line: CSV quoting ("," and quotes and line breaks), or for the listing blanks
// in place of tabs and line breaks, which would break its columns. Other control characters are
// replaced as everything the command line prints (see CliStreams.h); a quoted CSV field keeps its
// line feeds. UTF-8 bytes in and out: none of these characters occurs inside a longer character.
void appendField(QByteArray& out, QByteArrayView text, bool csv) {
    const auto lineBreak = [](char c) { return c == '\r' || c == '\n'; };
    if (csv) {
        const bool quoted =
            std::any_of(text.begin(), text.end(), [&](char c) { return c == ',' || c == '"' || lineBreak(c); });
        if (quoted)
            out.append('"');
        for (qsizetype i = 0; i < text.size();) {
            const char c = text.at(i);
            // A carriage return before a line feed goes; alone it would print over the line, so it is
            // replaced like the other controls.
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
                ++i;
                continue;
            }
            const qsizetype control =
                !MayStartTerminalControl(c) || c == '\n' ? 0 : TerminalControlLength(text.sliced(i));
            if (control > 0) {
                out.append(TerminalReplacement);
                i += control;
                continue;
            }
            if (c == '"')
                out.append('"');
            out.append(c);
            ++i;
        }
        if (quoted)
            out.append('"');
        return;
    }
    for (qsizetype i = 0; i < text.size();) {
        const char c = text.at(i);
        if (c == '\t' || lineBreak(c)) {
            out.append(' ');
            ++i;
            continue;
        }
        const qsizetype control = MayStartTerminalControl(c) ? TerminalControlLength(text.sliced(i)) : 0;
        if (control > 0) {
            out.append(TerminalReplacement);
            i += control;
            continue;
        }
        out.append(c);
        ++i;
    }
}

// The grid's columns: ID, the part number of the book's layout, the Pentrac name, sizes,
// description (the Spanish one while it is shown), finish and price. Books in the oldest
// layout have no Size and Finish columns. Written as UTF-8 straight from the rows in memory, a
// few thousand at a time (the rows written are not kept); an error when the rows could not be
// read to the end or the output could not be written.
std::expected<void, QString> printRows(DataSet& parts, const FormatVersion::Features& features, bool spanish,
                                       bool csv) {
    QStringList fields{QStringLiteral("ID"), features.partNumberField(), QStringLiteral("PentracPartName")};
    if (!features.legacyLayout())
        fields << QStringLiteral("Sizes");
    fields << (spanish ? QStringLiteral("Desc_Spanish") : QStringLiteral("Desc"));
    if (!features.legacyLayout())
        fields << QStringLiteral("Finish");
    fields << QStringLiteral("Price");
    const qsizetype priceColumn = fields.size() - 1;

    QList<int> indexes;
    for (const QString& field : fields)
        indexes << parts.fieldIndex(field);
    const char separator = csv ? ',' : '\t';

    constexpr qsizetype FlushBytes = 1 << 16;
    QByteArray out;
    out.reserve(FlushBytes + 4096);
    bool written = true;
    const auto flush = [&out, &written] {
        if (!out.isEmpty() && std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()))
            written = false;
        out.clear();
    };
    out.append(fields.join(QLatin1Char(separator)).toUtf8());
    out.append('\n');
    constexpr qsizetype RowsAtATime = 4096;
    for (;;) {
        const qsizetype rows = parts.fetchedCount();
        for (qsizetype row = 0; row < rows && written; ++row) {
            for (qsizetype c = 0; c < fields.size(); ++c) {
                if (c > 0)
                    out.append(separator);
                const int column = indexes.at(c);
                if (c != priceColumn && column >= 0) {
                    if (const std::optional<QByteArrayView> text = parts.textBytesAt(row, column)) {
                        appendField(out, *text, csv);
                        continue;
                    }
                }
                const QVariant value = column >= 0 ? parts.valueAt(row, column) : QVariant();
                appendField(out, (c == priceColumn ? PriceText(value) : cellText(value)).toUtf8(), csv);
            }
            out.append('\n');
            if (out.size() >= FlushBytes)
                flush();
        }
        if (!written || !parts.fetchPending())
            break;
        parts.discardReadRows();
        if (auto more = parts.fetchMore(RowsAtATime); !more)
            return std::unexpected(QString());
    }
    flush();
    if (!written || std::fflush(stdout) != 0)
        return std::unexpected(
            QStringLiteral("the rows could not be written: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

std::expected<void, Failure> search(const SearchOptions& options) {
    ScriptedPrompter prompter; // nothing may wait for a person; the messages become the errors
    PrompterScope prompterScope(prompter);
    TDBmod dbmod;

    const QFileInfo book(options.book);
    if (auto opened = OpenPriceBook(dbmod.aconParts, options.book); !opened)
        return std::unexpected(opened.error());
    AppState& app = App();
    app.prbFolder = book.absolutePath() + QLatin1Char('/');
    app.defaultPrb = book.fileName();
    const BookFacts facts = readBookFacts(dbmod.aconParts);

    if (options.spanish && !facts.hasSpanish)
        return std::unexpected(Failure{QStringLiteral("the book has no Spanish descriptions (Desc_Spanish)")});
    if (!options.group.isNull() && !facts.hasGroups)
        return std::unexpected(Failure{QStringLiteral("the book has no groups (PNGroupName)")});
    if (!options.category.isNull() && options.category != QLatin1String("00") && !facts.categories.isEmpty() &&
        !facts.categories.contains(options.category))
        return std::unexpected(
            Failure{QStringLiteral("category \"%1\" is not one of the book's categories").arg(options.category)});

    FilterOnlyHost host;
    PriceBookOpener opener(dbmod, app, host);
    opener.setRepairOffered(false); // a damaged book is reported; the window repairs it
    if (!options.matl.isNull()) {
        if (!QFileInfo(options.matl).isFile())
            return std::unexpected(Failure{QStringLiteral("cannot find the material database %1").arg(options.matl)});
        app.matlPath = options.matl;
        opener.OpenSynonyms();
        if (!dbmod.adsSynonyms.isOpen()) {
            // Tell why the file would not open, when that was the problem.
            Connection probe;
            const auto opened = OpenDatabaseFile(probe, options.matl, DatabasePassword());
            return std::unexpected(Failure{
                options.matl + QStringLiteral(": ") +
                (opened ? shownMessage(prompter, QStringLiteral("no Synonyms table")) : opened.error().message)});
        }
    }

    // The filter box's pieces, as the main window builds them for the same choices.
    PartsFilters filters;
    const SearchChoices choices{options.words.join(QLatin1Char(' ')), options.imported, options.spanish,
                                facts.hasSpanish, options.includeZero};
    filters.description = DescriptionFilter(dbmod, choices);
    if (const QString refused = SearchLimitMessage(filters.description); !refused.isEmpty())
        return std::unexpected(Failure{oneLine(refused)});
    filters.category = CategoryFilter(options.category, facts.formatVersion);
    filters.group = GroupFilter(options.group, facts.hasGroups);
    filters.viewAsCustomer = !options.admin;
    // An administrator's "Include items with no Zorvan part number" stays checked; checking
    // "Include only items with no Zorvan part number" keeps it checked.
    filters.includeNoZorvan = true;
    filters.onlyNoZorvan = options.admin && options.onlyNoZorvan;
    host.setFilters(filters);

    prompter.clear();
    if (!opener.RefreshParts())
        return std::unexpected(Failure{shownMessage(prompter, QStringLiteral("the parts query failed"))});
    // The refresh read the first rows; the rest, read while they are written, may meet damage
    // further on in the file.
    if (auto printed = printRows(dbmod.adsParts, FormatVersion::featuresOf(opener.book().formatVersion),
                                 options.spanish && opener.book().hasDescSpanish, options.csv);
        !printed) {
        if (!printed.error().isEmpty())
            return std::unexpected(Failure{printed.error()});
        prompter.clear();
        opener.PartsReadFailed();
        return std::unexpected(Failure{shownMessage(prompter, QStringLiteral("the parts query failed"))});
    }
    return {};
}

} // namespace

int RunSearchCommand(const QStringList& arguments) {
    const auto failed = [](const Failure& failure) {
        QTextStream& err = ::err();
        err << "halvorn-pricing-cli search: " << failure.message << '\n';
        return failure.status;
    };
    const auto options = parseArguments(arguments);
    if (!options)
        return failed(options.error());
    if (auto done = search(*options); !done)
        return failed(done.error());
    return 0;
}
