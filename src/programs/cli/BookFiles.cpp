#include "BookFiles.h"

#include "app/SettingsStore.h"
#include "book/BookSchema.h"
#include "book/PriceBookOpener.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaCheck.h"
#include "files/OpenDatabase.h"

#include <QFileInfo>

namespace {

// The engine's message when a page of the book's small tables cannot be read; empty when none is
// damaged. Without its System row a book would pass for the oldest format, without a company or
// date; the Parts pages are read by the command itself.
QString DamageOfSmallTables(Connection& book) {
    for (const QString& table : {QStringLiteral("System"), QStringLiteral("Categories")}) {
        if (!IsRealTable(book, table))
            continue;
        DataSet rows(&book);
        if (auto read = rows.open(QStringLiteral("SELECT * FROM ") + Connection::quoteIdentifier(table));
            !read && IsDamageError(read.error()))
            return read.error().message;
    }
    return {};
}

} // namespace

std::expected<void, Failure> OpenPriceBook(Connection& connection, const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::unexpected(Failure{QStringLiteral("cannot find the price book %1").arg(path)});
    if (auto opened = OpenDatabaseFile(connection, path, DatabasePassword()); !opened)
        return std::unexpected(Failure{path + QStringLiteral(": ") + opened.error().message});
    if (const QString problem = PriceBookProblem(connection); !problem.isEmpty()) {
        connection.close();
        return std::unexpected(NotAKindFailure(path, QStringLiteral("price book"), problem));
    }
    if (const QString damage = DamageOfSmallTables(connection); !damage.isEmpty()) {
        connection.close();
        return std::unexpected(Failure{path + QStringLiteral(": the file is damaged (") + damage +
                                       QStringLiteral("). File may be corrupted and need to be replaced.")});
    }
    return {};
}

Failure NotAKindFailure(const QString& path, const QString& kind, const QString& problem) {
    return Failure{path + QStringLiteral(": not a ") + kind + QStringLiteral(": ") + problem};
}
