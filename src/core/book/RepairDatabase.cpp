#include "RepairDatabase.h"

#include "engine/Connection.h"
#include "shared/QuietConversion.h"
#include "shared/Updating.h"

#include <QFile>
#include <QFileInfo>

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
};

// Rows of one table, stepping over damaged pages: after a failure the next readable place is
// found by doubling the gap, then narrowed down so that no readable row after the damage is lost.
void salvageTable(sqlite3* source, sqlite3* target, const QString& table) {
    TableSalvage salvage(source, target, table);
    qint64 after = std::numeric_limits<qint64>::min();
    for (int damagedStretches = 0; damagedStretches < 10000; ++damagedStretches) {
        const auto [last, finished] = salvage.copyFrom(after);
        if (finished)
            return;
        // Find a readable place above the damage.
        const qint64 start = std::max<qint64>(last, std::numeric_limits<qint64>::min() / 2);
        qint64 gap = 1;
        while (gap < (qint64(1) << 50) && !salvage.readableFrom(start + gap))
            gap *= 2;
        if (gap >= (qint64(1) << 50))
            return;
        qint64 bad = start + gap / 2; // unreadable (or the last row copied)
        qint64 good = start + gap;    // readable
        while (good - bad > 1) {
            const qint64 middle = bad + (good - bad) / 2;
            (salvage.readableFrom(middle) ? good : bad) = middle;
        }
        after = good;
    }
}

// Every readable row into a new file with the same tables and indexes.
bool salvage(Connection& source, const QString& copyPath, const QString& password) {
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
        if (entry.type == QLatin1String("table"))
            salvageTable(source.handle(), copy.handle(), entry.name);
    }
    if (!copy.exec(QStringLiteral("COMMIT")))
        return false;
    for (const SchemaEntry& entry : schema) {
        if (entry.type != QLatin1String("table"))
            (void)copy.exec(entry.sql); // an index that no longer fits the rows is left out
    }
    return true;
}

// Closes the Updating window and restores the quiet flag however the repair ends.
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

} // namespace

QString RepairCopyPath(const QString& path) {
    return path.chopped(std::min<qsizetype>(3, path.size())) + QStringLiteral("FIX");
}

bool RepairDatabaseFile(const QString& path, const QString& password) {
    RepairScope scope;
    try {
        const QString copyPath = RepairCopyPath(path);
        removeFile(copyPath);
        {
            Connection source;
            if (source.open(path, password, Connection::OpenMode::Existing)) {
                if (!compact(source, copyPath, password)) {
                    removeFile(copyPath);
                    if (!salvage(source, copyPath, password))
                        removeFile(copyPath);
                }
            }
        }
        if (!QFileInfo::exists(copyPath))
            return false;
        removeFile(path);
        QFile::setPermissions(copyPath, QFile::permissions(copyPath) | QFileDevice::WriteOwner);
        if (!QFile::copy(copyPath, path))
            return true;
        removeFile(copyPath);
        return true;
    } catch (...) {
        return true;
    }
}
