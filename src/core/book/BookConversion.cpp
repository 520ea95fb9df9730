/*
 * Converts an older price book, a Jet file or a SQLite file opened without a key, into a keyed
 * SQLite book at the same path. ConvertBookFile runs convert with a progress display. convert
 * opens the source, creates an empty keyed file under a ".converting" name, attaches it as schema
 * "conv" and copies every table inside one transaction, taking column types and indexes from the
 * empty-book schema. It then reopens the new file read-only to compare row counts. Only after that
 * check is the original renamed to a timestamped name and the new file moved into its place.
 */
#include "BookConversion.h"

#include "engine/Connection.h"
#include "engine/SchemaFiles.h"
#include "files/JetReader.h"
#include "files/OpenDatabase.h"
#include "shared/BackgroundWork.h"
#include "shared/QuietConversion.h"
#include "shared/Updating.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include <sqlcipher/sqlite3.h>

namespace {

using Failure = std::unexpected<QString>;

struct ColumnInfo {
    QString name;
    QString type;
};

QList<ColumnInfo> columnsOf(Connection& connection, const QString& schema, const QString& table) {
    QList<ColumnInfo> columns;
    // PRAGMA takes no bound parameters; the quoted names keep the texts inert.
    const QByteArray sql = (QStringLiteral("PRAGMA ") + Connection::quoteIdentifier(schema) +
                            QStringLiteral(".table_info(") + Connection::quoteIdentifier(table) + QLatin1Char(')'))
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK) {
        const auto text = [stmt](int column) {
            // A NULL cell, such as the declared type of an untyped column, comes back from
            // sqlite3_column_text as a null pointer and becomes an empty string.
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        };
        while (sqlite3_step(stmt) == SQLITE_ROW)
            columns << ColumnInfo{text(1), text(2)};
    }
    // sqlite3_finalize accepts a null statement, so it runs whether or not the prepare succeeded.
    sqlite3_finalize(stmt);
    return columns;
}

// The empty book: column types by table and column (names without regard to case), and its
// indexes.
struct EmptyBook {
    // Keys are lower-cased, so lookups from source tables ignore case.
    QHash<QString, QString> types; // "parts.desc" -> "TEXT"
    struct Index {
        QString name;
        QString table;
        QStringList columns;
    };
    QList<Index> indexes;
};

const EmptyBook& emptyBook() {
    // Built once, on first use, from an in-memory database running the PrbInit schema. If that
    // schema fails, both types and indexes stay empty, and conversion then keeps the source's
    // declared types and makes no indexes.
    static const EmptyBook book = [] {
        EmptyBook made;
        Connection empty;
        if (!empty.openMemory() || !empty.exec(SchemaText(QStringLiteral("PrbInit"))))
            return made;
        for (const QString& table : empty.tableNames()) {
            for (const ColumnInfo& column : columnsOf(empty, QStringLiteral("main"), table))
                made.types.insert(table.toLower() + QLatin1Char('.') + column.name.toLower(), column.type);
        }
        // The indexes are a fixed list, not read from the schema.
        made.indexes = {
            {QStringLiteral("Parts_ListNo"),
             QStringLiteral("Parts"),
             {QStringLiteral("ListNo"), QStringLiteral("PentracPartName")}},
            {QStringLiteral("Parts_PentracPartName"), QStringLiteral("Parts"), {QStringLiteral("PentracPartName")}},
            {QStringLiteral("Abbr_Abbr"), QStringLiteral("Abbr"), {QStringLiteral("Abbr")}}};
        return made;
    }();
    return book;
}

QString quoted(const QString& name) {
    return Connection::quoteIdentifier(name);
}

// An ID column whose every row holds a different whole number can be the auto-number key that
// edits and new rows rely on.
bool idCanBeKey(Connection& source, const QString& table, const QString& id) {
    const QString column = quoted(id);
    // True only when there are no NULLs, no duplicates and every value is stored as an integer.
    // IDs 1,2,2 fail the distinct test, 1 and NULL fail the count test, and 1 with '2' fail the
    // typeof test. An empty table passes, because 0 = 0 and the NULL sum is coalesced to 0.
    const auto fits = source.scalar(QStringLiteral("SELECT count(*) = count(DISTINCT %1) AND count(*) = count(%1) "
                                                   "AND coalesce(sum(typeof(%1) <> 'integer'), 0) = 0 FROM main.%2")
                                        .arg(column, quoted(table)));
    // A failed query counts as unfit, so the ID keeps an ordinary type.
    return fits && fits->toBool();
}

std::expected<qint64, QString> copyTable(Connection& source, const QString& table) {
    const QList<ColumnInfo> columns = columnsOf(source, QStringLiteral("main"), table);
    if (columns.isEmpty())
        return Failure(QStringLiteral("the table %1 has no columns").arg(table));
    const EmptyBook& book = emptyBook();
    QStringList definitions;
    QStringList names;
    for (const ColumnInfo& column : columns) {
        const QString known = book.types.value(table.toLower() + QLatin1Char('.') + column.name.toLower());
        QString definition = quoted(column.name);
        // The type is chosen in this order: an ID that can be a key, then the empty book's type,
        // then the source's declared type, and otherwise no type at all.
        if (column.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 &&
            idCanBeKey(source, table, column.name))
            definition += QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        else if (!known.isEmpty())
            definition += QLatin1Char(' ') + known;
        else if (!column.type.isEmpty())
            definition += QLatin1Char(' ') + column.type;
        definitions << definition;
        names << quoted(column.name);
    }
    // Created in the attached schema, so the table keeps its name in the new file.
    const QString target = QStringLiteral("conv.") + quoted(table);
    if (auto created = source.exec(QStringLiteral("CREATE TABLE ") + target + QStringLiteral(" (") +
                                   definitions.join(QStringLiteral(", ")) + QLatin1Char(')'));
        !created)
        return Failure(QStringLiteral("the table %1 cannot be made: %2").arg(table, created.error().message));
    const QString list = names.join(QStringLiteral(", "));
    // The same column list on both sides pairs each value with its own column. The number exec
    // returns is kept as the table's row count for the check in convert.
    auto copied = source.exec(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (") + list +
                              QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM main.") + quoted(table));
    if (!copied)
        return Failure(QStringLiteral("the rows of %1 cannot be copied: %2").arg(table, copied.error().message));
    return *copied;
}

// The indexes of the empty book, where the table has their columns.
void addIndexes(Connection& source) {
    // An index is made only when the new table has every one of its columns, compared without
    // regard to case. A failing CREATE INDEX is ignored.
    for (const EmptyBook::Index& index : emptyBook().indexes) {
        const QList<ColumnInfo> columns = columnsOf(source, QStringLiteral("conv"), index.table);
        const bool fits = std::all_of(index.columns.cbegin(), index.columns.cend(), [&columns](const QString& name) {
            return std::any_of(columns.cbegin(), columns.cend(), [&name](const ColumnInfo& column) {
                return column.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        });
        if (!fits)
            continue;
        QStringList list;
        for (const QString& name : index.columns)
            list << quoted(name);
        (void)source.exec(QStringLiteral("CREATE INDEX conv.%1 ON %2 (%3)")
                              .arg(quoted(index.name), quoted(index.table), list.join(QStringLiteral(", "))));
    }
}

void removeFile(const QString& path) {
    if (QFileInfo::exists(path)) {
        // Owner read and write are added before removal, for a file left read-only.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        QFile::remove(path);
    }
}

// Writes the new book under a temporary name; the old file is not touched.
std::expected<BookConversion, QString> convert(const QString& path, const QString& temporary, const QString& password,
                                               WorkProgress& progress) {
    BookConversion conversion;
    Connection source;
    progress.line1(QStringLiteral("Reading the old file . ."));
    // The detected kind is returned in the result and later picks the suffix of the kept original.
    conversion.from = DetectFileKindOfFile(path);
    // A SQLite source opens with no key; any other kind goes through OpenDatabaseFile with the
    // password.
    if (conversion.from == FileKind::SQLite) {
        // Opened for writing only because the new book is attached to it; the file is not written.
        if (auto opened = source.open(path, QString(), Connection::OpenMode::Existing); !opened)
            return Failure(opened.error().message);
    } else if (auto opened = OpenDatabaseFile(source, path, password); !opened) {
        return Failure(opened.error().message);
    }
    const QStringList tables = source.tableNames();
    // An empty source fails before any new file is created.
    if (tables.isEmpty())
        return Failure(QStringLiteral("the file holds no tables"));

    progress.line1(QStringLiteral("Writing the new book . ."));
    {
        // The scope closes this connection once the keyed empty file exists, so the source can
        // attach it next.
        Connection created;
        if (auto opened = created.open(temporary, password, Connection::OpenMode::Create); !opened)
            return Failure(opened.error().message);
    }
    // The path and the password are bound as parameters of ATTACH.
    if (auto attached = source.exec(QStringLiteral("ATTACH DATABASE ? AS conv KEY ?"), {temporary, password});
        !attached)
        return Failure(attached.error().message);
    std::expected<void, QString> written;
    // One transaction spans every table, so a table that fails rolls back all the tables copied
    // before it.
    if (auto begun = source.exec(QStringLiteral("BEGIN")); !begun) {
        written = Failure(begun.error().message);
    } else {
        for (const QString& table : tables) {
            progress.line2(table + QStringLiteral(" . ."));
            auto rows = copyTable(source, table);
            if (!rows) {
                written = Failure(rows.error());
                break;
            }
            conversion.tables << std::pair{table, *rows};
        }
        if (written) {
            addIndexes(source);
            if (auto committed = source.exec(QStringLiteral("COMMIT")); !committed)
                written = Failure(committed.error().message);
        } else {
            (void)source.exec(QStringLiteral("ROLLBACK"));
        }
    }
    (void)source.exec(QStringLiteral("DETACH DATABASE conv"));
    // The detach just above runs on success and failure alike, so the source never closes with the
    // new file attached.
    if (!written)
        return Failure(written.error());

    // The new book must open with the password and hold every row.
    progress.line2(QStringLiteral("Checking the new book . ."));
    Connection check;
    // Reopening read-only with the password shows the key works before the original is touched.
    if (auto opened = check.open(temporary, password, Connection::OpenMode::ReadOnly); !opened)
        return Failure(opened.error().message);
    for (const auto& [table, rows] : std::as_const(conversion.tables)) {
        // Each count must equal the number copied: Parts copied as 1200 but read back as 1199
        // fails the conversion.
        const auto count = check.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted(table));
        if (!count || count->toLongLong() != rows)
            return Failure(QStringLiteral("the new book does not hold every row of %1").arg(table));
    }
    return conversion;
}

} // namespace

bool IsOlderBookFormat(FileKind kind) {
    // The Jet kinds and the SQLite kind both count as older formats.
    return IsJetKind(kind) || kind == FileKind::SQLite;
}

std::expected<QStringList, QString> MissingBookTables(const QString& path) {
    // Starts as a failure; each branch below replaces it.
    std::expected<QStringList, QString> tables = Failure(QString());
    if (IsJetKind(DetectFileKindOfFile(path))) {
        // Jet files are listed by ReadJetTableNames without a SQLite connection.
        tables = ReadJetTableNames(path);
    } else {
        Connection file;
        if (auto opened = file.open(path, QString(), Connection::OpenMode::ReadOnly); !opened)
            return Failure(opened.error().message);
        tables = file.tableNames();
    }
    if (!tables)
        return tables;
    QStringList missing;
    // Parts and Categories are looked up without regard to case; an empty list means both are
    // present.
    for (const QString& needed : {QStringLiteral("Parts"), QStringLiteral("Categories")}) {
        if (!tables->contains(needed, Qt::CaseInsensitive))
            missing << needed;
    }
    return missing;
}

QString ConvertedOriginalPath(const QString& path, FileKind kind, const QDateTime& now) {
    const QString base = path + (IsJetKind(kind) ? QStringLiteral(".jet-") : QStringLiteral(".sqlite-")) +
                         now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString candidate = base;
    // A name already taken gets "-2", then "-3" and so on, until one is free; an existing kept
    // original is never overwritten.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QStringLiteral("-%1").arg(n);
    return candidate;
}

std::expected<BookConversion, QString> ConvertBookFile(const QString& path, const QString& password,
                                                       const QDateTime& now) {
    // The guard stays alive for the whole conversion, including the file swap.
    QuietConversionGuard quiet;
    ShowUpdating(QStringLiteral("Converting price book"));
    const QString temporary = path + QStringLiteral(".converting");
    std::expected<BookConversion, QString> result = Failure(QString());
    try {
        RunWithProgress([&](WorkProgress& progress) {
            // A temporary file left by an earlier run is removed before a new one is created.
            removeFile(temporary);
            result = convert(path, temporary, password, progress);
            if (!result) {
                removeFile(temporary);
                return;
            }
            progress.line1(QStringLiteral("Replacing the file . ."));
            progress.line2(QString());
            const QString kept = ConvertedOriginalPath(path, result->from, now);
            // The original is moved aside first. If that move fails, the original stays untouched
            // and only the temporary file is removed.
            if (!QFile::rename(path, kept)) {
                removeFile(temporary);
                result = Failure(QStringLiteral("the file cannot be renamed to ") + kept);
                return;
            }
            if (!QFile::rename(temporary, path)) {
                // If the new file cannot take the path, the kept original is moved back to it.
                QFile::rename(kept, path);
                removeFile(temporary);
                result = Failure(QStringLiteral("the new book cannot take the file's place"));
                return;
            }
            result->keptOriginal = kept;
        });
    } catch (const std::exception& error) {
        // An exception from the work is reported as a failure after the temporary file is removed.
        removeFile(temporary);
        result = Failure(QString::fromUtf8(error.what()));
    }
    // Runs on every path after ShowUpdating, including after an exception.
    CloseUpdating();
    return result;
}
