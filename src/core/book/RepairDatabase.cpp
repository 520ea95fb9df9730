#include "RepairDatabase.h"

#include "book/FormatVersion.h"
#include "book/RowRecovery.h"
#include "engine/Connection.h"
#include "engine/PlainImage.h"
#include "shared/BackgroundWork.h"
#include "shared/QuietConversion.h"
#include "shared/Updating.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>

#include <optional>

#include <sqlcipher/sqlite3.h>

namespace {

constexpr qint64 MinimumPageBytes = 512;

// A statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

void removeFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    QFile::remove(path);
}

bool attachCopy(Connection& source, const QString& copyPath, const QString& password) {
    // The source connection may not create files: the copy starts as an empty file.
    if (QFile empty(copyPath); !empty.open(QIODevice::WriteOnly))
        return false;
    return source.exec(QStringLiteral("ATTACH DATABASE ? AS fix KEY ?"), {copyPath, password}).has_value();
}

void detachCopy(Connection& source) {
    (void)source.exec(QStringLiteral("DETACH DATABASE fix"));
}

// The whole file at once, when every page can be read.
bool compact(Connection& source, const QString& copyPath, const QString& password) {
    if (!attachCopy(source, copyPath, password))
        return false;
    const bool exported = source.scalar(QStringLiteral("SELECT sqlcipher_export('fix')")).has_value();
    detachCopy(source);
    return exported;
}

struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
};

QList<SchemaEntry> readSchema(Connection& rows) {
    QList<SchemaEntry> schema;
    Statement read(rows.handle(), QStringLiteral("SELECT type, name, sql FROM main.sqlite_master "
                                                 "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                                 "AND name <> ? ORDER BY rowid"));
    if (!read)
        return schema;
    sqlite3_bind_text(read.get(), 1, LostRowsTable, -1, SQLITE_STATIC);
    while (sqlite3_step(read.get()) == SQLITE_ROW) {
        schema << SchemaEntry{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0))),
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 1))),
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 2)))};
    }
    return schema;
}

bool isTable(const SchemaEntry& entry) {
    return entry.type == QLatin1String("table") &&
           entry.sql.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive);
}

// One column of a table: its name, and whether it is the rowid itself (INTEGER PRIMARY KEY,
// stored as null in the row's values).
struct TableShape {
    QString name;
    QStringList columns;
    int rowidColumn = -1;
};

TableShape shapeOf(Connection& copy, const QString& table) {
    TableShape shape;
    shape.name = table;
    Statement info(copy.handle(),
                   QStringLiteral("PRAGMA main.table_info(") + Connection::quoteIdentifier(table) + QLatin1Char(')'));
    int keys = 0;
    int keyColumn = -1;
    bool integerKey = false;
    while (info && sqlite3_step(info.get()) == SQLITE_ROW) {
        shape.columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
        if (sqlite3_column_int(info.get(), 5) > 0) {
            ++keys;
            keyColumn = int(shape.columns.size()) - 1;
            integerKey = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2)))
                             .compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
    }
    if (keys == 1 && integerKey)
        shape.rowidColumn = keyColumn;
    return shape;
}

QString columnList(const QStringList& columns, qsizetype count) {
    QString list = QStringLiteral("rowid");
    for (qsizetype i = 0; i < count; ++i)
        list += QStringLiteral(", ") + Connection::quoteIdentifier(columns.at(i));
    return list;
}

// Rows found on pages whose table the recovery could not tell go back to their table by their
// values: a row of n values belongs to the table of the fewest columns that holds n values (rows
// written before a column was added hold fewer) and whose rowid column is null in the row, as
// the engine stores it. Returns how many rows no table could take.
qint64 placeLostRows(Connection& copy, QList<TableShape> tables) {
    const QString lost = QStringLiteral("rows.") + QLatin1String(LostRowsTable);
    // Entries of index pages carry no rowid: the rows they point to are on table pages.
    if (!copy.exec(QStringLiteral("DELETE FROM ") + lost + QStringLiteral(" WHERE id IS NULL")))
        return 0; // no rows without a table
    std::stable_sort(tables.begin(), tables.end(),
                     [](const TableShape& a, const TableShape& b) { return a.columns.size() < b.columns.size(); });
    QList<qint64> counts;
    {
        Statement read(copy.handle(),
                       QStringLiteral("SELECT DISTINCT nfield FROM ") + lost + QStringLiteral(" ORDER BY 1"));
        while (read && sqlite3_step(read.get()) == SQLITE_ROW)
            counts << sqlite3_column_int64(read.get(), 0);
    }
    for (const TableShape& table : tables) {
        for (const qint64 count : counts) {
            if (count < 1 || count > table.columns.size())
                continue;
            QString values = QStringLiteral("id");
            for (qint64 i = 0; i < count; ++i)
                values += i == table.rowidColumn ? QStringLiteral(", id") : QStringLiteral(", c%1").arg(i);
            QString condition = QStringLiteral(" WHERE nfield = %1").arg(count);
            if (table.rowidColumn >= 0 && table.rowidColumn < count)
                condition += QStringLiteral(" AND c%1 IS NULL").arg(table.rowidColumn);
            // A row the table already holds (the same rowid) was read from its own page.
            (void)copy.exec(QStringLiteral("INSERT OR IGNORE INTO main.") + Connection::quoteIdentifier(table.name) +
                            QStringLiteral(" (") + columnList(table.columns, count) + QStringLiteral(") SELECT ") +
                            values + QStringLiteral(" FROM ") + lost + condition);
            (void)copy.exec(QStringLiteral("DELETE FROM ") + lost + condition);
        }
    }
    const auto left = copy.scalar(QStringLiteral("SELECT count(*) FROM ") + lost);
    return left ? left->toLongLong() : 0;
}

// The highest key a table had handed out, as its sequence row tells (0 when it has none: it never
// had a row); nothing when the sequence rows themselves were on a damaged page.
std::optional<qint64> recoveredSequence(Connection& copy, const QString& table) {
    const auto rows = copy.scalar(QStringLiteral("SELECT count(*) FROM rows.sqlite_sequence"));
    if (!rows || rows->toLongLong() == 0)
        return std::nullopt;
    const auto seq = copy.scalar(QStringLiteral("SELECT max(seq) FROM rows.sqlite_sequence WHERE name = ?"), {table});
    if (!seq)
        return std::nullopt;
    return seq->isNull() ? 0 : seq->toLongLong();
}

// Kept and lost rows of one table: keys between 1 and the highest the table had handed out that
// are not in the rebuilt table were on pages that could not be read (or deleted earlier, so the
// count is an upper bound). The sequence also keeps new keys above every key the book had.
TableLoss lossOf(Connection& copy, const SchemaEntry& table) {
    TableLoss loss;
    loss.table = table.name;
    const QString quoted = QStringLiteral("main.") + Connection::quoteIdentifier(table.name);
    loss.kept = copy.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted).value_or(0).toLongLong();
    const bool counted = table.sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    if (!counted)
        return loss; // without a count of keys, gaps are no sign of loss
    const std::optional<qint64> sequence = recoveredSequence(copy, table.name);
    const qint64 highestKept = copy.scalar(QStringLiteral("SELECT max(rowid) FROM ") + quoted).value_or(0).toLongLong();
    const qint64 highest = std::max(sequence.value_or(0), highestKept);
    const qint64 inRange =
        copy.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted + QStringLiteral(" WHERE rowid BETWEEN 1 AND ?"),
                    {highest})
            .value_or(0)
            .toLongLong();
    loss.lost = highest - inRange;
    loss.lostUnknown = !sequence.has_value();
    if (sequence && *sequence > highestKept)
        (void)copy.exec(QStringLiteral("UPDATE main.sqlite_sequence SET seq = ? WHERE name = ?"),
                        {*sequence, table.name});
    return loss;
}

// A price book needs its one System row: when the salvage lost it, a new one is made with the
// format version the book's columns tell.
void restoreHeader(Connection& copy, const QList<SchemaEntry>& schema, RepairReport& report) {
    const auto hasTable = [&schema](const char* name) {
        return std::any_of(schema.cbegin(), schema.cend(), [name](const SchemaEntry& entry) {
            return entry.type == QLatin1String("table") &&
                   entry.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        });
    };
    if (!hasTable("Parts") || !hasTable("System"))
        return;
    const auto rows = copy.scalar(QStringLiteral("SELECT count(*) FROM System"));
    if (!rows || rows->toLongLong() > 0)
        return;
    const QStringList systemColumns = copy.columnNames(QStringLiteral("System"));
    const bool withVersion = systemColumns.contains(QStringLiteral("Version"), Qt::CaseInsensitive);
    const int version = FormatVersion::fromColumns(copy.columnNames(QStringLiteral("Parts")), hasTable("Abbr"));
    const bool inserted =
        withVersion ? copy.exec(QStringLiteral("INSERT INTO System (Version) VALUES (?)"), {version}).has_value()
                    : copy.exec(QStringLiteral("INSERT INTO System DEFAULT VALUES")).has_value();
    if (!inserted)
        return;
    report.headerRestored = true;
    report.restoredVersion = withVersion ? version : FormatVersion::Legacy;
}

// Fills the new file from the recovered rows in one transaction.
bool rebuild(Connection& copy, const QList<SchemaEntry>& schema, WorkProgress& progress, RepairReport& report) {
    QList<TableShape> shapes;
    for (const SchemaEntry& entry : schema) {
        if (!isTable(entry))
            continue;
        progress.line2(entry.name + QStringLiteral(" . ."));
        const TableShape shape = shapeOf(copy, entry.name);
        shapes << shape;
        if (!copy.exec(QStringLiteral("INSERT OR IGNORE INTO main.") + Connection::quoteIdentifier(entry.name) +
                       QStringLiteral(" (") + columnList(shape.columns, shape.columns.size()) +
                       QStringLiteral(") SELECT ") + columnList(shape.columns, shape.columns.size()) +
                       QStringLiteral(" FROM rows.") + Connection::quoteIdentifier(entry.name)))
            return false;
    }
    progress.line2(QStringLiteral("Rows of damaged tables . ."));
    report.unplacedRows = placeLostRows(copy, shapes);
    for (const SchemaEntry& entry : schema) {
        if (!isTable(entry))
            continue;
        const TableLoss loss = lossOf(copy, entry);
        if (loss.lost > 0 || loss.lostUnknown)
            report.losses << loss;
    }
    restoreHeader(copy, schema, report);
    return true;
}

// Every row on a readable table page into a new file with the same tables and indexes: the pages
// are decrypted into a plain image in a private folder, the engine's recovery reads every leaf
// page of it, and the book is rebuilt from what it found.
bool salvage(const QString& path, const QString& copyPath, const QString& password, WorkProgress& progress,
             RepairReport& report) {
    progress.line1(QStringLiteral("Damaged pages: saving the readable rows . ."));
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/halvorn-repair-XXXXXX"));
    if (!work.isValid())
        return false;
    const QString imagePath = work.filePath(QStringLiteral("pages.db"));
    const QString rowsPath = work.filePath(QStringLiteral("rows.db"));
    progress.line2(QStringLiteral("Reading the pages . ."));
    const auto image = WritePlainImage(path, password, imagePath);
    if (!image)
        return false;
    progress.line2(QStringLiteral("Recovering the rows . ."));
    const auto recovered = RecoverRows(imagePath, rowsPath);
    QFile::remove(imagePath);
    if (!recovered)
        return false;

    QList<SchemaEntry> schema;
    {
        Connection rows;
        if (!rows.open(rowsPath, QString(), Connection::OpenMode::ReadOnly))
            return false;
        schema = readSchema(rows);
    }
    if (std::none_of(schema.cbegin(), schema.cend(), isTable))
        return false; // the list of tables itself is gone: nothing to rebuild a book with

    Connection copy;
    if (!copy.open(copyPath, password, Connection::OpenMode::Create))
        return false;
    for (const SchemaEntry& entry : schema) {
        if (isTable(entry) && !copy.exec(entry.sql))
            return false;
    }
    if (!copy.exec(QStringLiteral("ATTACH DATABASE ? AS rows KEY ''"), {rowsPath}))
        return false;
    if (!copy.exec(QStringLiteral("BEGIN")))
        return false;
    if (!rebuild(copy, schema, progress, report) || !copy.exec(QStringLiteral("COMMIT"))) {
        (void)copy.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    (void)copy.exec(QStringLiteral("DETACH DATABASE rows"));
    progress.line2(QStringLiteral("Indexes . ."));
    for (const SchemaEntry& entry : schema) {
        if (entry.type != QLatin1String("table"))
            (void)copy.exec(entry.sql); // an index that no longer fits the rows is left out
    }
    report.salvaged = true;
    return true;
}

// Shows the Updating window and sets the quiet flag for the repair, and puts both back however
// it ends.
class RepairScope {
public:
    RepairScope() {
        ShowUpdating(QStringLiteral("Repairing file"));
        SetUpdatingLine1(QStringLiteral("File compacting . ."));
    }
    ~RepairScope() { CloseUpdating(); }
    RepairScope(const RepairScope&) = delete;
    RepairScope& operator=(const RepairScope&) = delete;

private:
    QuietConversionGuard m_quiet;
};

// The work of the repair, on the worker thread.
void repair(const QString& path, const QString& password, const QDateTime& now, WorkProgress& progress,
            RepairReport& report) {
    const QString copyPath = RepairCopyPath(path);
    removeFile(copyPath);
    // A file shorter than the smallest page holds no row; the engine would take it for a new,
    // empty database.
    if (QFileInfo(path).size() < MinimumPageBytes) {
        report.result = false;
        return;
    }
    bool compacted = false;
    {
        Connection source;
        if (source.open(path, password, Connection::OpenMode::Existing))
            compacted = compact(source, copyPath, password);
    }
    if (!compacted) {
        // Damaged pages, or a file that does not even open: its readable rows are saved.
        removeFile(copyPath);
        report.losses.clear();
        if (!salvage(path, copyPath, password, progress, report))
            removeFile(copyPath);
    }
    if (!QFileInfo::exists(copyPath)) {
        report.result = false;
        return;
    }
    report.result = true;
    progress.line1(QStringLiteral("Replacing the file . ."));
    progress.line2(QString());
    // The file as it was stays beside the repaired one: what the repair could not read may
    // still be recovered from it by other means.
    const QString kept = DamagedOriginalPath(path, now);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    if (!QFile::rename(path, kept)) {
        removeFile(copyPath);
        return;
    }
    report.keptOriginal = kept;
    QFile::setPermissions(copyPath, QFile::permissions(copyPath) | QFileDevice::WriteOwner);
    if (QFile::rename(copyPath, path) || QFile::copy(copyPath, path)) {
        report.replaced = true;
        removeFile(copyPath);
        return;
    }
    // The copy could not take the file's place: the file goes back where it was.
    if (QFile::rename(kept, path))
        report.keptOriginal.clear();
}

QString withThousands(qint64 value) {
    return QLocale(QLocale::English).toString(value);
}

} // namespace

QString RepairCopyPath(const QString& path) {
    return path.chopped(std::min<qsizetype>(3, path.size())) + QStringLiteral("FIX");
}

QString DamagedOriginalPath(const QString& path, const QDateTime& now) {
    const QString base = path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QStringLiteral("-%1").arg(n);
    return candidate;
}

RepairReport RepairDatabaseWithReport(const QString& path, const QString& password, const QDateTime& now) {
    RepairScope scope;
    RepairReport report;
    try {
        RunWithProgress([&](WorkProgress& progress) { repair(path, password, now, progress, report); });
    } catch (...) {
        report.result = true;
    }
    return report;
}

bool RepairDatabaseFile(const QString& path, const QString& password) {
    return RepairDatabaseWithReport(path, password).result;
}

QString RepairReportText(const RepairReport& report) {
    if (!report.replaced)
        return {};
    QString text;
    if (report.losses.isEmpty() && !report.headerRestored)
        text = QStringLiteral("The file was repaired; every row was kept.");
    else
        text = QStringLiteral("The file was repaired, but parts of it could not be read.");
    if (!report.keptOriginal.isEmpty())
        text += QStringLiteral("\r\n\r\nThe file as it was before the repair is kept as:\r\n") + report.keptOriginal;
    if (!report.losses.isEmpty()) {
        text += QStringLiteral("\r\n\r\nRows lost:");
        for (const TableLoss& loss : report.losses) {
            text += QStringLiteral("\r\n   ") + loss.table + QStringLiteral(": ");
            if (loss.lostUnknown)
                text += loss.lost > 0 ? QStringLiteral("more than ") + withThousands(loss.lost)
                                      : QStringLiteral("an unknown number of rows at the end of the table");
            else
                text += QStringLiteral("up to ") + withThousands(loss.lost);
            text += QStringLiteral(" (") + withThousands(loss.kept) + QStringLiteral(" kept)");
        }
    }
    if (report.unplacedRows > 0)
        text += QStringLiteral("\r\n\r\n") + withThousands(report.unplacedRows) +
                QStringLiteral(" rows were found on pages of no known table and were left out.");
    if (report.headerRestored)
        text += QStringLiteral("\r\n\r\nThe book's System row was lost. A new one was made with format version ") +
                QString::number(report.restoredVersion) +
                QStringLiteral(", which the book's columns show; its company name, effective date and e-mail "
                               "addresses are empty and have to be set again.");
    return text;
}
