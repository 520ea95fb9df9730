#pragma once

#include "engine/DbError.h"

#include <QString>
#include <QStringEncoder>

#include <expected>
#include <string>
#include <vector>

class Connection;
struct sqlite3_stmt;

// Writes many rows into one table, as a bulk load does: the values of each row are given one by
// one in column order, texts and numbers as they are (no QVariant per value, no copy of a text
// but its UTF-8 bytes in buffers that are reused), and several rows go in with each run of the
// statement. The rows get their keys in the order they were given. Use it inside a transaction.
class RowInserter {
public:
    // Rows of `columns` values for "INSERT INTO table (columns)" (the text up to VALUES).
    RowInserter(Connection& connection, const QString& insertInto, int columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // The next value of the row; a null QString is written as NULL.
    void text(const QString& value);
    void real(double value);
    void integer(qint64 value);

    // Ends the row (every column given); the rows are written when enough have gathered.
    std::expected<void, DbError> endRow();
    // Writes the rows still gathered. Rows not finished this way are not written.
    std::expected<void, DbError> finish();

    // Rows per run of the statement at most; fewer for rows of so many columns that their
    // values would pass the engine's limit of parameters.
    static constexpr int RowsPerStatement = 32;
    int rowsPerRun() const { return m_rowsPerRun; }

private:
    struct Value {
        enum class Kind { Null, Text, Real, Integer } kind = Kind::Null;
        double real = 0;
        qint64 integer = 0;
        std::string utf8; // reused from row to row
    };

    Value& next();
    std::expected<void, DbError> write(int rows);
    std::expected<sqlite3_stmt*, DbError> statement(int rows);
    DbError error(int code) const;

    Connection& m_connection;
    QString m_insertInto;
    int m_columns;
    int m_rowsPerRun;
    std::vector<Value> m_values; // m_rowsPerRun rows
    int m_given = 0;             // values given since the last write
    sqlite3_stmt* m_full = nullptr;
    sqlite3_stmt* m_rest = nullptr; // for the rows of the last, shorter run
    int m_restRows = 0;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};
