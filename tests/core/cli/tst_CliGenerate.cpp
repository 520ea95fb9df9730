/*
 * Runs the command-line generate action end to end and checks its result. The two template
 * databases are first laid beside the program. The demo command then builds a data folder of
 * marked companies, and generate is run into a books folder; the test checks the printed report,
 * the report file and the PRB files made. A second run with the same arguments must find nothing
 * marked, so the two runs must happen in this order. A data-driven case checks that bad arguments
 * give status 2 and a runtime failure gives status 1, each with a prefixed error line.
 */
#include "CliRunner.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/SchemaFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The generation run from the command line: the demo's marked companies into a folder.
class TestCliGenerate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generatesTheMarkedCompaniesWithTheReport() {
        TestEnvironment env;
        // The templates lie beside the program.
        for (const char* name : {"PrbInit", "PRBCats"})
            QVERIFY(CreateDatabaseFromSchema(env.programFolder() + QLatin1String(name) + QStringLiteral(".mdb"),
                                             QLatin1String(name), DatabasePassword()));
        // data receives the demo's PrbComp.mdb and Matl.mdb and also serves as --source. books is
        // the --out folder, created before the run; the "missing folder" usage row shows that a
        // nonexistent --out makes generate fail.
        const QString data = env.root() + QStringLiteral("data/");
        const QString books = env.root() + QStringLiteral("books/");
        QVERIFY(QDir().mkpath(books));
        // The demo builds 120 parts and 3 companies. Its status must be 0, or generate below has
        // nothing to work on.
        const CliRun demo = RunCli({QStringLiteral("demo"), data, QStringLiteral("--parts"), QStringLiteral("120"),
                                    QStringLiteral("--companies"), QStringLiteral("3")});
        QCOMPARE(demo.status, 0);
        // Both generate runs share these arguments, so the second run differs from the first only
        // by lacking --jobs.
        const QStringList common{QStringLiteral("generate"),
                                 QStringLiteral("--companies"),
                                 data + QStringLiteral("PrbComp.mdb"),
                                 QStringLiteral("--matl"),
                                 data + QStringLiteral("Matl.mdb"),
                                 QStringLiteral("--source"),
                                 data,
                                 QStringLiteral("--out"),
                                 books};

        const CliRun run = RunCli(common + QStringList{QStringLiteral("--jobs"), QStringLiteral("2")});
        // On failure, both stderr and stdout are printed to show why.
        QVERIFY2(run.status == 0, qPrintable(run.err + run.out));
        QVERIFY(run.out.startsWith(QStringLiteral("The following actions were performed when creating PRB files ")));
        QVERIFY(run.out.contains(QStringLiteral(" : New PRB file created with ")));
        // section(sep, 1) takes everything after the first "Report: ", and trimmed() drops the
        // newline. The path must name an existing file inside the data folder.
        const QString report = run.out.section(QStringLiteral("Report: "), 1).trimmed();
        QVERIFY2(QFileInfo(report).isFile() && report.startsWith(data), qPrintable(report));
        const QStringList made = QDir(books).entryList({QStringLiteral("*.PRB")}, QDir::Files);
        // At least one base book and at least two books in all, so more than the base alone was
        // produced.
        QVERIFY(made.filter(QStringLiteral("-Base.PRB")).size() >= 1);
        QVERIFY(made.size() >= 2);

        // The marks were cleared: nothing is left to do.
        const CliRun again = RunCli(common);
        // Status 1 is the runtime-failure code, distinct from the 2 that usageProblems expects for
        // argument errors.
        QCOMPARE(again.status, 1);
        QVERIFY(again.err.contains(QStringLiteral("No customers selected")));
    }

    // Each row pairs generate arguments with the expected exit status. It is 2 for argument
    // problems caught before any work, and 1 when the arguments parse but the named folders do not
    // exist.
    void usageProblems_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("no out folder") << QStringList{QStringLiteral("--companies"), QStringLiteral("x.mdb")} << 2;
        QTest::newRow("jobs not a number") << QStringList{QStringLiteral("--jobs"), QStringLiteral("many")} << 2;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), QStringLiteral("1")} << 2;
        QTest::newRow("missing folder") << QStringList{QStringLiteral("--companies"), QStringLiteral("x.mdb"),
                                                       QStringLiteral("--matl"),      QStringLiteral("m.mdb"),
                                                       QStringLiteral("--source"),    QStringLiteral("/nonexistent"),
                                                       QStringLiteral("--out"),       QStringLiteral("/nonexistent")}
                                        << 1;
    }
    void usageProblems() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        TestEnvironment env;
        // generate is prepended to every row. Whatever the status, stderr must begin with the
        // program name and subcommand prefix.
        const CliRun run = RunCli(QStringList{QStringLiteral("generate")} + arguments);
        QCOMPARE(run.status, status);
        QVERIFY(run.err.startsWith(QStringLiteral("halvorn-pricing-cli generate: ")));
    }
};

QTEST_GUILESS_MAIN(TestCliGenerate)
#include "tst_CliGenerate.moc"
