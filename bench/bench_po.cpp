// The PO document of a demo book's order of 5,000 items as a PDF, against a bare QPdfWriter loop
// in the same run that reads the same rows through the sqlite3 API and draws the same lines of
// text with the same fonts on letter pages.
//
//   bench_po [--items N] [--runs N] [--keep]
//
// Before anything is timed, the words of both documents (pdftotext, without the page headers
// and footers) must be the same.

#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "demo/DemoData.h"
#include "document/DocumentFonts.h"
#include "engine/Connection.h"
#include "po/PoPrintChoices.h"
#include "print/PoDocument.h"
#include "shared/NumberText.h"
#include "shared/ScriptedPrompter.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The ceiling for the median time of the document over the median time of the bare loop. main
// prints PASS when the ratio is at or under it, and the exit code is 0 either way.
constexpr double Target = 1.5;

// Reports nothing and never asks to stop, so every print below runs to its end with no output
// between the timed steps.
class QuietMonitor : public PrintMonitor {
public:
    void status(const QString&) override {}
    bool aborted() override { return false; }
};

// Takes its copy by value, so sorting leaves the caller's list in its order. For an even count it
// returns the upper of the middle two: 10, 11, 12, 30 give index 2, so 12. main always passes at
// least one value, since runs is held at 1 or more.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every field is fixed, the date among them, so each run prints the same text whatever day the
// bench runs.
PoDocumentContext Context() {
    PoDocumentContext context;
    context.bookHasGroups = true;
    context.programVersion = QStringLiteral("2.2.2");
    context.today = QDate(2027, 2, 3);
    return context;
}

// The bare side: the same rows stepped through sqlite3 and every line drawn with QPainter at
// positions worked out once for the six columns at their shrunk size: no tabs, no fitting, no
// page hooks. The amount texts are the document's own, so both sides draw the same lines.
qint64 BarePdf(sqlite3* db, const QString& sql, const QString& path, const PoPrintChoices& choices,
               QStringList* drawn = nullptr) {
    // A -1 return means nothing was drawn. In main that can never equal the document's item count,
    // so the check before timing stops the bench.
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        return -1;
    // Finds a column of the prepared statement by name, ignoring case, or returns -1. It reads
    // only the statement's column list, so it works before the first step.
    const auto column = [stmt](const char* name) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (qstricmp(sqlite3_column_name(stmt, c), name) == 0)
                return c;
        }
        return -1;
    };
    // The six text columns in the order they are drawn, left to right, matching the captions
    // below.
    const int textColumns[] = {column("Zorvan"), column("PentracPartName"), column("Abbr"), column("Sizes"),
                               column("Desc"),   column("Finish")};
    const int id = column("ID"), qty = column("Qty"), price = column("Price"), length = column("PipeMaxLength"),
              multiplier = column("Multiplier");
    // Text cells are trimmed, so padding stored in the book adds no blank word to the record and
    // does not move the text.
    const auto cell = [stmt](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                 sqlite3_column_bytes(stmt, c))
            .trimmed();
    };
    // SQL NULL comes back as an invalid QVariant and anything else as a double, so PoRowCellsOf
    // can tell an empty field from a zero.
    const auto value = [stmt](int c) {
        return sqlite3_column_type(stmt, c) == SQLITE_NULL ? QVariant() : QVariant(sqlite3_column_double(stmt, c));
    };

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QPdfWriter pdf(&file);
    // At 1200 units per inch, every position below is inches times dpi: the left edge at 0.25 inch
    // is 300 units, and the bottom line at 10.3 inches is 12360. With empty margins these are
    // measured from the sheet's corner.
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(), QPageLayout::Inch));
    QPainter painter(&pdf);
    const double dpi = 1200;
    const auto font = [](double points, bool bold) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    };
    const double s = 0.81;
    const QFont title = font(12, true);
    const QFont small = font(4, true);
    const QFont footerFont = font(6, false);
    const QFont body = font(8, true);
    // Measured on the writer itself, so the spacing is in its 1200-dpi units. Every row moves y
    // down by exactly this much.
    const double line = QFontMetricsF(body, &pdf).lineSpacing();
    const double left = 0.25 * dpi;
    const double right = 8.25 * dpi;
    const double bottom = 10.3 * dpi;
    // The ten widths add up to 9.4 inches; times 0.81 that is 7.614, less the description's 0.3
    // gives 7.314. So the last tab, where Extended ends, falls at 0.26 + 7.314 = 7.574 inches.
    const double widths[] = {0.6 * s,  0.95 * s, 0.65 * s, 1.3 * s, 2.85 * s - 0.3,
                             0.45 * s, 0.45 * s, 0.4 * s,  0.8 * s, 0.95 * s};
    // tabs[0..5] are where the six text columns start, and tabs[7..10] are the right edges that
    // Qty, Feet, Price and Extended end on. For example, tabs[1] = 312 + 0.6 × 0.81 × 1200 = 895.2
    // units.
    double tabs[11];
    tabs[0] = left + 0.01 * dpi;
    for (int i = 0; i < 10; ++i)
        tabs[i + 1] = tabs[i] + widths[i] * dpi;
    const QString captions[] = {QStringLiteral("Zorvan"), QStringLiteral("Pentrac"),     QStringLiteral("Abbr"),
                                QStringLiteral("Size"),   QStringLiteral("Description"), QStringLiteral("Finish")};
    // The trailing blanks are measured as part of each caption, so each caption ends that far left
    // of its tab.
    const QString rightCaptions[] = {QStringLiteral("Qty "), QStringLiteral("Feet"), QStringLiteral("Price  "),
                                     QStringLiteral("Extended  ")};
    int page = 1;
    double y = 0;
    // The body's words as drawn, for the check that both sides print the same.
    const auto record = [drawn](const QString& words) {
        if (drawn != nullptr)
            *drawn += words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    // Starts the text at x minus its advance in font f on the painter's device, so the text ends
    // exactly at x.
    const auto drawRight = [&painter](const QFont& f, double x, double base, const QString& s2) {
        painter.setFont(f);
        painter.drawText(QPointF(x - QFontMetricsF(f, painter.device()).horizontalAdvance(s2), base), s2);
    };
    // Draws the title block and the captions, then leaves y at 1.1 inches plus a line plus 2
    // points. The rule sits 4 points (4/72 × 1200 ≈ 66.7 units) under the captions' baseline,
    // between them and the first row.
    const auto header = [&] {
        painter.setFont(title);
        painter.drawText(QPointF(left, 0.55 * dpi),
                         QStringLiteral("     Halvorn Fire & Fabrication Price Book    Net Price List"));
        drawRight(small, right, 0.55 * dpi, QStringLiteral("02/03/27"));
        painter.setFont(body);
        painter.drawText(QPointF(left, 0.9 * dpi), QStringLiteral("Effective: 01/04/27    Company"));
        painter.setFont(small);
        painter.drawText(QPointF(6.0 * dpi, 0.9 * dpi),
                         QStringLiteral("These prices are subject to change without notice"));
        y = 1.1 * dpi;
        painter.setFont(body);
        for (int i = 0; i < 6; ++i)
            painter.drawText(QPointF(tabs[i], y + line), captions[i]);
        for (int i = 0; i < 4; ++i)
            drawRight(body, tabs[i + 7], y + line, rightCaptions[i]);
        painter.drawLine(QPointF(left, y + line + 4.0 / 72 * dpi), QPointF(8.0 * dpi, y + line + 4.0 / 72 * dpi));
        y += line + 2.0 / 72 * dpi;
    };
    // Prints page as it stands, so it must run before page is increased for the next sheet.
    const auto footer = [&] {
        painter.setFont(footerFont);
        painter.drawText(QPointF(left, bottom + 0.1 * dpi), QStringLiteral("Page ") + QString::number(page));
        drawRight(footerFont, right, bottom + 0.1 * dpi, QStringLiteral("Halvorn Pricing 2.2.2"));
    };

    // header() has to run before the loop: it sets y, which both the drawing and the page-break
    // test depend on.
    header();
    QHash<qint64, Money> amounts;
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // A row moves to a new page when its baseline, y + line, would pass 10.3 inches. The old
        // page gets its footer before newPage, and header() then resets y for the new one.
        if (y + line > bottom) {
            footer();
            pdf.newPage();
            ++page;
            header();
        }
        painter.setFont(body);
        for (int i = 0; i < 6; ++i) {
            const QString shown = cell(textColumns[i]);
            painter.drawText(QPointF(tabs[i], y + line), shown);
            record(shown);
        }
        OrderLine order;
        order.qty = value(qty);
        order.price = value(price);
        order.pipeMaxLength = value(length);
        order.multiplierValue = value(multiplier);
        const PoRowCells cells = PoRowCellsOf(order, PoFixedFactor(choices), false);
        // The map is keyed by ID, and QHash::insert replaces an earlier entry. A row whose ID
        // repeats therefore adds to the total once, with its later amount.
        amounts.insert(sqlite3_column_int64(stmt, id), cells.amount);
        drawRight(body, tabs[7], y + line, cells.qty);
        drawRight(body, tabs[8], y + line, cells.feet);
        drawRight(body, tabs[9], y + line, cells.price);
        drawRight(body, tabs[10], y + line, cells.extended);
        // The four number texts go into the record as one blank-joined string, so an empty number
        // adds no word.
        record(cells.qty + QLatin1Char(' ') + cells.feet + QLatin1Char(' ') + cells.price + QLatin1Char(' ') +
               cells.extended);
        y += line;
        ++rows;
    }
    // The loop ends on the first step that returns anything but SQLITE_ROW, so rows counts only
    // the rows that were drawn.
    sqlite3_finalize(stmt);
    // The total is the exact sum of the printed amounts.
    Money total;
    for (const Money& amount : amounts)
        total += amount;
    // The rule and the total go one and two lines below the last row. The two trailing blanks set
    // the total in from the Extended edge, and the record holds it without them.
    drawRight(body, tabs[10], y + line, QStringLiteral("=========="));
    drawRight(body, tabs[10], y + 2 * line, PoTotalText(total) + QStringLiteral("  "));
    record(QStringLiteral("========== ") + PoTotalText(total));
    // The last page's footer; earlier pages got theirs at each break.
    footer();
    painter.end();
    return rows;
}

// The words of our document, without its page headers and footers.
QStringList BodyWords(const QString& path) {
    // pdftotext with -raw keeps text in content-stream order, and "-" sends it to standard output.
    // The wait allows up to 600000 ms, ten minutes. If pdftotext cannot run, the output is empty
    // and the word comparison fails.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    process.waitForFinished(600000);
    QStringList words;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Lines are dropped by how the title, the Effective line, the captions and the footer
        // begin. Everything else, the total's rule included, is split into words on blanks.
        const QString text = line.trimmed();
        if (text.contains(QLatin1String("Halvorn Fire & Fabrication")) || text.startsWith(QLatin1String("Effective")) ||
            text.startsWith(QLatin1String("Zorvan Pentrac")) || text.startsWith(QLatin1String("Page ")) ||
            text.startsWith(QLatin1Char('\f')))
            continue;
        words += text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return words;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so the bench needs no display while it still lays out
    // and paints text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int items = 5000;
    int runs = 5;
    const QStringList args = app.arguments();
    // The condition i + 1 < size means each flag has a value after it. A value that is not a
    // number reads as 0 and is raised to 1, and a flag given twice keeps its later value.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--items"))
            items = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    // The document's fonts are loaded before anything is drawn; if they fail, the error is printed
    // and the bench stops.
    if (auto fonts = LoadDocumentFonts(); !fonts) {
        std::fprintf(stderr, "%s\n", qPrintable(fonts.error()));
        return 1;
    }
    // Sets the locale that every default-built QLocale uses, so number texts come out the same on
    // any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir root;
    // --keep is looked up on its own because it takes no value. The temporary folder then outlives
    // the program, and its path is printed.
    if (args.contains(QStringLiteral("--keep"))) {
        root.setAutoRemove(false);
        std::printf("files in %s\n", qPrintable(root.path()));
    }
    // Settings and data written during the run land inside the temporary folder and go away with
    // it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("share"))));
    ScriptedPrompter prompter;
    PrompterScope prompterScope(prompter);

    const QString bookPath = root.filePath(QLatin1String(DemoData::BookName));
    DemoOptions options;
    // The book holds a quarter more parts than are ordered, so some rows stay out of the order:
    // 5000 items give 6250 parts.
    options.parts = items + items / 4;
    if (auto done = DemoData::writeBook(bookPath, options); !done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error()));
        return 1;
    }
    TDBmod db;
    // First zeroes every quantity, then gives the items rows lowest in ID quantities from 1 to 7
    // (1 + ID % 7). Only those rows pass the Qty <> 0 filter in sql. If any of the three steps
    // fails, the bench stops.
    if (!db.aconParts.open(bookPath, DatabasePassword()) ||
        !db.aconParts.exec(QStringLiteral("UPDATE Parts SET Qty = 0")) ||
        !db.aconParts.exec(QStringLiteral("UPDATE Parts SET Qty = 1 + ID % 7 WHERE ID IN "
                                          "(SELECT ID FROM Parts ORDER BY ID LIMIT ?)"),
                           {items})) {
        std::fprintf(stderr, "the demo book could not be ordered from\n");
        return 1;
    }
    PoPrintChoices choices;
    const PoDocumentContext context = Context();
    // The ORDER BY comes from the same choices the document prints with, so both sides step
    // through the rows in the same order.
    const QString sql = QStringLiteral("SELECT * FROM Parts WHERE Qty IS NOT NULL AND Qty <> 0 ORDER BY ") +
                        PoRowOrderOf(choices).orderBy;
    const QString ours = root.filePath(QStringLiteral("ours.pdf"));
    const QString bare = root.filePath(QStringLiteral("bare.pdf"));
    QuietMonitor monitor;

    // Both sides must print the same before either is timed: the words found in our document
    // are the words the bare loop draws (the bare loop lets long texts run into the next column,
    // where pdftotext cannot tell them apart, so its own record of what it drew stands for it).
    // They are compared sorted: a wrapped description puts its last words on a line of their own.
    const PoDocumentOutcome first = PrintPoDocument(db, choices, context, ours, monitor);
    QStringList bareWords;
    const qint64 bareRows = BarePdf(db.aconParts.handle(), sql, bare, choices, &bareWords);
    QStringList ourWords = BodyWords(ours);
    ourWords.sort();
    bareWords.sort();
    // A document that was not written, a row count that differs, or any word mismatch stops the
    // bench with exit code 1 before any timing.
    if (first.result != PrintResult::Written || first.items != bareRows || ourWords != bareWords) {
        // at ends on the first sorted index where the lists disagree, or on the shorter list's
        // length. value(at) gives an empty string past a list's end.
        qsizetype at = 0;
        while (at < std::min(ourWords.size(), bareWords.size()) && ourWords.at(at) == bareWords.at(at))
            ++at;
        std::fprintf(stderr, "the documents differ: %lld / %lld rows, %lld / %lld words, at word %lld: %s / %s\n",
                     static_cast<long long>(first.items), static_cast<long long>(bareRows),
                     static_cast<long long>(ourWords.size()), static_cast<long long>(bareWords.size()),
                     static_cast<long long>(at), qPrintable(ourWords.value(at)), qPrintable(bareWords.value(at)));
        return 1;
    }

    std::vector<double> ourTimes;
    std::vector<double> bareTimes;
    QElapsedTimer timer;
    // The untimed runs above are not counted. Each timed run writes over ours.pdf and bare.pdf
    // again.
    for (int run = 0; run < runs; ++run) {
        const auto timeOurs = [&] {
            timer.start();
            PrintPoDocument(db, choices, context, ours, monitor);
            ourTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        const auto timeBare = [&] {
            timer.start();
            BarePdf(db.aconParts.handle(), sql, bare, choices);
            bareTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        // Each side in turn, the bare one first in every other run.
        if (run % 2 == 0) {
            timeOurs();
            timeBare();
        } else {
            timeBare();
            timeOurs();
        }
    }
    // The medians are divided: 300 ms for the document and 240 ms bare give 1.25, a PASS. The page
    // count comes from the first, untimed print.
    const double ratio = Median(ourTimes) / Median(bareTimes);
    std::printf("PO document of %lld ordered items (%d pages), medians of %d runs, each side in turn\n"
                "  PrintPoDocument: order, layout, PDF      %8.1f ms\n"
                "  bare sqlite3 + QPdfWriter, same lines    %8.1f ms\n"
                "  ratio %.2f  target <= %.1f  %s\n",
                static_cast<long long>(first.items), first.pages, runs, Median(ourTimes), Median(bareTimes), ratio,
                Target, ratio <= Target ? "PASS" : "FAIL");
    return 0;
}
