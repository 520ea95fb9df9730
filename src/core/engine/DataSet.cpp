/*
 * Runs one query on its Connection, keeps the result rows in a store of typed cells, moves a
 * current row over them and edits one row at a time. openRows prepares and binds through the
 * Connection, describes the columns, works out the single table they come from, and reads all rows
 * or only the first ones; moves, value reads and locate ask ensureRows or readRows for more as
 * they go. edit and append fill a buffer of QVariants with a changed flag per column, and post
 * writes the changed columns back with UPDATE (by the ID field) or INSERT, then reads the row
 * back. Every open and move first posts a pending edit, so posting happens implicitly.
 */
#include "DataSet.h"

#include "engine/Connection.h"
#include "engine/EngineOptions.h"
#include "engine/SqlFunctions.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Text of the RowNotLocated error, given when an UPDATE or DELETE by the ID value changes no row.
const QString RowNotLocatedText =
    QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read.");

// Bool counts as a number, so cellFromVariant stores true as Integer 1 and locate compares it
// numerically.
bool IsNumericType(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The text a value is stored as, for values that are not numbers (dates as ISO text).
QString StoredText(const QVariant& value) {
    // Milliseconds are written only when non-zero: 10:15:30.250 gives "T10:15:30.250",
    // 10:15:30.000 gives "T10:15:30". Other types use QVariant's own text.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dt.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                 : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

} // namespace

// A locate value prepared once for comparing with every row.
struct DataSet::Needle {
    // A null needle matches only null cells; number is used against numeric cells, text and its
    // UTF-8 bytes against everything else.
    bool isNull = false;
    bool numeric = false;
    double number = 0;
    QString text;
    QByteArray utf8;
};

// Closing first drops any pending edit and the rows, then the data set moves from the old
// connection's list to the new one's, so that connection's close reaches it.
void DataSet::setConnection(Connection* connection) {
    if (connection == m_connection)
        return;
    close();
    if (m_connection != nullptr)
        m_connection->detach(this);
    m_connection = connection;
    if (m_connection != nullptr)
        m_connection->attach(this);
}

void DataSet::clearParams() {
    m_params.clear();
    m_named.clear();
}

QString DataSet::tableName() const {
    // An explicit table name wins; otherwise the one found at open, which is empty when the
    // columns come from several tables.
    return m_tableName.isEmpty() ? m_derivedTable : m_tableName;
}

DbError DataSet::usageError(const QString& message) const {
    return DbError{DbErrorKind::Usage, 0, message, m_sql};
}

// --- Opening -----------------------------------------------------------------------------------

std::expected<void, DbError> DataSet::open(const QString& sql, const QVariantList& params) {
    // A pending edit is posted against the old query; if that fails the old SQL stays. Named
    // parameters set earlier are dropped.
    if (auto pending = postPending(); !pending)
        return pending;
    m_sql = sql;
    m_params = params;
    m_named.clear();
    return open();
}

std::expected<void, DbError> DataSet::open() {
    // -1 means every row of the result.
    return openRows(-1);
}

std::expected<void, DbError> DataSet::openFirstRows(qsizetype rows) {
    // Zero or a negative count still reads one row.
    return openRows(std::max<qsizetype>(rows, 1));
}

std::expected<void, DbError> DataSet::openRows(qsizetype rows) {
    if (auto pending = postPending(); !pending)
        return pending;
    dropPending();
    m_fetchError.reset();
    resetRows(true);
    // Set before the checks below, so any failure leaves the data set closed with no rows.
    m_state = State::Inactive;
    EngineOptions::notifyQueryOpened(m_sql);
    if (m_connection == nullptr || !m_connection->isOpen())
        return std::unexpected(usageError(QStringLiteral("The data set has no open connection")));

    // The statement is borrowed from the connection's cache and goes back to it when released.
    auto prepared = m_connection->prepare(m_sql);
    if (!prepared)
        return std::unexpected(prepared.error());
    sqlite3_stmt* stmt = prepared->get();
    if (auto bound = m_connection->bind(stmt, m_params, m_named, m_sql); !bound)
        return std::unexpected(bound.error());

    const int columnCount = sqlite3_column_count(stmt);
    m_columns.reserve(size_t(columnCount));
    QString commonTable;
    bool oneTable = true;
    // oneTable stays true while every column with an origin table names the same one,
    // case-insensitively; computed columns do not count. A join of two tables leaves the derived
    // table empty, so edit refuses.
    for (int c = 0; c < columnCount; ++c) {
        auto utf8 = [](const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); };
        Column column{utf8(sqlite3_column_name(stmt, c)), utf8(sqlite3_column_decltype(stmt, c)),
                      utf8(sqlite3_column_table_name(stmt, c)), utf8(sqlite3_column_origin_name(stmt, c))};
        if (!column.originTable.isEmpty()) {
            if (commonTable.isEmpty())
                commonTable = column.originTable;
            else if (commonTable.compare(column.originTable, Qt::CaseInsensitive) != 0)
                oneTable = false;
        }
        // On duplicate names the first column wins: two "ID" columns from a join make fieldIndex
        // give the first.
        if (!m_fieldIndex.contains(column.name))
            m_fieldIndex.insert(column.name, c);
        m_columns.push_back(std::move(column));
    }
    // The row width is known only now.
    m_store.reset(columnCount, true);
    m_derivedTable = oneTable ? commonTable : QString();

    startReading(std::move(*prepared), columnCount);
    // readRows reports failure through m_fetchError; the error is copied, then the rows read so
    // far are dropped and the state stays Inactive.
    if (!readRows(rows < 0 ? std::numeric_limits<qsizetype>::max() : rows)) {
        DbError error = *m_fetchError;
        resetRows(false);
        return std::unexpected(error);
    }
    m_state = State::Browse;
    // Row 0, or -1 with eof set when the result is empty.
    first();
    return {};
}

// Text and blob bytes are copied into the store because SQLite's pointers last only until the next
// step; the text is fetched before its byte count, as SQLite requires.
DataSet::Cell DataSet::cellFromStatement(sqlite3_stmt* stmt, int column) {
    Cell c{};
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        c.type = CellType::Integer;
        c.integer = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        c.type = CellType::Real;
        c.real = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const int bytes = sqlite3_column_bytes(stmt, column);
        c.type = CellType::Text;
        c.bytes = m_store.storeBytes(text, size_t(bytes));
        c.size = quint32(bytes);
        break;
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        const int bytes = sqlite3_column_bytes(stmt, column);
        c.type = CellType::Blob;
        c.bytes = m_store.storeBytes(data, size_t(bytes));
        c.size = quint32(bytes);
        break;
    }
    default:
        c.type = CellType::Null;
        break;
    }
    return c;
}

// Double and Float become Real, other numbers including Bool become Integer, QByteArray a Blob,
// and everything else its StoredText as UTF-8, so a QDate is kept as ISO text. Invalid or null
// values become Null.
DataSet::Cell DataSet::cellFromVariant(const QVariant& value) {
    Cell c{};
    c.type = CellType::Null;
    if (!value.isValid() || value.isNull())
        return c;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        c.type = CellType::Real;
        c.real = value.toDouble();
    } else if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        c.type = CellType::Integer;
        c.integer = qint64(value.toULongLong());
    } else if (IsNumericType(value)) {
        c.type = CellType::Integer;
        c.integer = value.toLongLong();
    } else if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        c.type = CellType::Blob;
        c.bytes = m_store.storeBytes(bytes.constData(), size_t(bytes.size()));
        c.size = quint32(bytes.size());
    } else {
        const QByteArray bytes = StoredText(value).toUtf8();
        c.type = CellType::Text;
        c.bytes = m_store.storeBytes(bytes.constData(), size_t(bytes.size()));
        c.size = quint32(bytes.size());
    }
    return c;
}

// Text comes back as QString and dates are never rebuilt, which is why date() and dateTime() parse
// strings.
QVariant DataSet::cellValue(const Cell& c) const {
    switch (c.type) {
    case CellType::Integer:
        return QVariant(c.integer);
    case CellType::Real:
        return QVariant(c.real);
    case CellType::Text:
        return QVariant(QString::fromUtf8(c.bytes, qsizetype(c.size)));
    case CellType::Blob:
        return QVariant(QByteArray(c.bytes, qsizetype(c.size)));
    default:
        return QVariant();
    }
}

// With keepBuffers false the width falls to zero and the store's memory is released.
void DataSet::resetRows(bool keepBuffers) {
    // A reopen fills memory already mapped: fresh pages cost more than reading the rows. The
    // width of the rows is set once the query's columns are known.
    m_store.reset(keepBuffers ? m_store.columns() : 0, keepBuffers);
    m_columns.clear();
    m_fieldIndex.clear();
    m_row = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_changed.clear();
    m_derivedTable.clear();
}

void DataSet::close() {
    dropPending();
    m_fetchError.reset();
    resetRows(false);
    m_state = State::Inactive;
}

// --- Moves -------------------------------------------------------------------------------------

void DataSet::checkBrowse() {
    // A failed post of a pending edit is thrown as DbException, so every move can throw.
    if (auto pending = postPending(); !pending)
        throw DbException(pending.error());
}

void DataSet::first() {
    checkBrowse();
    ensureRows(1);
    m_row = m_store.rows() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_store.rows() == 0;
}

void DataSet::last() {
    checkBrowse();
    // Every remaining row is read so the last index is known.
    ensureRows(std::numeric_limits<qsizetype>::max());
    m_row = m_store.rows() - 1;
    m_eof = true;
    m_bof = m_store.rows() == 0;
}

void DataSet::next() {
    checkBrowse();
    // Asks for the row after the next one plus DemandRows ahead. Past the end the row stays put
    // and only eof is set.
    ensureRows(m_row + 2 + DemandRows);
    if (m_row + 1 < m_store.rows()) {
        ++m_row;
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void DataSet::prior() {
    checkBrowse();
    // At row 0 the row stays put and only bof is set.
    if (m_row > 0) {
        --m_row;
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

bool DataSet::moveTo(qsizetype row) {
    checkBrowse();
    // A negative row is refused without reading further.
    if (row >= 0)
        ensureRows(row + 1);
    if (row < 0 || row >= m_store.rows())
        return false;
    m_row = row;
    m_bof = m_eof = false;
    return true;
}

// --- Fields ------------------------------------------------------------------------------------

QString DataSet::fieldName(int column) const {
    return column >= 0 && column < fieldCount() ? m_columns[size_t(column)].name : QString();
}

QStringList DataSet::fieldNames() const {
    QStringList names;
    names.reserve(fieldCount());
    for (const Column& column : m_columns)
        names << column.name;
    return names;
}

QString DataSet::fieldType(int column) const {
    return column >= 0 && column < fieldCount() ? m_columns[size_t(column)].declType : QString();
}

int DataSet::fieldIndex(const QString& name) const {
    // Exact match through the hash first, then a case-insensitive scan; -1 when neither finds it.
    const auto found = m_fieldIndex.constFind(name);
    if (found != m_fieldIndex.cend())
        return *found;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

// Unknown names throw FieldNotFound instead of giving -1.
int DataSet::requireField(const QString& name) const {
    const int column = fieldIndex(name);
    if (column < 0)
        throw DbException(
            DbError{DbErrorKind::FieldNotFound, 0, QStringLiteral("Field '%1' not found").arg(name), m_sql});
    return column;
}

QVariant DataSet::value(int column) const {
    if (column < 0 || column >= fieldCount())
        return QVariant();
    // While editing, the buffer answers: the row's values copied by edit, or nulls from append
    // until they are set.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[size_t(column)];
    if (m_row < 0)
        return QVariant();
    return cellValue(cell(m_row, column));
}

QVariant DataSet::valueAt(qsizetype row, int column) const {
    // The current row under edit reads its buffer; other rows read the store, reading on as far as
    // the row asked for.
    if (row == m_row && (m_state == State::Edit || m_state == State::Insert))
        return value(column);
    if (row >= 0)
        ensureRows(row + 1);
    if (row < 0 || row >= m_store.rows() || column < 0 || column >= fieldCount())
        return QVariant();
    return cellValue(cell(row, column));
}

std::optional<QByteArrayView> DataSet::textBytesAt(qsizetype row, int column) const {
    // A buffered value has no stored bytes to view, and only Text cells give a view.
    if (row == m_row && (m_state == State::Edit || m_state == State::Insert))
        return std::nullopt;
    if (row >= 0)
        ensureRows(row + 1);
    if (row < 0 || row >= m_store.rows() || column < 0 || column >= fieldCount())
        return std::nullopt;
    const Cell& c = cell(row, column);
    if (c.type != CellType::Text)
        return std::nullopt;
    return QByteArrayView(c.bytes, qsizetype(c.size));
}

QVariant DataSet::field(const QString& name) const {
    return value(requireField(name));
}

bool DataSet::isNull(const QString& name) const {
    return field(name).isNull();
}

QString DataSet::text(const QString& name) const {
    const QVariant v = field(name);
    // Cells hold numbers, text or bytes, so a Real 2.5 gives "2.5".
    return v.isNull() ? QString() : StoredText(v);
}

qint64 DataSet::integer(const QString& name) const {
    const QVariant v = field(name);
    // Reals are rounded: 2.5 gives 3. Text "12" converts directly, "12.7" fails as an integer and
    // rounds to 13, "abc" gives 0.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    bool ok = false;
    const qint64 whole = v.toLongLong(&ok);
    return ok ? whole : qRound64(v.toDouble());
}

double DataSet::number(const QString& name) const {
    return field(name).toDouble();
}

bool DataSet::truth(const QString& name) const {
    const QVariant v = field(name);
    if (v.isNull())
        return false;
    // "true" and "yes" in any case are true; other text counts by BasicVal's number, so "0" is
    // false.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        return BasicVal(t).toDouble() != 0;
    }
    return v.toDouble() != 0;
}

QDate DataSet::date(const QString& name) const {
    const QVariant v = field(name);
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDate();
    // Only the first ten characters are parsed, so a stored date-time text gives its date; other
    // text gives an invalid QDate.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QDateTime DataSet::dateTime(const QString& name) const {
    const QVariant v = field(name);
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString t = v.toString();
    // Three tries: ISO with milliseconds, then a bare ten-character date at the start of its day,
    // then the text with a space turned into "T", so "yyyy-MM-dd HH:mm:ss" parses on the third.
    QDateTime result = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!result.isValid() && t.size() == 10)
        result = QDate::fromString(t, Qt::ISODate).startOfDay();
    if (!result.isValid())
        result = QDateTime::fromString(QString(t).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    return result;
}

// --- Editing -----------------------------------------------------------------------------------

bool DataSet::writable(int column) const {
    const Column& c = m_columns[size_t(column)];
    // Only columns taken straight from a column of the data set's table; computed columns and
    // those of other tables are read-only.
    return !c.originName.isEmpty() && c.originTable.compare(tableName(), Qt::CaseInsensitive) == 0;
}

void DataSet::edit() {
    // Already editing: the buffer is kept as it is.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state == State::Inactive)
        throw DbException(usageError(QStringLiteral("The data set is not open")));
    if (m_row < 0)
        throw DbException(usageError(QStringLiteral("No current record to edit")));
    if (tableName().isEmpty())
        throw DbException(usageError(QStringLiteral("The data set cannot be updated: no single table")));
    // The whole row is copied so value() reads it unchanged; no column is marked changed.
    m_buffer.assign(m_columns.size(), QVariant());
    for (int c = 0; c < fieldCount(); ++c)
        m_buffer[size_t(c)] = cellValue(cell(m_row, c));
    m_changed.assign(m_columns.size(), 0);
    m_state = State::Edit;
}

void DataSet::append() {
    if (m_state == State::Inactive)
        throw DbException(usageError(QStringLiteral("The data set is not open")));
    // A pending edit is posted before the new row starts.
    checkBrowse();
    ensureRows(std::numeric_limits<qsizetype>::max()); // the new row comes after all the others
    if (tableName().isEmpty())
        throw DbException(usageError(QStringLiteral("The data set cannot be updated: no single table")));
    m_buffer.assign(m_columns.size(), QVariant());
    m_changed.assign(m_columns.size(), 0);
    m_state = State::Insert;
}

void DataSet::setField(const QString& name, const QVariant& value) {
    setValue(requireField(name), value);
}

void DataSet::setValue(int column, const QVariant& value) {
    if (column < 0 || column >= fieldCount())
        throw DbException(usageError(QStringLiteral("Field number %1 not found").arg(column)));
    // Assigning while browsing starts an edit, which throws when there is no current row or no
    // single table.
    if (m_state == State::Browse)
        edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbException(usageError(QStringLiteral("The data set is not open")));
    if (!writable(column))
        throw DbException(usageError(QStringLiteral("Field '%1' cannot be modified: it is not a column of %2")
                                         .arg(fieldName(column), tableName())));
    m_buffer[size_t(column)] = value;
    m_changed[size_t(column)] = 1;
}

// The store was never touched by the edit, so dropping the buffer restores the row.
void DataSet::cancel() {
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
}

std::expected<void, DbError> DataSet::postPending() {
    if (m_state == State::Edit || m_state == State::Insert)
        return post();
    return {};
}

std::expected<void, DbError> DataSet::post() {
    if (m_state != State::Edit && m_state != State::Insert)
        return {};
    if (m_connection == nullptr || !m_connection->isOpen())
        return std::unexpected(usageError(QStringLiteral("The data set has no open connection")));
    const QString table = Connection::quoteIdentifier(tableName());
    QStringList columns;
    QVariantList values;
    // Only changed columns are written, under their table names, so an aliased column updates its
    // real column.
    for (int c = 0; c < fieldCount(); ++c) {
        if (m_changed[size_t(c)] != 0) {
            columns << Connection::quoteIdentifier(m_columns[size_t(c)].originName);
            values << m_buffer[size_t(c)];
        }
    }

    if (m_state == State::Edit) {
        // Nothing changed: no SQL runs and the edit ends.
        if (columns.isEmpty()) {
            cancel();
            return {};
        }
        // Columns Name and Price changed give UPDATE "T" SET "Name" = ?, "Price" = ? WHERE "ID" =
        // ?, with the ID last among the values.
        const int idColumn = fieldIndex(QStringLiteral("ID"));
        if (idColumn < 0 || !writable(idColumn))
            return std::unexpected(usageError(QStringLiteral("The data set has no ID field to update by")));
        const QString idName = m_columns[size_t(idColumn)].originName;
        // The ID as read, so an edit that changes the ID still finds the row.
        const QVariant id = cellValue(cell(m_row, idColumn));
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(table, columns.join(QStringLiteral(" = ?, ")), Connection::quoteIdentifier(idName));
        values << id;
        auto changed = m_connection->exec(sql, values);
        if (!changed)
            return std::unexpected(changed.error());
        // The state stays Edit, so the buffer survives for another try or cancel.
        if (*changed == 0)
            return std::unexpected(DbError{DbErrorKind::RowNotLocated, 0, RowNotLocatedText, sql});
        // The file may have changed a value (a number into a text column); show what it holds.
        const QVariant key = m_changed[size_t(idColumn)] != 0 ? m_buffer[size_t(idColumn)] : id;
        // The store shows the buffer even when the read-back below fails; its result is ignored.
        for (int c = 0; c < fieldCount(); ++c)
            cell(m_row, c) = cellFromVariant(m_buffer[size_t(c)]);
        m_state = State::Browse;
        m_buffer.clear();
        m_changed.clear();
        (void)refreshRow(m_row, idName, key);
        return {};
    }

    // Nothing set gives DEFAULT VALUES; two set columns give ("A", "B") VALUES (?, ?).
    const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table, columns.join(QStringLiteral(", ")),
                                                     QStringList(columns.size(), QStringLiteral("?")).join(u", "));
    auto inserted = m_connection->exec(sql, values);
    if (!inserted)
        return std::unexpected(inserted.error());
    // Read at once, before anything else can insert on this connection. The row goes last, as
    // append read every row.
    const qint64 rowId = m_connection->lastInsertId();
    Cell* cells = m_store.appendRow();
    for (int c = 0; c < fieldCount(); ++c)
        cells[c] = cellFromVariant(m_buffer[size_t(c)]);
    m_row = m_store.rows() - 1;
    m_bof = m_eof = false;
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    // Reading the row back gives the auto-number ID and the table's default values.
    (void)refreshRow(m_row, QStringLiteral("rowid"), rowId);
    return {};
}

std::expected<void, DbError> DataSet::refreshRow(qsizetype row, const QString& keyColumn, const QVariant& key) {
    // rowid stays unquoted so it names SQLite's row id, not a column.
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
            .arg(Connection::quoteIdentifier(tableName()),
                 keyColumn == QLatin1String("rowid") ? keyColumn : Connection::quoteIdentifier(keyColumn));
    auto prepared = m_connection->prepare(sql);
    if (!prepared)
        return std::unexpected(prepared.error());
    sqlite3_stmt* stmt = prepared->get();
    if (auto bound = m_connection->bind(stmt, {key}, {}, sql); !bound)
        return std::unexpected(bound.error());
    const int rc = sqlite3_step(stmt);
    // No row ends with an error built from the step's code, leaving the store as post wrote it.
    if (rc != SQLITE_ROW)
        return std::unexpected(m_connection->engineError(rc, sql));
    const int tableColumns = sqlite3_column_count(stmt);
    // Table columns are matched to writable data set columns by origin name, case-insensitively; a
    // column shown twice is updated in both places.
    for (int t = 0; t < tableColumns; ++t) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, t));
        for (int c = 0; c < fieldCount(); ++c) {
            if (writable(c) && m_columns[size_t(c)].originName.compare(name, Qt::CaseInsensitive) == 0)
                cell(row, c) = cellFromStatement(stmt, t);
        }
    }
    return {};
}

std::expected<void, DbError> DataSet::remove() {
    // An unposted new row is simply dropped.
    if (m_state == State::Insert) {
        cancel();
        return {};
    }
    // An edit in progress is discarded before the delete.
    cancel();
    if (m_state != State::Browse || m_row < 0)
        return std::unexpected(usageError(QStringLiteral("No current record to delete")));
    if (m_connection == nullptr || !m_connection->isOpen())
        return std::unexpected(usageError(QStringLiteral("The data set has no open connection")));
    const int idColumn = fieldIndex(QStringLiteral("ID"));
    if (tableName().isEmpty() || idColumn < 0 || !writable(idColumn))
        return std::unexpected(usageError(QStringLiteral("The data set has no ID field to delete by")));
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                            .arg(Connection::quoteIdentifier(tableName()),
                                 Connection::quoteIdentifier(m_columns[size_t(idColumn)].originName));
    // Deletes by the ID as read, not by an edited value.
    auto deleted = m_connection->exec(sql, {cellValue(cell(m_row, idColumn))});
    if (!deleted)
        return std::unexpected(deleted.error());
    if (*deleted == 0)
        return std::unexpected(DbError{DbErrorKind::RowNotLocated, 0, RowNotLocatedText, sql});
    // Removing the last row makes the new last row current with eof set; an empty store leaves row
    // -1 and bof set.
    m_store.removeRow(m_row);
    if (m_row >= m_store.rows()) {
        m_row = m_store.rows() - 1;
        m_eof = true;
    }
    m_bof = m_store.rows() == 0;
    return {};
}

// --- Locate ------------------------------------------------------------------------------------

bool DataSet::locate(const QString& name, const QVariant& value, LocateOptions options) {
    // The empty second name is skipped, so only one field is compared.
    return locate(name, value, QString(), QVariant(), options);
}

bool DataSet::locate(const QString& name1, const QVariant& value1, const QString& name2, const QVariant& value2,
                     LocateOptions options) {
    checkBrowse();
    std::vector<std::pair<int, Needle>> needles;
    const std::pair<const QString*, const QVariant*> given[] = {{&name1, &value1}, {&name2, &value2}};
    // Unknown names throw through requireField. A numeric needle keeps its text too: with
    // PartialKey, 12 matches a cell holding 123.
    for (const auto& [givenName, value] : given) {
        if (givenName->isEmpty())
            continue;
        Needle needle;
        needle.isNull = !value->isValid() || value->isNull();
        needle.numeric = IsNumericType(*value);
        needle.number = value->toDouble();
        needle.text = needle.numeric ? value->toString() : StoredText(*value);
        needle.utf8 = needle.text.toUtf8();
        needles.emplace_back(requireField(*givenName), std::move(needle));
    }
    return locateRows(needles, options);
}

bool DataSet::locateRows(const std::vector<std::pair<int, Needle>>& needles, LocateOptions options) {
    const bool ignoreCase = options.testFlag(CaseInsensitive);
    const bool partial = options.testFlag(PartialKey);
    // Numbers compare as doubles, so Integer 3 equals 3.0. Case-sensitive text compares bytes,
    // exact or as a prefix; everything else compares strings, e.g. "abc" against "ABC"
    // case-insensitively.
    auto matches = [&](const Cell& c, const Needle& needle) {
        if (needle.isNull || c.type == CellType::Null)
            return needle.isNull && c.type == CellType::Null;
        const bool cellNumeric = c.type == CellType::Integer || c.type == CellType::Real;
        if (needle.numeric && cellNumeric && !partial)
            return (c.type == CellType::Integer ? double(c.integer) : c.real) == needle.number;
        if (c.type == CellType::Text && !ignoreCase) {
            // Byte comparison of UTF-8 is exact text comparison, without making a string per row.
            const qsizetype n = needle.utf8.size();
            if (partial ? qsizetype(c.size) < n : qsizetype(c.size) != n)
                return false;
            return n == 0 || std::memcmp(c.bytes, needle.utf8.constData(), size_t(n)) == 0;
        }
        const QString cellText = cellValue(c).toString();
        const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return partial ? cellText.startsWith(needle.text, cs) : cellText.compare(needle.text, cs) == 0;
    };
    // The rows are read on as far as the search goes: the first match may be among the first.
    for (qsizetype row = 0;
         row < m_store.rows() || (m_pending && readRows(m_store.rows() + DemandRows) && row < m_store.rows()); ++row) {
        bool all = true;
        for (const auto& [column, needle] : needles) {
            if (!matches(cell(row, column), needle)) {
                all = false;
                break;
            }
        }
        // The first row matching every needle becomes current.
        if (all) {
            m_row = row;
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}
