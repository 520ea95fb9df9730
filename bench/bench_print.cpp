// The printable price book of a demo book as a PDF, against a bare QPdfWriter loop in the same
// run that reads the same rows through the sqlite3 API and draws the same lines with the same
// fonts on letter pages; and the resident memory while a much larger book prints.
//
//   bench_print [--parts N] [--runs N] [--memory-parts N] [--keep]
//
// Before anything is timed, the words of both documents (pdftotext, without the page headers
// and footers, which fall on different rows where the two lay out pages differently) must be
// the same. Books are written by a child process, and the memory is measured in a child of its
// own, so that each figure holds only what printing costs.

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "book/FormatVersion.h"
#include "book/TDBmod.h"
#include "demo/DemoData.h"
#include "document/DocumentFonts.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "print/PriceBookPrint.h"
#include "print/PrintQuery.h"
#include "shared/NumberText.h"
#include "shared/ScriptedPrompter.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <vector>

namespace {

// The ceiling for our median over the bare median, applied to wall clock and to processor time
// separately.
constexpr double Target = 1.5;
// Compared with PeakMemoryMb, whose megabytes are 1024 kB each. The test is strictly below it.
constexpr double MemoryTargetMb = 300;

// Silent and never aborting, so each print runs to its end.
class QuietMonitor : public PrintMonitor {
public:
    void status(const QString&) override {}
    bool aborted() override { return false; }
};

// Sorts its own copy. For an even count it returns the upper of the middle two: 4 values give
// index 2. runs is held at 1 or more, so the list is never empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Turns nanoseconds into fractional milliseconds: 1234567 ns gives 1.234567 ms.
double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Processor time of this process, ms: on a machine shared with other work it varies far less
// than the wall clock, and printing runs on one thread, so on an idle machine the two agree.
double CpuMs() {
    // CLOCK_PROCESS_CPUTIME_ID counts all of the process's threads. tv_sec 2 and tv_nsec 500000000
    // give 2500 ms.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The kernel's share of it (page faults, growing and shrinking the heap), ms.
double SystemMs() {
    // ru_stime is in seconds and microseconds: 1 s and 250000 µs give 1250 ms.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3;
}

const char* Verdict(bool pass) {
    return pass ? "PASS" : "FAIL";
}

// Reads VmHWM, the highest resident set size of this process, in kB from Linux's /proc. "VmHWM:
// 204800 kB" simplifies and splits into three parts; the second, 204800, divided by 1024 gives 200
// MB. Returns -1 when the file cannot be read or has no such line.
double PeakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.simplified().split(' ').value(1).toDouble() / 1024.0;
    }
    return -1;
}

// Everything the print needs from a book: the open connections and what the window knows.
struct Book {
    TDBmod db;
    PrintContext context;
    PrintChoices choices;
    // True only when the parts book and the Groups.mdb beside it both opened.
    bool open = false;

    // The && skips opening the groups file once the parts book fails. The format version is read
    // from the System table's Version field only when that table has a row; otherwise context
    // keeps its default. The other context fields are fixed so every run prints the same text.
    explicit Book(const QString& path) {
        open = db.aconParts.open(path, DatabasePassword()).has_value() &&
               db.aconGroups.open(QFileInfo(path).absolutePath() + QStringLiteral("/Groups.mdb"), DatabasePassword())
                   .has_value();
        DataSet system(&db.aconParts);
        if (open && system.open(QStringLiteral("SELECT * FROM System")) && !system.isEmpty())
            context.formatVersion = FormatVersion::fromSystemField(system.field(QStringLiteral("Version")));
        context.hasGroups = true;
        context.hasSpanish = true;
        context.programVersion = QStringLiteral("2.2.2");
        context.today = QDate(2027, 2, 3);
    }

    // Builds a fresh monitor for each print. Callers read result, items and pages from the
    // outcome.
    PrintOutcome print(const QString& path) {
        QuietMonitor monitor;
        return PrintPriceBook(db, choices, context, path, monitor);
    }
};

// The bare side: the same statement stepped through sqlite3, and every line drawn with
// QPainter on a QPdfWriter at positions worked out once: no tabs, no fitting, no page hooks.
qint64 BarePdf(sqlite3* db, const QString& sql, const QString& path, const Book& book, QString* drawn = nullptr) {
    // Returns -1 when the statement does not prepare or the file does not open. main then sees a
    // row count that differs from the document's.
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        return -1;
    // Looks up a result column by name, ignoring case, or returns -1. It reads only the
    // statement's column list, so it works before the first step.
    const auto column = [stmt](const char* name) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (qstricmp(sqlite3_column_name(stmt, c), name) == 0)
                return c;
        }
        return -1;
    };
    const int textColumns[] = {column("Zorvan"), column("PentracPartName"), column("Abbr"), column("Sizes"),
                               column("Desc"),   column("Finish")};
    const int priceColumn = column("Price");
    const int catColumn = column("CatNo");
    // Cells are taken as stored, without trimming. Blanks are removed from the whole record before
    // it is compared anyway.
    const auto cell = [stmt](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                 sqlite3_column_bytes(stmt, c));
    };

    // Category names for the index and the headings.
    QList<std::pair<QString, QString>> categories;
    {
        // Read once, in CatNo order, before the first page. The list feeds both the index page and
        // each page's category heading.
        sqlite3_stmt* names = nullptr;
        sqlite3_prepare_v2(db, "SELECT CatNo, CatName FROM Categories ORDER BY CatNo", -1, &names, nullptr);
        while (sqlite3_step(names) == SQLITE_ROW)
            categories.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0))),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 1)))});
        sqlite3_finalize(names);
    }
    // A linear search. A code with no matching category gives an empty name, and header() then
    // leaves out the Category line.
    const auto categoryName = [&categories](const QString& code) {
        for (const auto& [number, name] : categories) {
            if (number == code)
                return name;
        }
        return QString();
    };

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QPdfWriter pdf(&file);
    // At 1200 units per inch, the header's 0.375-inch top offset is 450 units and the 10.3-inch
    // bottom line is 12360. With empty margins these are measured from the sheet's corner.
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
    const QFont title = font(14, true);
    const QFont small = font(6, true);
    const QFont footerFont = font(6, false);
    const QFont heading = font(10, true);
    const QFont plain = font(10, false);
    const QFont body = font(10, true);
    // Eleven bold fonts, one per point size from 0 to 10, none below 4 points, so entries 0 to 4
    // are all 4-point. They are built once, so shrinking a cell picks a ready font instead of
    // making one per row.
    QList<QFont> sizes;
    for (int points = 0; points <= 10; ++points)
        sizes << font(std::max(4, points), true);
    // Clamps the requested size into 0 to 10, so a very long text gets the 4-point font and never
    // an index outside the list.
    const auto sized = [&sizes](int points) { return sizes.at(std::clamp(points, 0, 10)); };
    const QFontMetricsF bodyMetrics(body, &pdf);
    const double line = bodyMetrics.lineSpacing();
    const double left = 0.25 * dpi;
    const double right = 8.25 * dpi;
    const double bottom = 10.3 * dpi;
    // These widths are in inches and unscaled. They add up to 7.65, so tabs[7], where prices end,
    // falls at 0.26 + 7.65 = 7.91 inches, or 9492 units.
    const double widths[] = {0.6, 0.95, 0.65, 1.3, 2.85, 0.45, 0.85};
    double tabs[8];
    tabs[0] = left + 0.01 * dpi;
    for (int i = 0; i < 7; ++i)
        tabs[i + 1] = tabs[i] + widths[i] * dpi;
    // The date and the footer text come from the same context the document prints with.
    const QString date = book.context.today.toString(book.context.shortDateFormat);
    const QString footerRight = book.context.programTitle + QLatin1Char(' ') + book.context.programVersion;
    const QString captions[] = {QStringLiteral("Zorvan"), QStringLiteral("Pentrac"),     QStringLiteral("Abbr"),
                                QStringLiteral("Size"),   QStringLiteral("Description"), QStringLiteral("Finish")};
    int page = 1;
    double y = 0;
    const auto drawRight = [&painter](const QFont& f, double x, double base, const QString& s) {
        painter.setFont(f);
        painter.drawText(QPointF(x - QFontMetricsF(f, painter.device()).horizontalAdvance(s), base), s);
    };
    // y ends at 1.175 inches. A non-empty category draws its line and adds one line more, so
    // category pages start their captions lower than the index page.
    const auto header = [&](const QString& category) {
        painter.setFont(title);
        painter.drawText(QPointF(left, 0.375 * dpi + 0.2 * dpi),
                         QStringLiteral("     Halvorn Fire & Fabrication Price Book    Net Price List"));
        drawRight(small, right, 0.375 * dpi + 0.2 * dpi, date);
        painter.setFont(heading);
        painter.drawText(QPointF(left, 0.375 * dpi + 0.6 * dpi), QStringLiteral("Effective: 02/02/26    Company"));
        painter.setFont(small);
        painter.drawText(QPointF(6.0 * dpi, 0.375 * dpi + 0.6 * dpi),
                         QStringLiteral("These prices are subject to change without notice"));
        y = 0.375 * dpi + 0.8 * dpi;
        if (!category.isEmpty()) {
            painter.setFont(plain);
            painter.drawText(QPointF(left, y + line), QStringLiteral("     Category: ") + category);
            y += line;
        }
    };
    const auto footer = [&] {
        painter.setFont(footerFont);
        painter.drawText(QPointF(left, bottom + 0.1 * dpi), QStringLiteral("Page ") + QString::number(page));
        drawRight(footerFont, right, bottom + 0.1 * dpi, footerRight);
    };
    // The rule sits 4 points under the captions' baseline. y then moves past the captions by a
    // line plus 2 points, so the first row's baseline clears the rule.
    const auto captionsLine = [&] {
        painter.setFont(body);
        for (int i = 0; i < 6; ++i)
            painter.drawText(QPointF(tabs[i], y + line), captions[i]);
        drawRight(body, tabs[7], y + line, QStringLiteral("Price  "));
        painter.drawLine(QPointF(left, y + line + 4.0 / 72 * dpi), QPointF(8.1 * dpi, y + line + 4.0 / 72 * dpi));
        y += line + 2.0 / 72 * dpi;
    };
    // Closes the current page with its footer before the page number goes up, then starts the next
    // page with its heading and captions. Every page after the index is begun here.
    const auto newPage = [&](const QString& category) {
        footer();
        pdf.newPage();
        ++page;
        header(category);
        captionsLine();
    };

    // The index page.
    header(QString());
    painter.setFont(title);
    painter.drawText(QPointF(3.5 * dpi, y + 2 * line), QStringLiteral("CATEGORIES"));
    // drawn is one plain string. Texts are appended with no separator, because blanks are stripped
    // from both sides before comparing.
    if (drawn)
        *drawn += QStringLiteral("CATEGORIES");
    y += 3 * line;
    painter.setFont(body);
    // Categories whose number starts with "00" are left off the index. Every other entry is
    // recorded exactly as drawn.
    for (const auto& [number, name] : categories) {
        if (number.startsWith(QLatin1String("00")))
            continue;
        painter.drawText(QPointF(left, y + line), number + QStringLiteral(" : ") + name);
        if (drawn)
            *drawn += number + QStringLiteral(" : ") + name;
        y += line;
    }

    QString current;
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // A category is the first two characters of CatNo. A row starts a new page when it is the
        // first row (leaving the index page), when those characters differ from the previous
        // row's, or when its baseline would pass 10.3 inches.
        const QString category = cell(catColumn).left(2);
        if (rows == 0 || category != current || y + line > bottom) {
            current = category;
            newPage(categoryName(category));
        }
        for (int i = 0; i < 6; ++i) {
            const QString value = cell(textColumns[i]);
            // Long Pentrac names and abbreviations print smaller, by their length.
            if (i == 1 && value.size() > 10)
                painter.setFont(sized(10 - int(value.size() / 4)));
            else if (i == 2 && value.size() > 6)
                painter.setFont(sized(10 - int(qreal(value.size()) / 2.7)));
            else
                painter.setFont(body);
            painter.drawText(QPointF(tabs[i], y + line), value);
            if (drawn)
                *drawn += value;
        }
        // The two trailing blanks set the price in from tabs[7]. The record holds the price
        // without them.
        const QString price = PriceText(sqlite3_column_double(stmt, priceColumn));
        drawRight(body, tabs[7], y + line, price + QStringLiteral("  "));
        if (drawn)
            *drawn += price;
        y += line;
        ++rows;
    }
    // The last page's footer. With no rows at all, this lands on the index page.
    footer();
    sqlite3_finalize(stmt);
    painter.end();
    return rows;
}

// The words of a document, without its page headers and footers.
QStringList BodyWords(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    process.waitForFinished(600000);
    QStringList words;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        // Unlike the order document, these pages carry Category lines, so those are dropped as
        // well.
        if (text.contains(QLatin1String("Halvorn Fire & Fabrication")) || text.startsWith(QLatin1String("Effective")) ||
            text.startsWith(QLatin1String("Category:")) || text.startsWith(QLatin1String("Zorvan Pentrac")) ||
            text.startsWith(QLatin1String("Page ")) || text.startsWith(QLatin1Char('\f')))
            continue;
        words += text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return words;
}

// The folder must end in a separator, because file names are appended to it directly. The book and
// Groups.mdb are written with the same options, and 0 is returned only when both are written.
int WriteDemo(const QString& folder, int parts) {
    DemoOptions options;
    options.parts = parts;
    if (auto done = DemoData::writeBook(folder + QLatin1String(DemoData::BookName), options); !done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error()));
        return 1;
    }
    if (auto done = DemoData::writeGroups(folder + QStringLiteral("Groups.mdb"), options); !done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error()));
        return 1;
    }
    return 0;
}

// The child that prints the large book and reports its peak memory.
int PrintForMemory(const QString& bookPath, const QString& output) {
    Book book(bookPath);
    if (!book.open)
        return 1;
    QElapsedTimer timer;
    timer.start();
    const PrintOutcome outcome = book.print(output);
    if (outcome.result != PrintResult::Written)
        return 1;
    // A single line of four fields, in this order: items, pages, wall milliseconds and peak MB.
    // main parses exactly these.
    std::printf("%lld %d %.0f %.1f\n", static_cast<long long>(outcome.items), outcome.pages, double(timer.elapsed()),
                PeakMemoryMb());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int parts = 20000;
    int runs = 3;
    int memoryParts = 100000;
    const QStringList args = app.arguments();
    // --print-for-memory must be the first argument, followed by the book path and the output
    // path. It is checked before the option loop, so that child does nothing else.
    if (args.value(1) == QLatin1String("--print-for-memory"))
        return PrintForMemory(args.value(2), args.value(3));
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        // A child's command line is "--write-demo folder --parts N", so N is at i + 3. The child
        // writes the books and exits at once.
        if (args[i] == QLatin1String("--write-demo"))
            return WriteDemo(args[i + 1], std::max(1, args.value(i + 3).toInt()));
        if (args[i] == QLatin1String("--parts"))
            parts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--memory-parts"))
            memoryParts = std::max(1, args[i + 1].toInt());
    }
    if (auto fonts = LoadDocumentFonts(); !fonts) {
        std::fprintf(stderr, "%s\n", qPrintable(fonts.error()));
        return 1;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir root;
    // --keep leaves the books and both documents behind, to look at.
    if (args.contains(QStringLiteral("--keep"))) {
        root.setAutoRemove(false);
        std::printf("files in %s\n", qPrintable(root.path()));
    }
    // Set before any child starts. QProcess passes this process's environment to its children by
    // default, so they use the same folders.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("share"))));
    ScriptedPrompter prompter;
    PrompterScope prompterScope(prompter);
    // Runs this program again with --write-demo and blocks until it ends. QProcess::execute
    // returns the child's exit code, or a negative value when it cannot start or crashes. Anything
    // but 0 yields an empty path.
    const auto writeBook = [&](const QString& name, int count) {
        const QString folder = root.filePath(name) + QLatin1Char('/');
        QDir().mkpath(folder);
        const int written = QProcess::execute(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--write-demo"), folder, QStringLiteral("--parts"), QString::number(count)});
        return written == 0 ? folder + QLatin1String(DemoData::BookName) : QString();
    };

    QElapsedTimer timer;
    timer.start();
    const QString bookPath = writeBook(QStringLiteral("small"), parts);
    if (bookPath.isEmpty()) {
        std::fprintf(stderr, "writing the demo book failed\n");
        return 1;
    }
    std::printf("demo book of %d parts written in %.0f ms\n", parts, double(timer.elapsed()));

    Book book(bookPath);
    if (!book.open) {
        std::fprintf(stderr, "the book did not open\n");
        return 1;
    }
    // query.sql is the statement both sides step through. PreparePrintQuery builds it from the
    // same choices and context the print uses.
    const PrintQuery query = PreparePrintQuery(book.db.aconParts, book.choices, book.context);
    const QString ours = root.filePath(QStringLiteral("ours.pdf"));
    const QString bare = root.filePath(QStringLiteral("bare.pdf"));

    // Both sides must print the same before either is timed: the text found in our document is
    // what the bare loop draws (the bare loop lets long texts run into the next column, where
    // pdftotext cannot tell them apart, so its own record of what it drew stands for it). Blanks
    // are left out: a shrunk or wrapped text splits its words differently.
    const PrintOutcome first = book.print(ours);
    QString drawn;
    const qint64 bareRows = BarePdf(book.db.aconParts.handle(), query.sql, bare, book, &drawn);
    // Joined with no separator, and drawn stripped of blanks, the two compare as one run of
    // characters. A cell "Pipe Cap" drawn whole and printed as "Pipe" and "Cap" on two lines is
    // "PipeCap" on both sides.
    const QString ourText = BodyWords(ours).join(QString());
    drawn.remove(QLatin1Char(' '));
    // On a mismatch it reports both row counts and 60 characters from the first differing one,
    // then exits 1 before any timing.
    if (first.result != PrintResult::Written || bareRows != first.items || ourText != drawn) {
        qsizetype at = 0;
        while (at < std::min(ourText.size(), drawn.size()) && ourText.at(at) == drawn.at(at))
            ++at;
        std::fprintf(stderr, "the documents differ: %lld / %lld rows, at character %lld: \"%s\" / \"%s\"\n",
                     static_cast<long long>(first.items), static_cast<long long>(bareRows), static_cast<long long>(at),
                     qPrintable(ourText.mid(at, 60)), qPrintable(drawn.mid(at, 60)));
        return 1;
    }

    std::vector<double> ourTimes;
    std::vector<double> bareTimes;
    std::vector<double> ourCpu;
    std::vector<double> bareCpu;
    std::vector<double> ourSystem;
    std::vector<double> bareSystem;
    // Each side in turn, the bare one first in every other run: one side's leftovers (the
    // allocator's state above all) must not favour the other.
    const auto timeOurs = [&] {
        // Processor and kernel time are read before and after, so each run records only its own
        // share of these counters, which grow over the whole process.
        const double cpu = CpuMs();
        const double system = SystemMs();
        timer.restart();
        book.print(ours);
        ourTimes.push_back(Ms(timer));
        ourCpu.push_back(CpuMs() - cpu);
        ourSystem.push_back(SystemMs() - system);
    };
    const auto timeBare = [&] {
        const double cpu = CpuMs();
        const double system = SystemMs();
        timer.restart();
        BarePdf(book.db.aconParts.handle(), query.sql, bare, book);
        bareTimes.push_back(Ms(timer));
        bareCpu.push_back(CpuMs() - cpu);
        bareSystem.push_back(SystemMs() - system);
    };
    // Even runs print ours first and odd runs print bare first. With one run, ours always goes
    // first.
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            timeOurs();
            timeBare();
        } else {
            timeBare();
            timeOurs();
        }
    }
    // Where our extra time goes: reading the parts into a data set before the first page.
    std::vector<double> readCpu;
    std::vector<double> readSystem;
    // Opens the same query, with its parameters, into a DataSet once per run. Only processor and
    // kernel time are taken, and a failed open ends the bench with 1.
    for (int run = 0; run < runs; ++run) {
        DataSet rows(&book.db.aconParts);
        const double cpu = CpuMs();
        const double system = SystemMs();
        if (!rows.open(query.sql, query.params))
            return 1;
        readCpu.push_back(CpuMs() - cpu);
        readSystem.push_back(SystemMs() - system);
    }
    // Two ratios from the medians: wall clock and processor time, each judged against the same
    // Target.
    const double ratio = Median(ourTimes) / Median(bareTimes);
    const double cpuRatio = Median(ourCpu) / Median(bareCpu);
    // The file size here is in megabytes of 1e6 bytes. The statement is printed last to show what
    // both sides read.
    std::printf("\nprice book PDF of %lld parts (%d pages, %.1f MB), medians of %d runs, each side in turn\n"
                "                                             wall clock      processor\n"
                "  PrintPriceBook: query, layout, PDF        %8.1f ms    %8.1f ms\n"
                "  bare sqlite3 + QPdfWriter, same lines     %8.1f ms    %8.1f ms\n"
                "  ratio (target <= %.1f)                     %8.2f %s     %8.2f %s\n"
                "  of the processor time in the kernel: %.1f ms ours, %.1f ms bare\n"
                "  of ours, reading the parts into memory: %.1f ms (%.1f ms in the kernel)\n"
                "  %s\n",
                static_cast<long long>(first.items), first.pages, double(QFileInfo(ours).size()) / 1e6, runs,
                Median(ourTimes), Median(ourCpu), Median(bareTimes), Median(bareCpu), Target, ratio,
                Verdict(ratio <= Target), cpuRatio, Verdict(cpuRatio <= Target), Median(ourSystem), Median(bareSystem),
                Median(readCpu), Median(readSystem), qPrintable(query.sql));

    timer.restart();
    const QString largePath = writeBook(QStringLiteral("large"), memoryParts);
    if (largePath.isEmpty()) {
        std::fprintf(stderr, "writing the large demo book failed\n");
        return 1;
    }
    std::printf("\ndemo book of %d parts written in %.0f ms\n", memoryParts, double(timer.elapsed()));
    // waitForFinished(-1) waits with no time limit. The child's output is collapsed by simplified
    // and split on blanks, and anything other than exit code 0 with exactly four fields counts as
    // a failure.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--print-for-memory"), largePath, root.filePath(QStringLiteral("large.pdf"))});
    child.waitForFinished(-1);
    const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (child.exitCode() != 0 || figures.size() != 4) {
        std::fprintf(stderr, "printing the large book failed\n");
        return 1;
    }
    // The peak is the fourth field. 299.9 passes and 300.0 fails; the exit code is 0 either way.
    const double peak = figures.at(3).toDouble();
    std::printf(
        "printing it to a PDF (%s parts, %s pages, %s ms): peak resident memory %.1f MB  target < %.0f MB  %s\n",
        qPrintable(figures.at(0)), qPrintable(figures.at(1)), qPrintable(figures.at(2)), peak, MemoryTargetMb,
        Verdict(peak < MemoryTargetMb));
    return 0;
}
