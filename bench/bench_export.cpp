// The export and the old price comparison on demo price books of 100,000 parts, each against the
// bare SQLCipher API in the same run:
//   1. the CSV export of the book (the window's default choices: every column, descriptions
//      quoted, zero-priced parts left out) against a bare loop that steps the same query through
//      sqlite3 and writes the same bytes; target at most 2x;
//   2. the comparison with the older book of the same company (every part's PriceOther, in one
//      transaction) against bare SQL: the older book attached and one UPDATE joining the same
//      keys in the same order through indexed look-ups (the UPDATE ... FROM form, which this
//      engine's SQL predates); target at most 3x.
// Both sides' outputs are checked equal before anything is timed.
//
//   bench_export [--parts N] [--runs N]

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "demo/DemoData.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/KeyDerivation.h"
#include "export/OldPriceComparison.h"
#include "export/PartsExport.h"
#include "shared/NumberText.h"
#include "shared/ScriptedPrompter.h"
#include "shared/TextHelpers.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

const char* Verdict(double ratio, double target) {
    return ratio <= target ? "PASS" : "FAIL";
}

sqlite3* BareOpen(const QString& path, const QString& password) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // The derived key, as the program gives it: both sides skip the key derivation alike.
    const KeyDerivation::Secret key = KeyDerivation::rawKeyText(password.toUtf8(), KeyDerivation::saltOfFile(path));
    sqlite3_key(db, key.data(), int(key.size()));
    return db;
}

QString ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)) : QString();
}

QString RightTrimmed(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

QString CsvCell(const QString& text) {
    if (text.contains(QLatin1Char(',')) || text.startsWith(QLatin1Char('"')))
        return QLatin1Char('"') + DoubleQuotes(text) + QLatin1Char('"');
    return text;
}

// The floor of the CSV export: the same query stepped through sqlite3, each row formatted as the
// file wants it (the same cell widths, quoting and price text) and the bytes written to disk.
bool BareCsv(const QString& bookPath, const QString& password, const PartsQuery& query, const QStringList& header,
             const QString& outPath) {
    sqlite3* db = BareOpen(bookPath, password);
    if (!db)
        return false;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = query.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare prepare: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    FILE* out = std::fopen(QFile::encodeName(outPath).constData(), "wb");
    if (!out) {
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return false;
    }
    QString buffer;
    for (const QString& line : header)
        buffer += line + QStringLiteral("\r\n");
    QStringList cells;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Columns: Partno, Zorvan, PentracPartName, Abbr, Sizes, Desc, Finish, Price, ListNo.
        cells.clear();
        cells << CsvCell(PadRight(ColumnText(stmt, 1), 6).trimmed())
              << CsvCell(PadRight(ColumnText(stmt, 2), 18).trimmed())
              << CsvCell(PadRight(ColumnText(stmt, 3), 8).trimmed())
              << CsvCell(RightTrimmed(PadRight(ColumnText(stmt, 4), 21)))
              << QLatin1Char('"') + DoubleQuotes(RemoveLineBreaks(ColumnText(stmt, 5)).trimmed()) + QLatin1Char('"')
              << CsvCell(PadRight(ColumnText(stmt, 6), 6).trimmed())
              << CsvCell(PadLeft(PriceText(sqlite3_column_double(stmt, 7)), 9).trimmed())
              << CsvCell(RightTrimmed(PadRight(ColumnText(stmt, 8), 20)));
        buffer += cells.join(QLatin1Char(','));
        buffer += QStringLiteral("\r\n");
        if (buffer.size() > 64 * 1024) {
            const QByteArray bytes = buffer.toLatin1();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
            buffer.clear();
        }
    }
    const QByteArray bytes = buffer.toLatin1();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return true;
}

bool Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "bare SQL: %s\n  %s\n", message ? message : "?", sql);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// The floor of the comparison: the older book attached, every part's old price set by joins on
// the keys (lowest priority first, so ListNo has the last word), the first row of each key.
bool BareComparison(const QString& bookPath, const QString& oldPath, const QString& password) {
    sqlite3* db = BareOpen(bookPath, password);
    if (!db)
        return false;
    const KeyDerivation::Secret key = KeyDerivation::rawKeyText(password.toUtf8(), KeyDerivation::saltOfFile(oldPath));
    sqlite3_stmt* attach = nullptr;
    sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS old KEY ?", -1, &attach, nullptr);
    const QByteArray oldName = QFile::encodeName(oldPath);
    sqlite3_bind_text(attach, 1, oldName.constData(), int(oldName.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(attach, 2, key.data(), int(key.size()), SQLITE_TRANSIENT);
    const bool attached = sqlite3_step(attach) == SQLITE_DONE;
    sqlite3_finalize(attach);
    // The engine here predates UPDATE ... FROM: the join is an indexed look-up per key in tables of
    // the first row of each key (INSERT OR IGNORE in row order keeps the first).
    bool ok = attached && Exec(db, "BEGIN IMMEDIATE");
    QStringList lookups;
    for (const char* field : {"ListNo", "PentracPartName", "Partno"}) {
        const QString name = QLatin1String(field);
        const QByteArray sql = QStringLiteral("CREATE TEMP TABLE first%1 (k TEXT PRIMARY KEY, Price REAL); "
                                              "INSERT OR IGNORE INTO first%1 SELECT lower(%1), Price FROM old.Parts "
                                              "WHERE trim(%1) <> '' ORDER BY rowid")
                                   .arg(name)
                                   .toUtf8();
        ok = ok && Exec(db, sql.constData());
        lookups << QStringLiteral(
                       "(SELECT Price FROM first%1 WHERE k = lower(main.Parts.%1) AND trim(main.Parts.%1) <> '')")
                       .arg(name);
    }
    const QByteArray update = (QStringLiteral("UPDATE main.Parts SET PriceOther = COALESCE(") +
                               lookups.join(QStringLiteral(", ")) + QStringLiteral(", 0)"))
                                  .toUtf8();
    ok = ok && Exec(db, update.constData());
    ok = ok && Exec(db, "UPDATE main.System SET OldPrb = 'old', OldPRBdate = NULL") && Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

std::vector<double> OldPrices(const QString& path) {
    std::vector<double> prices;
    Connection book;
    DataSet parts(&book);
    if (!book.open(path, DatabasePassword()) || !parts.open(QStringLiteral("SELECT PriceOther FROM Parts ORDER BY ID")))
        return prices;
    for (qsizetype row = 0; row < parts.recordCount(); ++row)
        prices.push_back(parts.valueAt(row, 0).toDouble());
    return prices;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int parts = 100000;
    int runs = 5;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--parts"))
            parts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    ScriptedPrompter prompter;
    PrompterScope prompterScope(prompter);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString folder = root.path() + QLatin1Char('/');
    const QString bookPath = folder + QStringLiteral("Defprices.prb");
    const QString oldPath = folder + QStringLiteral("Defprices-old.prb");
    const QString password = DatabasePassword();

    QElapsedTimer timer;
    timer.start();
    DemoOptions options;
    options.parts = parts;
    for (const auto& [path, older] : {std::pair{bookPath, false}, std::pair{oldPath, true}}) {
        if (auto written = DemoData::writeBook(path, options, older); !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error()));
            return 1;
        }
    }
    std::printf("two demo books of %d parts written in %.0f ms\n", parts, double(timer.elapsed()));

    // 1. CSV export.
    Connection book;
    if (!book.open(bookPath, DatabasePassword())) {
        std::fprintf(stderr, "the book did not open\n");
        return 1;
    }
    ExportContext context;
    context.mode = ExportMode::Csv;
    context.hasDescriptionFilter = true;
    const ExportControls controls = ExportControlsFor(context);
    ExportChoices choices;
    ApplyExportControls(controls, context, choices);
    choices.fileName = QStringLiteral("HalvCSV.TXT");
    choices.folder = folder;
    ExportBook facts;
    facts.keyedByPartNames = true;
    const PartsFilters filters;
    const QStringList fields{QStringLiteral("Partno"), QStringLiteral("Zorvan"), QStringLiteral("PentracPartName"),
                             QStringLiteral("Abbr"),   QStringLiteral("Sizes"),  QStringLiteral("Desc"),
                             QStringLiteral("Finish"), QStringLiteral("Price"),  QStringLiteral("ListNo")};
    const PartsQuery query = ExportPartsQuery(choices, filters, fields);
    const QString barePath = folder + QStringLiteral("bare.TXT");

    std::vector<double> exportMs;
    std::vector<double> bareExportMs;
    qsizetype exported = 0;
    for (int run = -1; run < runs; ++run) {
        timer.restart();
        const std::optional<ExportResult> result = RunExport(book, choices, controls, facts, filters);
        const double ours = Ms(timer);
        if (!result) {
            std::fprintf(stderr, "the export failed: %s\n", qPrintable(prompter.last().text));
            return 1;
        }
        exported = result->rows;
        QFile written(result->path);
        if (!written.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray ourBytes = written.readAll();
        const QList<QByteArray> lines = ourBytes.split('\n');
        QStringList header;
        for (int i = 0; i < 4; ++i)
            header << QString::fromLatin1(lines.at(i).chopped(1));

        timer.restart();
        if (!BareCsv(bookPath, password, query, header, barePath)) {
            std::fprintf(stderr, "the bare export failed\n");
            return 1;
        }
        const double bare = Ms(timer);
        QFile bareFile(barePath);
        if (!bareFile.open(QIODevice::ReadOnly) || bareFile.readAll() != ourBytes) {
            std::fprintf(stderr, "the bare export wrote other bytes than the export\n");
            return 1;
        }
        if (run >= 0) {
            exportMs.push_back(ours);
            bareExportMs.push_back(bare);
        }
    }
    const double exportRatio = Median(exportMs) / Median(bareExportMs);
    std::printf("\nCSV export of %lld parts (same bytes on both sides), median of %d runs\n"
                "  RunExport                                  %8.1f ms\n"
                "  bare sqlite3 loop writing the same bytes   %8.1f ms   ratio %.2f  target <= 2  %s\n",
                static_cast<long long>(exported), runs, Median(exportMs), Median(bareExportMs), exportRatio,
                Verdict(exportRatio, 2));

    // 2. The comparison with the older book.
    std::vector<double> compareMs;
    std::vector<double> bareCompareMs;
    OldPriceResult compared;
    for (int run = -1; run < runs; ++run) {
        Connection other;
        timer.restart();
        const std::optional<OldPriceResult> result = CompareWithOldBook(book, other, oldPath);
        const double ours = Ms(timer);
        if (!result) {
            std::fprintf(stderr, "the comparison failed: %s\n", qPrintable(prompter.last().text));
            return 1;
        }
        compared = *result;
        const std::vector<double> ourPrices = OldPrices(bookPath);

        timer.restart();
        if (!BareComparison(bookPath, oldPath, password)) {
            std::fprintf(stderr, "the bare comparison failed\n");
            return 1;
        }
        const double bare = Ms(timer);
        if (OldPrices(bookPath) != ourPrices || ourPrices.empty()) {
            std::fprintf(stderr, "the bare comparison found other prices than the comparison\n");
            return 1;
        }
        if (run >= 0) {
            compareMs.push_back(ours);
            bareCompareMs.push_back(bare);
        }
    }
    const double compareRatio = Median(compareMs) / Median(bareCompareMs);
    std::printf(
        "\ncomparison of %lld parts with the older book (%lld found, %lld changed; same prices on both\n"
        "sides), median of %d runs\n"
        "  CompareWithOldBook (opens the older book, one transaction)   %8.1f ms\n"
        "  bare ATTACH + one UPDATE joining the same keys (indexed)     %8.1f ms   ratio %.2f  target <= 3  %s\n",
        static_cast<long long>(compared.parts), static_cast<long long>(compared.found),
        static_cast<long long>(compared.changed), runs, Median(compareMs), Median(bareCompareMs), compareRatio,
        Verdict(compareRatio, 3));
    return exportRatio <= 2 && compareRatio <= 3 ? 0 : 1;
}
