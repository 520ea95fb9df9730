#pragma once

// The bare floor of the benchmarks that write books: rows read once from a finished book, and
// inserted into a copy of the template through the sqlite3 API with one prepared statement in one
// transaction.

#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/KeyDerivation.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The columns of every Parts row of a book, in ID order.
inline std::vector<QVariantList> BookRows(const QString& path, const QString& password, const char* columns) {
    std::vector<QVariantList> rows;
    Connection book;
    DataSet parts(&book);
    if (!book.open(path, password) ||
        !parts.open(QStringLiteral("SELECT %1 FROM Parts ORDER BY ID").arg(QLatin1String(columns))))
        return rows;
    for (parts.first(); !parts.eof(); parts.next()) {
        QVariantList row;
        for (int c = 0; c < parts.fieldCount(); ++c)
            row << parts.value(c);
        rows.push_back(row);
    }
    return rows;
}

// The same rows as text lines, to check that both sides wrote the same.
inline QStringList BookLines(const QString& path, const QString& password, const char* columns) {
    QStringList lines;
    for (const QVariantList& row : BookRows(path, password, columns)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The floor for one book: the template copied and the rows inserted through the bare API.
inline bool BareInsert(const QString& templatePath, const QString& path, const QString& password,
                       const std::vector<QVariantList>& rows, const char* columns) {
    QFile::remove(path);
    if (rows.empty() || !QFile::copy(templatePath, path))
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const KeyDerivation::Secret key = KeyDerivation::rawKeyText(password.toUtf8(), KeyDerivation::saltOfFile(path));
    sqlite3_key(db, key.data(), int(key.size()));
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const QByteArray sql = QStringLiteral("INSERT INTO Parts (%1) VALUES (?%2)")
                               .arg(QLatin1String(columns), QStringLiteral(", ?").repeated(rows.front().size() - 1))
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    for (const QVariantList& row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            if (v.isNull()) {
                sqlite3_bind_null(stmt, c + 1);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(stmt, c + 1, v.toDouble());
            } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                sqlite3_bind_int64(stmt, c + 1, v.toLongLong());
            } else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(stmt, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    const bool committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return committed;
}
