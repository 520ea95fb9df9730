#include "files/JetReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTime>
#include <QtEndian>

#include <sqlcipher/sqlite3.h>

// glib first: the mdbtools header relies on its types.
#include <glib.h>

#include <mdbtools.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// mdbtools cuts every text it converts at the bind size. Short texts (255 characters, at most one page) are
// converted by mdbtools; memos and OLE values are read here in page-sized chunks, whole, whatever their length.
constexpr size_t kBindSize = size_t{64} << 10;
constexpr size_t kChunkBytes = 2 * MDB_PGSIZE;
constexpr qint64 kMaxBlobBytes = qint64{256} << 20;

struct MdbCloser {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct TableDefFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
struct GFreer {
    void operator()(char* text) const { g_free(text); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefFreer>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// How a column's value is taken out of mdbtools.
enum class Source { Text, Memo, Bool, Byte, Int16, Int32, Float, Double, Money, Numeric, Date, Binary, Ole };

struct ColumnPlan {
    MdbColumn* column = nullptr;
    QString name;
    Source source = Source::Text;
    std::unique_ptr<char[]> bound; // kBindSize bytes, for the columns mdbtools converts for us
};

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Names come from the file; they reach SQL only as quoted identifiers.
QString QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString FixedName(const char* name, size_t capacity) {
    return QString::fromUtf8(name, static_cast<qsizetype>(strnlen(name, capacity)));
}

Source SourceOf(int columnType) {
    switch (columnType) {
    case MDB_BOOL:
        return Source::Bool;
    case MDB_BYTE:
        return Source::Byte;
    case MDB_INT:
        return Source::Int16;
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return Source::Int32;
    case MDB_FLOAT:
        return Source::Float;
    case MDB_DOUBLE:
        return Source::Double;
    case MDB_MONEY:
        return Source::Money;
    case MDB_NUMERIC:
        return Source::Numeric;
    case MDB_DATETIME:
        return Source::Date;
    case MDB_BINARY:
        return Source::Binary;
    case MDB_OLE:
        return Source::Ole;
    case MDB_MEMO:
        return Source::Memo;
    default: // text, memo, replication id and anything newer: mdbtools' own text
        return Source::Text;
    }
}

const char* AffinityOf(Source source) {
    switch (source) {
    case Source::Bool:
    case Source::Byte:
    case Source::Int16:
    case Source::Int32:
        return "INTEGER";
    case Source::Float:
    case Source::Double:
    case Source::Money:
    case Source::Numeric:
        return "REAL";
    case Source::Binary:
    case Source::Ole:
        return "BLOB";
    case Source::Date:
    case Source::Text:
    case Source::Memo:
        return "TEXT";
    }
    return "TEXT";
}

bool NeedsBinding(Source source) {
    return source == Source::Text || source == Source::Bool;
}

// The raw bytes of a fixed-size value in the current row, or null for a NULL or a value that lies outside
// the page (a damaged row).
const unsigned char* RawValue(const MdbHandle* mdb, const MdbColumn* column, int needed, bool* damaged) {
    if (column->cur_value_len <= 0)
        return nullptr;
    const long start = column->cur_value_start;
    if (column->cur_value_len < needed || start < 0 || start + needed > mdb->fmt->pg_size ||
        start + needed > MDB_PGSIZE) {
        *damaged = true;
        return nullptr;
    }
    return mdb->pg_buf + start;
}

template <typename T> T ReadLittle(const unsigned char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return qFromLittleEndian(value);
}

double ReadDouble(const unsigned char* bytes) {
    const quint64 bits = ReadLittle<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A single is widened through its shortest decimal form, so 444.555f becomes 444.555, not 444.55499267578125.
double WidenSingle(const unsigned char* bytes) {
    const quint32 bits = ReadLittle<quint32>(bytes);
    float single;
    std::memcpy(&single, &bits, sizeof single);
    if (!std::isfinite(single))
        return static_cast<double>(single);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, single);
    double wide = static_cast<double>(single);
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, wide);
    return wide;
}

bool Exec(sqlite3* db, const char* sql, QString* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

class JetLoader {
public:
    JetLoader(QString path, MdbHandle* mdb, sqlite3* target, qint64 pageCount)
        : m_path(std::move(path))
        , m_mdb(mdb)
        , m_db(target)
        , m_pageCount(pageCount)
        , m_blobLimit(std::min(pageCount * mdb->fmt->pg_size, kMaxBlobBytes))
        , m_rowLimit(static_cast<quint64>(pageCount * mdb->fmt->pg_size / 4))
        , m_chunk(new char[kChunkBytes]) {}

    std::expected<void, QString> run(JetLoadSummary& summary);
    // The names of the user tables, in the order of the file's catalog.
    std::expected<QStringList, QString> tableNames();

private:
    using Catalog = std::vector<std::unique_ptr<MdbCatalogEntry>>;
    std::expected<Catalog, QString> readCatalog();
    std::optional<QByteArray> readLongValue(MdbColumn* column, bool* valueDamaged);
    std::expected<void, QString> checkPagesWithinFile(MdbTableDef* table, const QString& what) const;
    std::expected<void, QString> checkDefinitionWithinFile(quint32 firstPage, const QString& what) const;
    bool pageWithinFile(quint32 page) const { return page < static_cast<quint64>(m_pageCount); }
    // Jet keeps a row count in each table definition: fewer readable rows means lost pages. More rows than
    // counted happen after an unclean shutdown (the count may even be 0), so only an absurd number is refused,
    // which also ends a damaged page chain that loops.
    bool rowCountPlausible(quint64 rows, quint64 declared) const { return rows <= std::max(declared, m_rowLimit); }
    std::expected<void, QString> loadTable(MdbCatalogEntry* entry, JetLoadSummary& summary);
    bool bindValue(sqlite3_stmt* insert, int index, ColumnPlan& plan, bool* damaged, bool* cut);
    QString damaged(const QString& what) const {
        return QStringLiteral("The Jet database \"%1\" is damaged: %2.").arg(Shown(m_path), what);
    }
    QString cutShort(const QString& what) const {
        return damaged(QStringLiteral("it was cut short, %1 lies beyond its end").arg(what));
    }

    QString m_path;
    MdbHandle* m_mdb;
    sqlite3* m_db;
    qint64 m_pageCount; // whole pages; a shorter tail is not part of the database
    qint64 m_blobLimit;
    quint64 m_rowLimit; // no row takes less than 4 bytes of the file
    std::unique_ptr<char[]> m_chunk;
    // Set when a long value shows that the file itself is damaged (a chain that loops or leaves the file):
    // the load stops with it rather than leaving the value empty.
    QString m_fatal;
    QString m_currentTable;
};

bool IsUserTable(MdbCatalogEntry* entry) {
    return !mdb_is_system_table(entry) && !FixedName(entry->object_name, sizeof entry->object_name)
                                               .startsWith(QLatin1String("MSys"), Qt::CaseInsensitive);
}

std::expected<void, QString> JetLoader::run(JetLoadSummary& summary) {
    auto catalog = readCatalog();
    if (!catalog)
        return std::unexpected(catalog.error());
    for (const auto& entry : *catalog) {
        if (!IsUserTable(entry.get()))
            continue;
        if (auto loaded = loadTable(entry.get(), summary); !loaded)
            return loaded;
    }
    return {};
}

std::expected<QStringList, QString> JetLoader::tableNames() {
    auto catalog = readCatalog();
    if (!catalog)
        return std::unexpected(catalog.error());
    QStringList names;
    for (const auto& entry : *catalog) {
        if (IsUserTable(entry.get()))
            names << FixedName(entry->object_name, sizeof entry->object_name);
    }
    return names;
}

// The table of tables (MSysObjects, page 2), read here rather than by mdb_read_catalog: that one also parses
// every object's property blob, and a damaged blob sends it into an endless loop.
std::expected<JetLoader::Catalog, QString> JetLoader::readCatalog() {
    const QString unreadable = damaged(QStringLiteral("its list of tables cannot be read"));
    MdbCatalogEntry objects{};
    objects.mdb = m_mdb;
    objects.object_type = MDB_TABLE;
    objects.table_pg = 2;
    qstrncpy(objects.object_name, "MSysObjects", sizeof objects.object_name);
    if (auto within = checkDefinitionWithinFile(2, QStringLiteral("the definition of its list of tables")); !within)
        return std::unexpected(within.error());
    TableDefPtr table(mdb_read_table(&objects));
    if (!table || !mdb_read_columns(table.get()) || !table->columns)
        return std::unexpected(unreadable);
    if (auto within = checkPagesWithinFile(table.get(), QStringLiteral("part of its list of tables")); !within)
        return std::unexpected(within.error());

    MdbColumn* id = nullptr;
    MdbColumn* type = nullptr;
    MdbColumn* flags = nullptr;
    std::unique_ptr<char[]> name(new char[kBindSize]);
    name[0] = '\0';
    bool hasName = false;
    for (guint i = 0; i < table->columns->len; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        const QString columnName = FixedName(column->name, sizeof column->name);
        if (columnName.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
            id = column;
        else if (columnName.compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0)
            type = column;
        else if (columnName.compare(QLatin1String("Flags"), Qt::CaseInsensitive) == 0)
            flags = column;
        else if (columnName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && column->col_type == MDB_TEXT)
            hasName = mdb_bind_column(table.get(), static_cast<int>(i) + 1, name.get(), nullptr) > 0;
    }
    if (!id || !type || !flags || !hasName)
        return std::unexpected(unreadable);

    Catalog catalog;
    quint64 rows = 0;
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        if (!rowCountPlausible(++rows, table->num_rows))
            return std::unexpected(unreadable);
        bool bad = false;
        const unsigned char* rawType = RawValue(m_mdb, type, 2, &bad);
        const unsigned char* rawId = RawValue(m_mdb, id, 4, &bad);
        const unsigned char* rawFlags = RawValue(m_mdb, flags, 4, &bad);
        if (!rawType || !rawId || name[0] == '\0')
            continue;
        const int objectType = ReadLittle<qint16>(rawType) & 0x7F;
        if (objectType != MDB_TABLE)
            continue;
        auto entry = std::make_unique<MdbCatalogEntry>();
        entry->mdb = m_mdb;
        qstrncpy(entry->object_name, name.get(), sizeof entry->object_name);
        entry->object_type = objectType;
        entry->table_pg = static_cast<unsigned long>(ReadLittle<quint32>(rawId) & 0x00FFFFFF);
        entry->flags = rawFlags ? ReadLittle<qint32>(rawFlags) : 0;
        catalog.push_back(std::move(entry));
    }
    if (rows < table->num_rows)
        return std::unexpected(damaged(QStringLiteral("its list of tables is incomplete")));
    return catalog;
}

// Every page a table's usage map names lies within the file; a page beyond its end means the file was cut short
// (mdbtools would end the table there without a word). The pages come in ascending order, so the walk ends at
// the first one beyond the end, after at most as many steps as the file has pages.
std::expected<void, QString> JetLoader::checkPagesWithinFile(MdbTableDef* table, const QString& what) const {
    if (!table->usage_map || table->map_sz < 1)
        return {};
    const bool mapOfMapPages = table->usage_map[0] == 1;
    gint32 page = 0;
    for (;;) {
        page = mdb_map_find_next(m_mdb, table->usage_map, static_cast<unsigned int>(table->map_sz),
                                 static_cast<guint32>(page));
        if (page == 0)
            return {};
        if (page < 0) // a map page that cannot be read whole, or a kind of map that mdbtools reads page by page
            return mapOfMapPages ? std::unexpected(cutShort(what)) : std::expected<void, QString>{};
        if (!pageWithinFile(static_cast<quint32>(page)))
            return std::unexpected(cutShort(what));
    }
}

// A table definition may go on over further pages, each naming the next in bytes 4 to 7. mdbtools reads on into
// whatever a missing page leaves in its buffer, so a definition cut off by the end of the file is found here.
std::expected<void, QString> JetLoader::checkDefinitionWithinFile(quint32 firstPage, const QString& what) const {
    QSet<quint32> visited;
    for (quint32 page = firstPage; page != 0;) {
        if (!pageWithinFile(page))
            return std::unexpected(cutShort(what));
        if (visited.contains(page))
            return std::unexpected(damaged(QStringLiteral("the pages of %1 form a loop").arg(what)));
        visited.insert(page);
        if (mdb_read_alt_pg(m_mdb, page) != m_mdb->fmt->pg_size)
            return std::unexpected(cutShort(what));
        page = ReadLittle<quint32>(m_mdb->alt_pg_buf + 4);
    }
    return {};
}

// A memo or OLE value: a 12-byte reference in the row (the length and kind, the first page and row of the data),
// the data inline, in one row of another page, or in a chain of rows each naming the next. Read chunk by chunk.
// A chain that comes back to a row it has passed, runs past the length its reference states, or names a page
// beyond the end of the file is damage of the file, found at once rather than at a size limit.
std::optional<QByteArray> JetLoader::readLongValue(MdbColumn* column, bool* valueDamaged) {
    const unsigned char* header = RawValue(m_mdb, column, MDB_MEMO_OVERHEAD, valueDamaged);
    if (!header)
        return std::nullopt;
    char reference[MDB_MEMO_OVERHEAD];
    std::memcpy(reference, header, MDB_MEMO_OVERHEAD);
    const quint32 lengthAndKind = ReadLittle<quint32>(header);
    const bool chained = (lengthAndKind & 0xFF000000) == 0; // neither inline (0x80) nor on one page (0x40)
    const bool onePage = (lengthAndKind & 0xC0000000) == 0x40000000;
    const qint64 statedLength = lengthAndKind & 0x3FFFFFFF;
    const quint32 firstRow = ReadLittle<quint32>(header + 4);
    const QString where = QStringLiteral("a memo or OLE value of the table \"%1\"").arg(m_currentTable);
    if ((chained || onePage) && !pageWithinFile(firstRow >> 8)) {
        m_fatal = cutShort(QStringLiteral("the data of %1").arg(where));
        return std::nullopt;
    }
    // The column stays unbound while rows are fetched (mdbtools would convert a memo itself, without such a
    // limit); the chunk buffer is lent to it only for these reads.
    column->bind_ptr = m_chunk.get();
    QByteArray data;
    bool whole = true;
    QSet<quint32> visited{firstRow};
    size_t length = mdb_ole_read(m_mdb, column, reference, kChunkBytes);
    while (length > 0) {
        if (length > kChunkBytes || data.size() + static_cast<qint64>(length) > m_blobLimit) {
            whole = false;
            break;
        }
        data.append(m_chunk.get(), static_cast<qsizetype>(length));
        if (!chained)
            break;
        if (data.size() > statedLength) {
            m_fatal =
                damaged(QStringLiteral("%1 runs past its stated length of %2 bytes").arg(where).arg(statedLength));
            break;
        }
        const quint32 next = column->cur_blob_pg_row;
        if (next == 0)
            break;
        if (!pageWithinFile(next >> 8)) {
            m_fatal = cutShort(QStringLiteral("the data of %1").arg(where));
            break;
        }
        if (visited.contains(next)) {
            m_fatal = damaged(QStringLiteral("the pages of %1 form a loop").arg(where));
            break;
        }
        visited.insert(next);
        length = mdb_ole_read_next(m_mdb, column, reference);
    }
    column->bind_ptr = nullptr;
    if (!m_fatal.isEmpty())
        return std::nullopt;
    if (!whole) {
        *valueDamaged = true;
        return std::nullopt;
    }
    return data;
}

std::expected<void, QString> JetLoader::loadTable(MdbCatalogEntry* entry, JetLoadSummary& summary) {
    const QString tableName = FixedName(entry->object_name, sizeof entry->object_name);
    if (auto within = checkDefinitionWithinFile(static_cast<quint32>(entry->table_pg),
                                                QStringLiteral("the definition of the table \"%1\"").arg(tableName));
        !within)
        return std::unexpected(within.error());
    TableDefPtr table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()) || !table->columns)
        return std::unexpected(damaged(QStringLiteral("the table \"%1\" cannot be read").arg(tableName)));
    if (auto within = checkPagesWithinFile(table.get(), QStringLiteral("part of the table \"%1\"").arg(tableName));
        !within)
        return std::unexpected(within.error());
    m_currentTable = tableName;

    std::vector<ColumnPlan> plans;
    plans.reserve(table->columns->len);
    QStringList definitions;
    QStringList names;
    for (guint i = 0; i < table->columns->len; ++i) {
        ColumnPlan plan;
        plan.column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (!plan.column)
            return std::unexpected(damaged(QStringLiteral("the table \"%1\" cannot be read").arg(tableName)));
        plan.name = FixedName(plan.column->name, sizeof plan.column->name);
        plan.source = SourceOf(plan.column->col_type);
        if (NeedsBinding(plan.source)) {
            // Left uninitialised: only the bytes mdbtools writes are touched.
            plan.bound.reset(new char[kBindSize]);
            plan.bound[0] = '\0';
            if (mdb_bind_column(table.get(), static_cast<int>(i) + 1, plan.bound.get(), nullptr) < 0)
                return std::unexpected(damaged(QStringLiteral("the table \"%1\" cannot be read").arg(tableName)));
        }
        definitions << QuoteIdentifier(plan.name) + QLatin1Char(' ') + QLatin1String(AffinityOf(plan.source));
        names << QuoteIdentifier(plan.name);
        plans.push_back(std::move(plan));
    }
    if (plans.empty()) {
        summary.warnings << QStringLiteral("The table \"%1\" has no columns and was left out.").arg(tableName);
        return {};
    }

    const QByteArray create = QStringLiteral("CREATE TABLE %1 (%2)")
                                  .arg(QuoteIdentifier(tableName), definitions.join(QStringLiteral(", ")))
                                  .toUtf8();
    QString error;
    if (!Exec(m_db, create.constData(), &error)) {
        summary.warnings << QStringLiteral("The table \"%1\" could not be copied: %2").arg(tableName, error);
        return {};
    }

    const QByteArray insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(QuoteIdentifier(tableName), names.join(QStringLiteral(", ")),
                                          QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
                                     .toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, insertSql.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(raw);
        return std::unexpected(QStringLiteral("The table \"%1\" of \"%2\" could not be copied: %3")
                                   .arg(tableName, Shown(m_path), message));
    }
    StatementPtr insert(raw);

    qint64 rows = 0;
    qint64 damagedValues = 0;
    qint64 cutValues = 0;
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        sqlite3_reset(insert.get());
        sqlite3_clear_bindings(insert.get());
        for (size_t c = 0; c < plans.size(); ++c) {
            bool bad = false;
            bool cut = false;
            if (!bindValue(insert.get(), static_cast<int>(c) + 1, plans[c], &bad, &cut))
                return std::unexpected(QStringLiteral("The table \"%1\" of \"%2\" could not be copied: %3")
                                           .arg(tableName, Shown(m_path), QString::fromUtf8(sqlite3_errmsg(m_db))));
            if (!m_fatal.isEmpty())
                return std::unexpected(m_fatal);
            damagedValues += bad ? 1 : 0;
            cutValues += cut ? 1 : 0;
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            return std::unexpected(QStringLiteral("The table \"%1\" of \"%2\" could not be copied: %3")
                                       .arg(tableName, Shown(m_path), QString::fromUtf8(sqlite3_errmsg(m_db))));
        if (!rowCountPlausible(static_cast<quint64>(++rows), table->num_rows))
            return std::unexpected(
                damaged(QStringLiteral("the rows of the table \"%1\" cannot be read").arg(tableName)));
    }
    // Jet keeps the row count in the table definition; fewer readable rows means lost pages.
    if (static_cast<quint64>(rows) < table->num_rows)
        return std::unexpected(damaged(QStringLiteral("the table \"%1\" should hold %2 rows, but only %3 can be read")
                                           .arg(tableName)
                                           .arg(table->num_rows)
                                           .arg(rows)));
    if (damagedValues > 0)
        summary.warnings << QStringLiteral("The table \"%1\" has %2 damaged values; they were left empty.")
                                .arg(tableName)
                                .arg(damagedValues);
    if (cutValues > 0)
        summary.warnings << QStringLiteral("The table \"%1\" has %2 texts longer than %3 bytes; they were cut.")
                                .arg(tableName)
                                .arg(cutValues)
                                .arg(kBindSize - 1);
    summary.tables.append({tableName, rows});
    return {};
}

bool JetLoader::bindValue(sqlite3_stmt* insert, int index, ColumnPlan& plan, bool* damaged, bool* cut) {
    const MdbColumn* column = plan.column;
    auto bindReal = [&](double value) { return sqlite3_bind_double(insert, index, value) == SQLITE_OK; };
    auto bindInt = [&](qint64 value) { return sqlite3_bind_int64(insert, index, value) == SQLITE_OK; };
    const unsigned char* raw = nullptr;
    switch (plan.source) {
    case Source::Text: {
        if (column->cur_value_len <= 0) // mdbtools reports NULL and a zero-length text alike
            return true;
        const size_t length = strnlen(plan.bound.get(), kBindSize);
        *cut = length >= kBindSize - 1;
        return sqlite3_bind_text(insert, index, plan.bound.get(), static_cast<int>(length), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    case Source::Bool:
        return bindInt(plan.bound[0] == '1' ? 1 : 0);
    case Source::Byte:
        raw = RawValue(m_mdb, column, 1, damaged);
        return !raw || bindInt(raw[0]);
    case Source::Int16:
        raw = RawValue(m_mdb, column, 2, damaged);
        return !raw || bindInt(ReadLittle<qint16>(raw));
    case Source::Int32:
        raw = RawValue(m_mdb, column, 4, damaged);
        return !raw || bindInt(ReadLittle<qint32>(raw));
    case Source::Float:
        raw = RawValue(m_mdb, column, 4, damaged);
        return !raw || bindReal(WidenSingle(raw));
    case Source::Double:
        raw = RawValue(m_mdb, column, 8, damaged);
        return !raw || bindReal(ReadDouble(raw));
    case Source::Money: // a 64-bit count of ten-thousandths
        raw = RawValue(m_mdb, column, 8, damaged);
        return !raw || bindReal(static_cast<double>(ReadLittle<qint64>(raw)) / 10000.0);
    case Source::Numeric: {
        raw = RawValue(m_mdb, column, 17, damaged);
        if (!raw)
            return true;
        std::unique_ptr<char, GFreer> text(
            mdb_numeric_to_string(m_mdb, column->cur_value_start, column->col_scale, column->col_prec));
        bool ok = false;
        const double value = text ? QByteArray(text.get()).toDouble(&ok) : 0.0;
        if (!ok) {
            *damaged = true;
            return true;
        }
        return bindReal(value);
    }
    case Source::Date: {
        raw = RawValue(m_mdb, column, 8, damaged);
        if (!raw)
            return true;
        const QByteArray iso = JetDateToIso(ReadDouble(raw)).toUtf8();
        if (iso.isEmpty()) {
            *damaged = true;
            return true;
        }
        return sqlite3_bind_text(insert, index, iso.constData(), static_cast<int>(iso.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    case Source::Binary: {
        if (column->cur_value_len <= 0)
            return true;
        raw = RawValue(m_mdb, column, column->cur_value_len, damaged);
        return !raw || sqlite3_bind_blob(insert, index, raw, column->cur_value_len, SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case Source::Memo: {
        const std::optional<QByteArray> data = readLongValue(plan.column, damaged);
        if (!data)
            return true;
        // Jet 4 memos are UTF-16 (possibly compressed), Jet 3 ones in the file's code page: at most 3 bytes of
        // UTF-8 for each byte.
        std::vector<char> text(static_cast<size_t>(data->size()) * 3 + 16);
        mdb_unicode2ascii(m_mdb, data->constData(), static_cast<size_t>(data->size()), text.data(), text.size());
        const size_t length = strnlen(text.data(), text.size());
        return sqlite3_bind_text(insert, index, text.data(), static_cast<int>(length), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case Source::Ole: {
        const std::optional<QByteArray> data = readLongValue(plan.column, damaged);
        if (!data)
            return true;
        if (data->isEmpty())
            return sqlite3_bind_zeroblob(insert, index, 0) == SQLITE_OK;
        return sqlite3_bind_blob(insert, index, data->constData(), static_cast<int>(data->size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    }
    return true;
}

} // namespace

QString JetDateToIso(double value) {
    // 0100-01-01 and 9999-12-31 23:59:59 as Jet date values.
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0)
        return QString();
    const double whole = std::trunc(value);
    qint64 days = static_cast<qint64>(whole);
    qint64 seconds = std::llround(std::fabs(value - whole) * 86400.0);
    if (seconds >= 86400) { // rounded up to midnight
        seconds -= 86400;
        ++days;
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    if (!date.isValid() || date.year() > 9999)
        return QString();
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

namespace {

struct OpenedJet {
    MdbPtr mdb;
    FileKind kind = FileKind::Unknown;
    qint64 pageCount = 0;
};

// Opens a Jet file for mdbtools once what can be checked before it reads a byte was checked: mdbtools
// trusts the file's layout.
std::expected<OpenedJet, QString> OpenJet(const QString& jetPath) {
    OpenedJet opened;
    opened.kind = DetectFileKindOfFile(jetPath);
    if (const QString problem = FileKindProblem(opened.kind, jetPath); !problem.isEmpty())
        return std::unexpected(problem);
    if (!IsJetKind(opened.kind))
        return std::unexpected(QStringLiteral("The file \"%1\" is not a Jet (Access) database.").arg(Shown(jetPath)));
    const qint64 fileSize = QFile(jetPath).size();
    const int pageSize = JetPageSize(opened.kind);
    // Only whole pages belong to the database: real files with a few bytes past the last page exist (a copy that
    // added a byte), and the tail is left unread. Page 2 holds the table of tables; a file that ends before it was
    // cut short, and so was one whose tables name pages beyond the last whole page (checked while loading).
    opened.pageCount = fileSize / pageSize;
    if (opened.pageCount < 3)
        return std::unexpected(QStringLiteral("The Jet database \"%1\" is damaged: it was cut short, it is too short "
                                              "to hold its list of tables.")
                                   .arg(Shown(jetPath)));

    opened.mdb.reset(mdb_open(QFile::encodeName(jetPath).constData(), MDB_NOFLAGS));
    if (!opened.mdb)
        return std::unexpected(QStringLiteral("The Jet database \"%1\" cannot be opened.").arg(Shown(jetPath)));
    if (opened.mdb->fmt->pg_size != pageSize)
        return std::unexpected(
            QStringLiteral("The Jet database \"%1\" is of a version that cannot be read.").arg(Shown(jetPath)));
    mdb_set_bind_size(opened.mdb.get(), kBindSize);
    mdb_set_date_fmt(opened.mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(opened.mdb.get());
    return opened;
}

} // namespace

std::expected<QStringList, QString> ReadJetTableNames(const QString& jetPath) {
    auto opened = OpenJet(jetPath);
    if (!opened)
        return std::unexpected(opened.error());
    JetLoader loader(jetPath, opened->mdb.get(), nullptr, opened->pageCount);
    return loader.tableNames();
}

std::expected<JetLoadSummary, QString> LoadJetIntoSqlite(const QString& jetPath, sqlite3* target) {
    if (!target)
        return std::unexpected(QStringLiteral("No database to load \"%1\" into.").arg(Shown(jetPath)));
    auto opened = OpenJet(jetPath);
    if (!opened)
        return std::unexpected(opened.error());
    MdbPtr mdb = std::move(opened->mdb);
    const FileKind kind = opened->kind;
    const qint64 pageCount = opened->pageCount;

    QString error;
    if (!Exec(target, "SAVEPOINT jet_load", &error))
        return std::unexpected(
            QStringLiteral("The Jet database \"%1\" could not be loaded: %2").arg(Shown(jetPath), error));

    JetLoadSummary summary;
    summary.kind = kind;
    JetLoader loader(jetPath, mdb.get(), target, pageCount);
    if (auto done = loader.run(summary); !done) {
        Exec(target, "ROLLBACK TO jet_load", nullptr);
        Exec(target, "RELEASE jet_load", nullptr);
        return std::unexpected(done.error());
    }
    if (!Exec(target, "RELEASE jet_load", &error)) {
        Exec(target, "ROLLBACK TO jet_load", nullptr);
        Exec(target, "RELEASE jet_load", nullptr);
        return std::unexpected(
            QStringLiteral("The Jet database \"%1\" could not be loaded: %2").arg(Shown(jetPath), error));
    }
    return summary;
}
