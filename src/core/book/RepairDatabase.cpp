#include "RepairDatabase.h"

#include "book/FormatVersion.h"
#include "engine/Connection.h"
#include "shared/BackgroundWork.h"
#include "shared/QuietConversion.h"
#include "shared/Updating.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include <optional>

#include <sqlcipher/sqlite3.h>

namespace {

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

// Reads rows of one table in rowid order from the first rowid above `after`; false when the
// page holding that place cannot be read.
class TableSalvage {
public:
    TableSalvage(sqlite3* source, sqlite3* target, const QString& table)
        : m_db(source)
        , m_target(target) {
        const QString quoted = Connection::quoteIdentifier(table);
        m_select = QStringLiteral("SELECT rowid, * FROM ") + quoted + QStringLiteral(" WHERE rowid > ? ORDER BY rowid");
        m_table = quoted;
    }

    // Copies rows from the first rowid above `after` until the end or a damaged page; returns the
    // last rowid copied (or `after`) and whether the end of the table was reached.
    std::pair<qint64, bool> copyFrom(qint64 after) {
        Statement select(m_db, m_select);
        if (!select)
            return {after, true};
        sqlite3_bind_int64(select.get(), 1, after);
        qint64 last = after;
        while (true) {
            const int rc = sqlite3_step(select.get());
            if (rc == SQLITE_DONE)
                return {last, true};
            if (rc != SQLITE_ROW)
                return {last, false};
            if (!insert(select.get()))
                return {last, false};
            ++m_copied;
            last = sqlite3_column_int64(select.get(), 0);
        }
    }

    // True when a read starting just above `after` can reach a row (or the end) without a
    // damaged page.
    bool readableFrom(qint64 after) {
        Statement select(m_db, m_select);
        if (!select)
            return false;
        sqlite3_bind_int64(select.get(), 1, after);
        const int rc = sqlite3_step(select.get());
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    qint64 copied() const { return m_copied; }

private:
    bool insert(sqlite3_stmt* row) {
        const int columns = sqlite3_column_count(row);
        if (!m_insert) {
            QString sql = QStringLiteral("INSERT OR REPLACE INTO ") + m_table + QStringLiteral(" (rowid");
            QString values = QStringLiteral("?");
            for (int column = 1; column < columns; ++column) {
                sql += QStringLiteral(", ") +
                       Connection::quoteIdentifier(QString::fromUtf8(sqlite3_column_name(row, column)));
                values += QStringLiteral(", ?");
            }
            sql += QStringLiteral(") VALUES (") + values + QLatin1Char(')');
            m_insert = std::make_unique<Statement>(m_target, sql);
        }
        if (!*m_insert)
            return false;
        sqlite3_stmt* insert = m_insert->get();
        for (int column = 0; column < columns; ++column)
            sqlite3_bind_value(insert, column + 1, sqlite3_column_value(row, column));
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
        return rc == SQLITE_DONE;
    }

    sqlite3* m_db;
    sqlite3* m_target;
    QString m_select;
    QString m_table;
    std::unique_ptr<Statement> m_insert;
    qint64 m_copied = 0;
};

// The largest key a table has ever handed out, when it counts its keys and that page is readable.
std::optional<qint64> highestKey(sqlite3* source, const QString& table) {
    Statement read(source, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?"));
    if (!read)
        return std::nullopt;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(read.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(read.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(read.get(), 0);
}

// Rows of one table, stepping over damaged pages: after a failure the next readable place is
// found by doubling the gap, then narrowed down so that no readable row after the damage is lost.
TableLoss salvageTable(sqlite3* source, sqlite3* target, const QString& table, WorkProgress& progress) {
    TableLoss loss;
    loss.table = table;
    progress.line2(table + QStringLiteral(" . ."));
    TableSalvage salvage(source, target, table);
    qint64 after = std::numeric_limits<qint64>::min();
    for (int damagedStretches = 0; damagedStretches < 10000; ++damagedStretches) {
        const auto [last, finished] = salvage.copyFrom(after);
        loss.kept = salvage.copied();
        if (finished)
            return loss;
        progress.line2(table + QStringLiteral(": damaged pages after %1 rows").arg(loss.kept));
        // Find a readable place above the damage.
        const qint64 start = std::max<qint64>(last, std::numeric_limits<qint64>::min() / 2);
        qint64 gap = 1;
        while (gap < (qint64(1) << 50) && !salvage.readableFrom(start + gap))
            gap *= 2;
        if (gap >= (qint64(1) << 50)) {
            // Nothing readable follows: the table's own count of keys tells how many are gone.
            const std::optional<qint64> highest = highestKey(source, table);
            if (highest && *highest > last && last > std::numeric_limits<qint64>::min())
                loss.lost += *highest - last;
            else if (highest && loss.kept == 0)
                loss.lost += *highest;
            else
                loss.lostUnknown = true;
            return loss;
        }
        qint64 bad = start + gap / 2; // unreadable (or the last row copied)
        qint64 good = start + gap;    // readable
        while (good - bad > 1) {
            const qint64 middle = bad + (good - bad) / 2;
            (salvage.readableFrom(middle) ? good : bad) = middle;
        }
        // Keys above the last row copied up to the readable place were on the damaged pages.
        if (last > std::numeric_limits<qint64>::min())
            loss.lost += good - last;
        else
            loss.lost += std::max<qint64>(good, 0);
        after = good;
    }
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

// Every readable row into a new file with the same tables and indexes.
bool salvage(Connection& source, const QString& copyPath, const QString& password, WorkProgress& progress,
             RepairReport& report) {
    QList<SchemaEntry> schema;
    {
        Statement read(source.handle(), QStringLiteral("SELECT type, name, sql FROM main.sqlite_master "
                                                       "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%'"));
        if (!read)
            return false;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            schema << SchemaEntry{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0))),
                                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 1))),
                                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 2)))};
        }
        if (rc != SQLITE_DONE)
            return false;
    }

    progress.line1(QStringLiteral("Damaged pages: saving the readable rows . ."));
    // Rows are read outside a transaction: a read that meets a damaged page then ends with its
    // statement, and the next read starts afresh.
    Connection copy;
    if (!copy.open(copyPath, password, Connection::OpenMode::Create))
        return false;
    for (const SchemaEntry& entry : schema) {
        if (entry.type == QLatin1String("table") && !copy.exec(entry.sql))
            return false;
    }
    if (!copy.exec(QStringLiteral("BEGIN")))
        return false;
    for (const SchemaEntry& entry : schema) {
        if (entry.type != QLatin1String("table"))
            continue;
        const TableLoss loss = salvageTable(source.handle(), copy.handle(), entry.name, progress);
        if (loss.lost > 0 || loss.lostUnknown)
            report.losses << loss;
    }
    restoreHeader(copy, schema, report);
    if (!copy.exec(QStringLiteral("COMMIT")))
        return false;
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
    {
        Connection source;
        if (source.open(path, password, Connection::OpenMode::Existing)) {
            if (!compact(source, copyPath, password)) {
                removeFile(copyPath);
                report.losses.clear();
                if (!salvage(source, copyPath, password, progress, report))
                    removeFile(copyPath);
            }
        }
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
    if (report.headerRestored)
        text += QStringLiteral("\r\n\r\nThe book's System row was lost. A new one was made with format version ") +
                QString::number(report.restoredVersion) +
                QStringLiteral(", which the book's columns show; its company name, effective date and e-mail "
                               "addresses are empty and have to be set again.");
    return text;
}
