/*
 * Checks the print subcommand against one demo book, built once in initTestCase and shared by
 * every test. Outputs are written into the demo folder. Item counts the command reports are
 * compared with SELECT count(*) queries on the same book through Connection. Text outputs are
 * inspected for line endings, form feeds and layout, and PDFs are read back with pdftotext. A
 * data-driven table covers argument errors (status 2) and runtime ones (status 1). The last test
 * lowers the version on a copy of the book, to check that such books print only as text.
 */
#include "CliRunner.h"
#include "TestEnvironment.h"
#include "app/SettingsStore.h"

#include "engine/Connection.h"
#include "engine/DataSet.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// The print command on a demo data set: the same core as the print window, checked against
// plain SQL on the same book.
class TestCliPrint : public QObject {
    Q_OBJECT

private:
    // Held by pointer so one environment lives across every test slot and is released in
    // cleanupTestCase.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_folder;
    QString m_book;

    // Opens the book directly and counts the Parts rows matching a raw SQL condition. It returns
    // -1 if the book will not open or the query yields no value, and no item count can equal -1.
    qsizetype expectedCount(const QString& where) {
        Connection book;
        if (!book.open(m_book, DatabasePassword()))
            return -1;
        const auto count = book.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE ") + where);
        return count ? count->toLongLong() : -1;
    }

    QString out(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    static QString text(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Item lines of a text list with the default columns end in their price and a blank (the
    // currency sign is the locale's).
    static qsizetype itemLines(const QString& list) {
        // Matches digits with optional thousands commas, a point, two decimals, a blank and a CR
        // at line end; MultilineOption makes $ match before each LF. For example "1,234.50 \r"
        // counts as one item line.
        static const QRegularExpression price(QStringLiteral("[0-9,]+\\.[0-9]{2} \\r$"),
                                              QRegularExpression::MultilineOption);
        qsizetype count = 0;
        for (auto it = price.globalMatch(list); it.hasNext(); it.next())
            ++count;
        return count;
    }

    static QString pdfText(const QString& path) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase() {
        m_env = std::make_unique<TestEnvironment>();
        m_folder = m_env->root() + QStringLiteral("demo");
        // The demo builds 300 parts and one company; the book used throughout is its
        // Defprices.prb.
        const CliRun demo = RunCli({QStringLiteral("demo"), m_folder, QStringLiteral("--parts"), QStringLiteral("300"),
                                    QStringLiteral("--companies"), QStringLiteral("1")});
        QVERIFY2(demo.status == 0, qPrintable(demo.err));
        m_book = m_folder + QStringLiteral("/Defprices.prb");
    }

    void cleanupTestCase() { m_env.reset(); }

    void textListOfTheWholeBook() {
        const CliRun run = RunCli({QStringLiteral("print"), m_book, QStringLiteral("--text"), out("all.txt")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The list is expected to hold exactly the parts priced above 0.005, the ones that round
        // to at least one cent. More than 100 keeps the check from passing on a near-empty book.
        const qsizetype priced = expectedCount(QStringLiteral("Price > 0.005"));
        QVERIFY(priced > 100);
        // stdout starts with the output path, then ": N items, ".
        QVERIFY2(run.out.startsWith(out("all.txt") + QStringLiteral(": %1 items, ").arg(priced)), qPrintable(run.out));
        const QString list = text(out("all.txt"));
        QCOMPARE(itemLines(list), priced);
        // Every line ends in CR LF; the category list comes first.
        QCOMPARE(list.count(QStringLiteral("\r\n")), list.count(QLatin1Char('\n')));
        QVERIFY(list.indexOf(QStringLiteral("CATEGORIES")) < list.indexOf(QStringLiteral("Zorvan")));
    }

    void pdfOfOneCategoryInSpanish() {
        // Category 07 is printed in Spanish with just three columns, in the order given.
        const CliRun run = RunCli({QStringLiteral("print"), m_book, QStringLiteral("--pdf"), out("pipe.pdf"),
                                   QStringLiteral("--category"), QStringLiteral("07"), QStringLiteral("--columns"),
                                   QStringLiteral("Price,Description,Zorvan"), QStringLiteral("--spanish")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(
                     QStringLiteral(": %1 items").arg(expectedCount(QStringLiteral("CatNo = '07' AND Price > 0.005")))),
                 qPrintable(run.out));
        const QString document = pdfText(out("pipe.pdf"));
        // The category name, Price and Description headings all appear in Spanish.
        QVERIFY(document.contains(QStringLiteral("Categoría: Tubería")));
        QVERIFY(document.contains(QStringLiteral("Precio")));
        QVERIFY(document.contains(QStringLiteral("Descripción")));
        // A selected category has no category index.
        QVERIFY(!document.contains(QStringLiteral("CATEGORIAS")));
        // Pentrac was not listed in --columns, so its heading must be absent.
        QVERIFY(!document.contains(QStringLiteral("Pentrac")));
    }

    void wordsAndSettingsFile() {
        // The settings file turns off page, category and group breaks and sets the margin to 0.
        const QString settings = m_env->writeFile(QStringLiteral("mine.PFC"),
                                                  "[Print]\nPageBreaks=0\nMargin=0\nCatPageBreaks=0\nGroupBreaks=0\n");
        const CliRun run = RunCli({QStringLiteral("print"), m_book, QStringLiteral("--text"), out("steel.txt"),
                                   QStringLiteral("--words"), QStringLiteral("STEEL"), QStringLiteral("--settings"),
                                   settings, QStringLiteral("--listno-sort")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString list = text(out("steel.txt"));
        // Desc is quoted as a column name in SQL, and the LIKE condition mirrors --words STEEL.
        QCOMPARE(itemLines(list), expectedCount(QStringLiteral("\"Desc\" LIKE '%STEEL%' AND Price > 0.005")));
        // Without page breaks the form feed after the category list is the only one.
        QCOMPARE(list.count(QLatin1Char('\f')), 1);
        QVERIFY(list.contains(QStringLiteral("\r\nHalvorn Fire & Fabrication Price Book")));
    }

    void problemsAreReported_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output") << QStringList{} << 2 << "give one output";
        QTest::newRow("two outputs") << QStringList{"--pdf", "a.pdf", "--text", "a.txt"} << 2 << "give one output";
        QTest::newRow("unknown column") << QStringList{"--pdf", "a.pdf", "--columns", "Price,Weight"} << 2
                                        << "unknown column \"Weight\"";
        // Category codes are two characters, like the 07 above, so 007 is refused.
        QTest::newRow("category of three")
            << QStringList{"--pdf", "a.pdf", "--category", "007"} << 2 << "two characters";
        QTest::newRow("missing settings file")
            << QStringList{"--pdf", "a.pdf", "--settings", "/nonexistent.PFC"} << 1 << "cannot find the settings file";
        QTest::newRow("folder that does not exist")
            << QStringList{"--text", "/nonexistent/folder/list.txt"} << 1 << "its folder does not exist";
    }

    void problemsAreReported() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Each row runs after the shared book argument, and only the status and a message fragment
        // are checked.
        const CliRun run = RunCli(QStringList{QStringLiteral("print"), m_book} + arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void oldestBooksPrintAsTextOnly() {
        // The change is made on a copy, so the shared book keeps its version for the other tests.
        const QString old = m_env->root() + QStringLiteral("old.prb");
        QVERIFY(QFile::copy(m_book, old));
        Connection book;
        QVERIFY(book.open(old, DatabasePassword()));
        // Version 10300 is the one the command treats as too old for PDF. The connection is closed
        // before the command opens the file.
        QVERIFY(book.exec(QStringLiteral("UPDATE System SET Version = 10300")));
        book.close();
        const CliRun pdf = RunCli({QStringLiteral("print"), old, QStringLiteral("--pdf"), out("old.pdf")});
        // The PDF request fails with status 1 and a text-only message, while the text run below
        // succeeds.
        QCOMPARE(pdf.status, 1);
        QVERIFY2(pdf.err.contains(QStringLiteral("text only")), qPrintable(pdf.err));
        const CliRun list = RunCli({QStringLiteral("print"), old, QStringLiteral("--text"), out("old.txt")});
        QVERIFY2(list.status == 0, qPrintable(list.err));
        // Part numbers of the ordering system take 18 characters.
        QVERIFY(text(out("old.txt"))
                    .contains(QStringLiteral("PartNo               Description                   "
                                             "                 Price\r\n")));
    }
};

QTEST_MAIN(TestCliPrint)
#include "tst_CliPrint.moc"
