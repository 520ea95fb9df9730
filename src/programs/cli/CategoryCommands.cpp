/*
 * Runs two commands of halvorn-pricing-cli: one on a price book's category list, one on the groups
 * database beside it. Each opens its database and checks the schema. It then lists rows as
 * tab-separated lines or changes them through the editors the windows use. Errors go to the err
 * stream, prefixed with "halvorn-pricing-cli" and the command name. Status 2 marks a usage
 * mistake, 1 any other failure and 0 success. Changes are refused on a connection that is
 * read-only or held in memory.
 */
#include "CategoryCommands.h"

#include "BookFiles.h"
#include "CliStreams.h"
#include "admin/CategoryList.h"
#include "admin/GroupFactors.h"
#include "app/SettingsStore.h"
#include "book/BookSchema.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaCheck.h"
#include "files/OpenDatabase.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// The usage line repeated after every usage mistake of the categories command.
const QString categoriesUsage =
    QStringLiteral("categories BOOK --list | --add CC NAME | --delete CC | --copy-to FOLDER");
// The same for the groups command. --groups is optional, and --set also needs --markup and
// --onfactor.
const QString groupsUsage = QStringLiteral("groups BOOK [--groups FILE] --list | --set GG --markup M --onfactor F");

// Every error of both commands passes through here, so the prefix stays the same. The status
// defaults to 1.
int fail(const char* command, const QString& message, int status = 1) {
    QTextStream& err = ::err();
    err << "halvorn-pricing-cli " << command << ": " << message << '\n';
    return status;
}

int usage(const char* command, const QString& message, const QString& text) {
    // Appends the usage text and always returns 2. For example, "--list takes nothing more (usage:
    // categories BOOK --list | ...)".
    return fail(command, message + QStringLiteral(" (usage: ") + text + QLatin1Char(')'), 2);
}

QString plainField(QString text) {
    // Tabs, carriage returns and newlines become spaces, so each printed row is one line whose
    // only tabs are the separators. For example, "A\tB" prints as "A B".
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The book (of this program, plain or Jet) with a real category list, or the failure's message.
std::expected<void, QString> openCategoryBook(Connection& connection, const QString& book) {
    if (auto opened = OpenDatabaseFile(connection, book, DatabasePassword()); !opened)
        return std::unexpected(book + QStringLiteral(": ") + opened.error().message);
    // Only a Categories table with CatNo and CatName is required here, not the full price-book
    // check.
    const QString problem = SchemaProblem(
        connection, {{QStringLiteral("Categories"), {QStringLiteral("CatNo"), QStringLiteral("CatName")}}});
    if (!problem.isEmpty())
        return std::unexpected(NotAKindFailure(book, QStringLiteral("price book"), problem).message);
    return {};
}

// A Jet file is read into memory: a change would be lost with it.
bool Writable(const Connection& connection) {
    return connection.isOpen() && !connection.isReadOnly() && connection.path() != QLatin1String(":memory:");
}

void listCategories(const QList<CategoryRow>& rows) {
    for (const CategoryRow& row : rows)
        out() << plainField(row.catNo) << '\t' << plainField(row.catName) << '\n';
    out().flush();
}

// The category list of the book as the category window leaves it, or the failure's message.
int editCategories(const QString& book, const QStringList& arguments) {
    Connection connection;
    // The book and its category query are opened before the action is read. A book without a
    // readable list fails even on a usage mistake.
    if (auto opened = openCategoryBook(connection, book); !opened)
        return fail("categories", opened.error());
    DataSet categories(&connection);
    if (auto opened = categories.open(CategoryListSql); !opened)
        return fail("categories",
                    book + QStringLiteral(": no category list (") + opened.error().message + QLatin1Char(')'));
    const QString action = arguments.value(0);
    if (action == QLatin1String("--list")) {
        if (arguments.size() != 1)
            return usage("categories", QStringLiteral("--list takes nothing more"), categoriesUsage);
        listCategories(CategoryRows(categories));
        return 0;
    }
    // Only the changing actions check writability, so --list also works on a read-only book.
    if ((action == QLatin1String("--add") || action == QLatin1String("--delete")) && !Writable(connection))
        return fail("categories", book + QStringLiteral(": the book cannot be written"));
    CategoryEditor editor(categories);
    if (action == QLatin1String("--add")) {
        // The name may be empty; only the number must have characters after trimming.
        if (arguments.size() != 3 || arguments.at(1).trimmed().isEmpty())
            return usage("categories", QStringLiteral("--add needs a number and a name"), categoriesUsage);
        // A category number has two characters: a longer one would be cut to an existing number.
        if (arguments.at(1).trimmed().size() > 2)
            return fail("categories", QStringLiteral("the category number \"%1\" has more than two characters")
                                          .arg(arguments.at(1).trimmed()));
        // As the window's "Add": a row "99", then the number and name typed into it.
        if (!editor.add() || !editor.setField(categories.recNo(), QStringLiteral("CatNo"), arguments.at(1)) ||
            !editor.setField(categories.recNo(), QStringLiteral("CatName"), arguments.at(2)))
            return fail("categories", QStringLiteral("the category could not be added"));
        // No save call follows here; the editor's add and setField calls are the whole change.
        return 0;
    }
    if (action == QLatin1String("--delete")) {
        if (arguments.size() != 2)
            return usage("categories", QStringLiteral("--delete needs a number"), categoriesUsage);
        // The number is matched as typed, without trimming, unlike the --add checks.
        if (!categories.locate(QStringLiteral("CatNo"), arguments.at(1)))
            return fail("categories", QStringLiteral("no category ") + arguments.at(1));
        if (!editor.remove(categories.recNo()))
            return fail("categories", QStringLiteral("the category could not be deleted"));
        return 0;
    }
    // --copy-to is named here because RunCategoriesCommand routes it away before this point.
    return usage("categories", QStringLiteral("choose --list, --add, --delete or --copy-to"), categoriesUsage);
}

int copyCategories(const QString& book, const QStringList& arguments) {
    // The arguments still begin with "--copy-to", so exactly one folder follows it.
    if (arguments.size() != 2)
        return usage("categories", QStringLiteral("--copy-to needs a folder"), categoriesUsage);
    const QString folder = arguments.at(1);
    if (!QFileInfo(folder).isDir())
        return fail("categories", folder + QStringLiteral(": no such folder"));
    QList<CategoryRow> rows;
    {
        // The connection lives only inside this block, so the book is closed before the copy
        // starts.
        Connection connection;
        if (auto opened = openCategoryBook(connection, book); !opened)
            return fail("categories", opened.error());
        auto read = ReadCategories(connection);
        if (!read)
            return fail("categories",
                        book + QStringLiteral(": no category list (") + read.error().message + QLatin1Char(')'));
        // The rows are copied out, so they outlive the connection.
        rows = *read;
    }
    // Each book in the folder is reported as updated or skipped, with a reason.
    const CategoryCopyReport report = CopyCategoriesToFolder(rows, folder, DatabasePassword());
    for (const QString& name : report.updated)
        out() << "Updated: " << name << '\n';
    for (const SkippedBook& skipped : report.skipped)
        out() << "Skipped: " << skipped.fileName << ": " << skipped.reason << '\n';
    out().flush();
    // Books left as they were are a partial failure.
    return report.skipped.isEmpty() ? 0 : 1;
}

} // namespace

int RunCategoriesCommand(const QStringList& arguments) {
    // A book and an action are needed. Every action reads the book at index 0.
    if (arguments.size() < 2)
        return usage("categories", QStringLiteral("a book and an action are needed"), categoriesUsage);
    const QString book = arguments.at(0);
    if (!QFileInfo(book).isFile())
        return fail("categories", book + QStringLiteral(": no such file"));
    // mid(1) drops the book, leaving the action first for both handlers.
    if (arguments.at(1) == QLatin1String("--copy-to"))
        return copyCategories(book, arguments.mid(1));
    return editCategories(book, arguments.mid(1));
}

int RunGroupsCommand(const QStringList& arguments) {
    QString book;
    QString groupsPath;
    QString set;
    QString markUp;
    QString onFactor;
    bool list = false;
    // Options that take a value consume the next argument. A second plain argument or an unknown
    // "--" option is a usage error.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool valued = argument == QLatin1String("--groups") || argument == QLatin1String("--set") ||
                            argument == QLatin1String("--markup") || argument == QLatin1String("--onfactor");
        // This is checked before ++i, so at() never reads past the end.
        if (valued && i + 1 >= arguments.size())
            return usage("groups", argument + QStringLiteral(" needs a value"), groupsUsage);
        if (argument == QLatin1String("--groups"))
            groupsPath = arguments.at(++i);
        else if (argument == QLatin1String("--set"))
            set = arguments.at(++i);
        else if (argument == QLatin1String("--markup"))
            markUp = arguments.at(++i);
        else if (argument == QLatin1String("--onfactor"))
            onFactor = arguments.at(++i);
        else if (argument == QLatin1String("--list"))
            list = true;
        else if (argument.startsWith(QLatin1String("--")) || !book.isEmpty())
            return usage("groups", QStringLiteral("unexpected ") + argument, groupsUsage);
        else
            book = argument;
    }
    // True when both --list and --set are given or neither is, so exactly one is required. "--list
    // --set 12" is refused.
    if (book.isEmpty() || list == !set.isEmpty())
        return usage("groups", QStringLiteral("a book and one of --list or --set are needed"), groupsUsage);
    // The groups database of a book lies beside it, as in the data folder of an installation.
    if (groupsPath.isEmpty())
        groupsPath = QFileInfo(book).absolutePath() + QStringLiteral("/Groups.mdb");
    // The default path is checked too, so a book without Groups.mdb beside it asks for --groups.
    if (!QFileInfo(groupsPath).isFile())
        return fail("groups", groupsPath + QStringLiteral(": no such file (give it with --groups)"));
    Connection groups;
    if (auto opened = OpenDatabaseFile(groups, groupsPath, DatabasePassword()); !opened)
        return fail("groups", groupsPath + QStringLiteral(": ") + opened.error().message);
    if (const QString problem = SchemaProblem(groups, GroupsDatabaseNeeds()); !problem.isEmpty())
        return fail("groups", NotAKindFailure(groupsPath, QStringLiteral("groups database"), problem).message);
    // --set refuses a read-only or in-memory groups database before any value is parsed.
    if (!list && !Writable(groups))
        return fail("groups", groupsPath + QStringLiteral(": the groups database cannot be written"));
    if (list) {
        DataSet rows(&groups);
        if (auto opened = rows.open(GroupListSql); !opened)
            return fail("groups",
                        groupsPath + QStringLiteral(": no group list (") + opened.error().message + QLatin1Char(')'));
        // Each group prints as part number, group name, list markup and on-factor discount,
        // separated by tabs.
        for (const GroupFactorRow& row : GroupFactorRows(rows))
            out() << plainField(row.pn) << '\t' << plainField(row.groupName) << '\t' << FactorText(row.listMarkUp)
                  << '\t' << FactorText(row.onFactorDiscount) << '\n';
        out().flush();
        return 0;
    }
    // Both factors are required, even when only one of them changes.
    if (markUp.isEmpty() || onFactor.isEmpty())
        return usage("groups", QStringLiteral("--set needs --markup and --onfactor"), groupsUsage);
    const std::optional<QVariant> markUpValue = ParseFactor(markUp);
    const std::optional<QVariant> onFactorValue = ParseFactor(onFactor);
    // Both an empty result and a null value are refused as not a number.
    if (!markUpValue || markUpValue->isNull())
        return usage("groups", QStringLiteral("--markup: not a number: ") + markUp, groupsUsage);
    if (!onFactorValue || onFactorValue->isNull())
        return usage("groups", QStringLiteral("--onfactor: not a number: ") + onFactor, groupsUsage);
    // A group that cannot be located is reported as "no group GG"; other errors keep the engine's
    // message.
    if (auto done = SetGroupFactors(groups, set, markUpValue->toDouble(), onFactorValue->toDouble()); !done)
        return fail("groups", done.error().kind == DbErrorKind::RowNotLocated ? QStringLiteral("no group ") + set
                                                                              : done.error().message);
    return 0;
}
