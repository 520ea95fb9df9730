/*
 * Looks up each needed name in the file's own schema without regard to case, and sorts it into a
 * table, a view or a virtual table. For a real table it compares the needed columns with the
 * file's columns. SchemaProblem answers with the first problem it meets, in the order of the
 * needs.
 */
#include "engine/SchemaCheck.h"

#include <sqlcipher/sqlite3.h>

namespace {

enum class TableKind { Missing, Table, View, Virtual, Other };

struct Found {
    TableKind kind = TableKind::Missing;
    QString name; // as the file spells it
};

Found FindTable(const Connection& connection, const QString& table) {
    Found found;
    sqlite3* db = connection.handle();
    // With no open handle, a failed prepare or no matching row, the kind stays Missing.
    if (db == nullptr)
        return found;
    sqlite3_stmt* stmt = nullptr;
    // Only the file's own schema: a name may not stand for one of the engine's tables.
    const char* sql = "SELECT type, name, sql FROM main.sqlite_master WHERE name = ?1 COLLATE NOCASE "
                      "AND type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
    // NOCASE compares ASCII letters without case, and the type filter leaves out indexes and
    // triggers. The escaped underscore makes the LIKE match only a literal sqlite_ prefix.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [stmt](int column) {
                const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
                return raw != nullptr ? QString::fromUtf8(raw) : QString();
            };
            // A virtual table is listed with type table; only its stored CREATE VIRTUAL text sets
            // it apart.
            const QString type = text(0);
            found.name = text(1);
            if (type == QLatin1String("view"))
                found.kind = TableKind::View;
            else if (text(2).trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
                found.kind = TableKind::Virtual;
            else
                found.kind = TableKind::Table;
        }
    }
    sqlite3_finalize(stmt);
    return found;
}

} // namespace

bool IsRealTable(const Connection& connection, const QString& table) {
    return FindTable(connection, table).kind == TableKind::Table;
}

QString SchemaProblem(const Connection& connection, const QList<TableNeed>& needs) {
    // An optional table that is absent is skipped, but one that is present must pass every check.
    // Columns are looked up by the name as the file spells it.
    for (const TableNeed& need : needs) {
        const Found found = FindTable(connection, need.table);
        switch (found.kind) {
        case TableKind::Missing:
        case TableKind::Other:
            if (need.optional)
                continue;
            return QStringLiteral("it has no %1 table").arg(need.table);
        case TableKind::View:
            return QStringLiteral("its %1 is a view, not a table").arg(found.name);
        case TableKind::Virtual:
            return QStringLiteral("its %1 is a virtual table, not a table").arg(found.name);
        case TableKind::Table:
            break;
        }
        const QStringList columns = connection.columnNames(found.name);
        QStringList missing;
        for (const QString& column : need.columns) {
            if (!columns.contains(column, Qt::CaseInsensitive))
                missing << column;
        }
        // Example: a Parts table without Price and Qty gives "its Parts table has no Price, Qty
        // columns".
        if (missing.size() == 1)
            return QStringLiteral("its %1 table has no %2 column").arg(found.name, missing.first());
        if (!missing.isEmpty())
            return QStringLiteral("its %1 table has no %2 columns").arg(found.name, missing.join(QStringLiteral(", ")));
    }
    return {};
}
