/*
 * The pages of a database file as the table sqlite_dbpage(pgno, data), read-only, for the
 * engine's row recovery in the sqlite3 program: Debian's library is built without its own
 * sqlite_dbpage, without which the program's ".recover" fails at once. Loaded with ".load" into
 * that program only, never into ours (our engine is a different build of the same library).
 * Pages are read through the file's own handle; the file's length decides how many there are,
 * so a file cut short is read as far as it goes.
 */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <string.h>

typedef struct {
    sqlite3_vtab base;
    sqlite3* db;
} PageTable;

typedef struct {
    sqlite3_vtab_cursor base;
    sqlite3_file* file;
    sqlite3_int64 page;
    sqlite3_int64 last;
    int pageSize;
    unsigned char* bytes;
} PageCursor;

enum { ColumnPage = 0, ColumnData = 1, ColumnSchema = 2 };
enum { BySchema = 1, ByPage = 2 };

static int pageConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    (void)aux;
    (void)argc;
    (void)argv;
    (void)error;
    int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(pgno INTEGER PRIMARY KEY, data BLOB, schema HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    PageTable* table = sqlite3_malloc(sizeof *table);
    if (table == NULL)
        return SQLITE_NOMEM;
    memset(table, 0, sizeof *table);
    table->db = db;
    *out = &table->base;
    return SQLITE_OK;
}

static int pageDisconnect(sqlite3_vtab* table) {
    sqlite3_free(table);
    return SQLITE_OK;
}

static int pageBestIndex(sqlite3_vtab* table, sqlite3_index_info* info) {
    (void)table;
    int schema = -1;
    int page = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const struct sqlite3_index_constraint* constraint = &info->aConstraint[i];
        if (!constraint->usable || constraint->op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (constraint->iColumn == ColumnSchema)
            schema = i;
        if (constraint->iColumn == ColumnPage || constraint->iColumn == -1)
            page = i;
    }
    int argument = 0;
    info->idxNum = 0;
    info->estimatedCost = 1000000.0;
    if (schema >= 0) {
        info->aConstraintUsage[schema].argvIndex = ++argument;
        info->aConstraintUsage[schema].omit = 1;
        info->idxNum |= BySchema;
    }
    if (page >= 0) {
        info->aConstraintUsage[page].argvIndex = ++argument;
        info->aConstraintUsage[page].omit = 1;
        info->idxNum |= ByPage;
        info->estimatedCost = 1.0;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    }
    return SQLITE_OK;
}

static int pageOpen(sqlite3_vtab* table, sqlite3_vtab_cursor** out) {
    (void)table;
    PageCursor* cursor = sqlite3_malloc(sizeof *cursor);
    if (cursor == NULL)
        return SQLITE_NOMEM;
    memset(cursor, 0, sizeof *cursor);
    *out = &cursor->base;
    return SQLITE_OK;
}

static int pageClose(sqlite3_vtab_cursor* base) {
    PageCursor* cursor = (PageCursor*)base;
    sqlite3_free(cursor->bytes);
    sqlite3_free(cursor);
    return SQLITE_OK;
}

static void noRows(PageCursor* cursor) {
    cursor->page = 1;
    cursor->last = 0;
}

static int pageFilter(sqlite3_vtab_cursor* base, int plan, const char* planText, int argc, sqlite3_value** argv) {
    (void)planText;
    (void)argc;
    PageCursor* cursor = (PageCursor*)base;
    PageTable* table = (PageTable*)base->pVtab;
    const char* schema = "main";
    int argument = 0;
    if (plan & BySchema) {
        const unsigned char* text = sqlite3_value_text(argv[argument++]);
        if (text != NULL)
            schema = (const char*)text;
    }
    noRows(cursor);
    cursor->file = NULL;
    if (sqlite3_file_control(table->db, schema, SQLITE_FCNTL_FILE_POINTER, &cursor->file) != SQLITE_OK ||
        cursor->file == NULL || cursor->file->pMethods == NULL)
        return SQLITE_OK;
    unsigned char header[18];
    if (cursor->file->pMethods->xRead(cursor->file, header, (int)sizeof header, 0) != SQLITE_OK)
        return SQLITE_OK;
    int pageSize = (header[16] << 8) | header[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return SQLITE_OK;
    sqlite3_int64 fileSize = 0;
    if (cursor->file->pMethods->xFileSize(cursor->file, &fileSize) != SQLITE_OK)
        return SQLITE_OK;
    sqlite3_free(cursor->bytes);
    cursor->bytes = sqlite3_malloc(pageSize);
    if (cursor->bytes == NULL)
        return SQLITE_NOMEM;
    cursor->pageSize = pageSize;
    cursor->last = fileSize / pageSize;
    if (plan & ByPage) {
        const sqlite3_int64 wanted = sqlite3_value_int64(argv[argument]);
        if (wanted < 1 || wanted > cursor->last)
            noRows(cursor);
        else
            cursor->page = cursor->last = wanted;
    }
    return SQLITE_OK;
}

static int pageNext(sqlite3_vtab_cursor* base) {
    ((PageCursor*)base)->page++;
    return SQLITE_OK;
}

static int pageEof(sqlite3_vtab_cursor* base) {
    const PageCursor* cursor = (const PageCursor*)base;
    return cursor->page > cursor->last;
}

static int pageColumn(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    PageCursor* cursor = (PageCursor*)base;
    if (column == ColumnPage) {
        sqlite3_result_int64(context, cursor->page);
        return SQLITE_OK;
    }
    if (column == ColumnSchema) {
        sqlite3_result_text(context, "main", -1, SQLITE_STATIC);
        return SQLITE_OK;
    }
    const int rc = cursor->file->pMethods->xRead(cursor->file, cursor->bytes, cursor->pageSize,
                                                 (cursor->page - 1) * (sqlite3_int64)cursor->pageSize);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    sqlite3_result_blob(context, cursor->bytes, cursor->pageSize, SQLITE_TRANSIENT);
    return SQLITE_OK;
}

static int pageRowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
    *out = ((PageCursor*)base)->page;
    return SQLITE_OK;
}

static sqlite3_module pageModule = {
    .iVersion = 0,
    .xConnect = pageConnect,
    .xBestIndex = pageBestIndex,
    .xDisconnect = pageDisconnect,
    .xOpen = pageOpen,
    .xClose = pageClose,
    .xFilter = pageFilter,
    .xNext = pageNext,
    .xEof = pageEof,
    .xColumn = pageColumn,
    .xRowid = pageRowid,
};

int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    (void)error;
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_module(db, "sqlite_dbpage", &pageModule, NULL);
}
