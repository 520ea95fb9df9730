/*
 * Checks that the export and compare commands pass their arguments through and report problems,
 * using books of two parts. FileLines reads an exported file as Latin-1 lines split at CRLF. Parts
 * builds an elbow and a tee, with only the elbow's price varying, so two books differ in exactly
 * one price. problemsAreTold is table-driven. Its placeholders BOOK, EMPTY and OUT become real
 * paths only inside each run's environment.
 */
#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QStringList FileLines(const QString& path) {
    QFile file(path);
    // A file that cannot be read yields one line naming it, so the comparison fails with the path
    // shown.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + path};
    // Each byte decodes to one character, and empty lines are dropped.
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QList<TestPart> Parts(double elbowPrice) {
    TestPart elbow;
    elbow.partno = QStringLiteral("P1");
    elbow.pentrac = QStringLiteral("GRV-ELB");
    elbow.listno = QStringLiteral("LN1");
    elbow.price = elbowPrice;
    elbow.desc = QStringLiteral("ELBOW, GROOVED");
    // The tee starts as a copy of the elbow and replaces each field that differs. Its price is
    // fixed at 20.0, so books from Parts(12.5) and Parts(11.0) differ only in the elbow's price.
    TestPart tee = elbow;
    tee.partno = QStringLiteral("P2");
    tee.pentrac = QStringLiteral("GRV-TEE");
    tee.listno = QStringLiteral("LN2");
    tee.price = 20.0;
    tee.desc = QStringLiteral("TEE");
    return {elbow, tee};
}

} // namespace

// The export and compare commands run the window's code on a book; these check that the
// arguments reach it and that its messages come back as errors.
class TestCliExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The command line writes prices in the user's currency format.
        qputenv("LC_ALL", "en_US.UTF-8");
    }

    void exportAndCompare() {
        TestEnvironment env;
        const QString book = MakeBookWithParts(env.root() + QStringLiteral("book.prb"), Parts(12.5));
        const QString old =
            MakeBookWithParts(env.root() + QStringLiteral("old.prb"), Parts(11.0), 11300, QStringLiteral("2026-07-04"));
        const QString out = env.root() + QStringLiteral("list.TXT");
        // The search text ELBOW matches only P1, so one part is written, with only the description
        // and price columns.
        CliRun run = RunCli({QStringLiteral("export"), book, QStringLiteral("--format"), QStringLiteral("csv"),
                             QStringLiteral("--out"), out, QStringLiteral("--columns"), QStringLiteral("desc,price"),
                             QStringLiteral("--no-quotes"), QStringLiteral("ELBOW")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("1 parts written to ") + out + QLatin1Char('\n'));
        // mid(2) skips the file's first two lines. The header pads "Description" to 41 characters,
        // and a rule of 50 dashes follows it. In the row the description's comma has become a
        // semicolon, because fields are separated by commas and not quoted.
        QCOMPARE(FileLines(out).mid(2),
                 (QStringList{QStringLiteral("Description").leftJustified(41) + QStringLiteral("    Price "),
                              QString(50, QLatin1Char('-')), QStringLiteral("ELBOW; GROOVED,$12.50")}));

        run =
            RunCli({QStringLiteral("compare"), book, QStringLiteral("--with"), old, QStringLiteral("--changed-only")});
        QCOMPARE(run.status, 0);
        // The summary goes to standard error. Both parts were found in the old book, and only the
        // elbow changed, from $11.00 to $12.50.
        QCOMPARE(run.err, QStringLiteral("Compared with old.prb (07/04/26 Price): 2 parts, 2 found, 1 changed\n"));
        const QStringList rows = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // With --changed-only the output is a header and the single changed part, whose line ends
        // with the new price and then the old one.
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows.at(1).endsWith(QStringLiteral("\tGRV-ELB\tLN1\tELBOW, GROOVED\t$12.50\t$11.00")),
                 qPrintable(rows.at(1)));
    }

    void problemsAreTold_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString book = QStringLiteral("BOOK");
        // Status 2 marks argument faults found before any book is used. Status 1 marks messages
        // that come back from the window's code.
        QTest::newRow("no format") << QStringList{QStringLiteral("export"), book, QStringLiteral("--out"),
                                                  QStringLiteral("OUT")}
                                   << 2 << QStringLiteral("no --format given");
        QTest::newRow("unknown column") << QStringList{QStringLiteral("export"),    book,
                                                       QStringLiteral("--format"),  QStringLiteral("fixed"),
                                                       QStringLiteral("--out"),     QStringLiteral("OUT"),
                                                       QStringLiteral("--columns"), QStringLiteral("price,colour")}
                                        << 2 << QStringLiteral("unknown column \"colour\"");
        QTest::newRow("MEP columns are fixed") << QStringList{QStringLiteral("export"),    book,
                                                              QStringLiteral("--format"),  QStringLiteral("mep"),
                                                              QStringLiteral("--out"),     QStringLiteral("OUT"),
                                                              QStringLiteral("--columns"), QStringLiteral("price")}
                                               << 2 << QStringLiteral("--columns does not apply");
        // OUT/.XLS becomes a path whose file name has nothing before its extension, which the
        // window reports as no name given.
        QTest::newRow("short spreadsheet name") << QStringList{QStringLiteral("export"),   book,
                                                               QStringLiteral("--format"), QStringLiteral("xlsx"),
                                                               QStringLiteral("--out"),    QStringLiteral("OUT/.XLS")}
                                                << 1 << QStringLiteral("Export file name not specified.");
        QTest::newRow("compare without other book")
            << QStringList{QStringLiteral("compare"), book} << 2 << QStringLiteral("no --with book given");
        QTest::newRow("compare with an empty book")
            << QStringList{QStringLiteral("compare"), book, QStringLiteral("--with"), QStringLiteral("EMPTY")} << 1
            << QStringLiteral(" contains no data.");
    }

    void problemsAreTold() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        TestEnvironment env;
        const QString book = MakeBookWithParts(env.root() + QStringLiteral("book.prb"), Parts(12.5));
        // A book with no parts, for the compare that must report that it contains no data.
        const QString empty = MakeBookWithParts(env.root() + QStringLiteral("empty.prb"), {});
        for (QString& argument : arguments) {
            // The placeholders are replaced inside each argument, so OUT/.XLS keeps its tail after
            // the root's out path is put in.
            argument.replace(QLatin1String("BOOK"), book).replace(QLatin1String("EMPTY"), empty);
            argument.replace(QLatin1String("OUT"), env.root() + QStringLiteral("out"));
        }
        const CliRun run = RunCli(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_CliExport.moc"
