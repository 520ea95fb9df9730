/* The floor of the command line's search: one query through the sqlite3 API, its rows printed as
 * CSV with the same bytes as "halvorn-pricing-cli search ... --csv" (prices in dollars, rounded to
 * cents as the program rounds them). Nothing else: no library beyond the engine.
 *
 *   bench_bare_search BOOK COLUMNS SQL [VALUE...]
 *
 * COLUMNS names the printed columns, separated by commas; the last one is the price. The key is
 * taken from the environment (HALVORN_BENCH_KEY), so that it is not shown in the process list. */

#include <sqlcipher/sqlite3.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#define MAX_COLUMNS 32

static void put_field(const char* text, int size) {
    int quoted = 0;
    for (int i = 0; i < size && !quoted; ++i)
        quoted = text[i] == ',' || text[i] == '"' || text[i] == '\r' || text[i] == '\n';
    if (!quoted) {
        fwrite(text, 1, (size_t)size, stdout);
        return;
    }
    putchar('"');
    for (int i = 0; i < size; ++i) {
        if (text[i] == '"')
            putchar('"');
        putchar(text[i]);
    }
    putchar('"');
}

/* The price rounded to cents as the program rounds it (the amount scaled in single precision,
 * halves to even), in dollars with thousands separators; negative amounts in parentheses. */
static void put_price(double price) {
    char text[64];
    char digits[32];
    const double magnitude = fabs(price);
    const double exact = magnitude * 100.0;
    const double scaled = exact < 16777216.0 ? (double)(float)exact : exact;
    const long long cents = (long long)nearbyint(scaled);
    const int negative = price < 0 && cents != 0;
    int count = snprintf(digits, sizeof digits, "%03lld", cents);
    int length = 0;
    if (negative)
        text[length++] = '(';
    text[length++] = '$';
    for (int i = 0; i < count - 2; ++i) {
        text[length++] = digits[i];
        const int left = count - 2 - i - 1;
        if (left > 0 && left % 3 == 0)
            text[length++] = ',';
    }
    text[length++] = '.';
    text[length++] = digits[count - 2];
    text[length++] = digits[count - 1];
    if (negative)
        text[length++] = ')';
    put_field(text, length);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: bench_bare_search BOOK COLUMNS SQL [VALUE...]\n");
        return 2;
    }
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    const char* key = getenv("HALVORN_BENCH_KEY");
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    if (key != NULL)
        sqlite3_key(db, key, (int)strlen(key));
    sqlite3_stmt* stmt = NULL;
    if (sqlite3_prepare_v2(db, argv[3], -1, &stmt, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    for (int i = 4; i < argc; ++i)
        sqlite3_bind_text(stmt, i - 3, argv[i], -1, SQLITE_STATIC);

    /* The printed columns by name, and the header line. */
    char names[1024];
    snprintf(names, sizeof names, "%s", argv[2]);
    int indexes[MAX_COLUMNS];
    int printed = 0;
    for (char* name = strtok(names, ","); name != NULL && printed < MAX_COLUMNS; name = strtok(NULL, ",")) {
        indexes[printed] = -1;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (strcasecmp(sqlite3_column_name(stmt, c), name) == 0) {
                indexes[printed] = c;
                break;
            }
        fputs(printed > 0 ? "," : "", stdout);
        fputs(name, stdout);
        ++printed;
    }
    putchar('\n');

    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int p = 0; p < printed; ++p) {
            if (p > 0)
                putchar(',');
            const int c = indexes[p];
            if (p == printed - 1) {
                put_price(c >= 0 ? sqlite3_column_double(stmt, c) : 0);
                continue;
            }
            if (c < 0)
                continue;
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                printf("%lld", (long long)sqlite3_column_int64(stmt, c));
                break;
            default:
                put_field((const char*)sqlite3_column_text(stmt, c), sqlite3_column_bytes(stmt, c));
                break;
            }
        }
        putchar('\n');
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_DONE)
        return 1;
    return fflush(stdout) == 0 ? 0 : 1;
}
