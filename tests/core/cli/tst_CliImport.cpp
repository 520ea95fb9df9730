#include "CliRunner.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <QFile>
#include <QTest>

// The import command runs the window's import on the demo's files; these check that the
// arguments reach it and that a failed import makes no book and a failing status.
class TestCliImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importDemoPriceFile() {
        TestEnvironment env;
        const QString demo = env.root() + QStringLiteral("demo");
        QCOMPARE(RunCli({QStringLiteral("demo"), demo, QStringLiteral("--parts"), QStringLiteral("80"),
                         QStringLiteral("--companies"), QStringLiteral("1")})
                     .status,
                 0);
        // the templates the build puts beside the program
        for (const char* name : {"PrbInit", "PRBCats"})
            QVERIFY(CreateDatabaseFromSchema(env.programFolder() + QLatin1String(name) + QStringLiteral(".mdb"),
                                             QLatin1String(name), DatabasePassword()));
        const QString book = env.root() + QStringLiteral("Base.prb");
        const QStringList common = {QStringLiteral("--matl"),      demo + QStringLiteral("/Matl.mdb"),
                                    QStringLiteral("--company"),   QStringLiteral("1"),
                                    QStringLiteral("--companies"), demo + QStringLiteral("/PrbComp.mdb")};
        const QString legacy = demo + QStringLiteral("/ZORVAN.TXT");
        // An import killed before its end left its half-written book under a hidden name.
        const QString leftover = env.writeFile(QStringLiteral(".Base.prb.x1Y2z3"), "half a book");
        CliRun run = RunCli(
            QStringList{QStringLiteral("import"), legacy, QStringLiteral("--out"), book, QStringLiteral("--no-labor")} +
            common);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("Created: ") + book));
        QVERIFY(run.out.contains(QStringLiteral("Base file created from: ZORVAN.TXT")));
        QVERIFY(!run.out.contains(QStringLiteral("Including Labor")));
        QVERIFY(!QFile::exists(leftover));

        // an existing book stays unless --replace
        run = RunCli(QStringList{QStringLiteral("import"), legacy, QStringLiteral("--out"), book} + common);
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(QStringLiteral("--replace")));

        // a price file that is no price list: the window's message, no book
        const QString bad = env.writeFile(QStringLiteral("bad.txt"), QByteArray("\x7f"
                                                                                "ELF\0\0binary",
                                                                                12));
        const QString badBook = env.root() + QStringLiteral("Bad.prb");
        run = RunCli(QStringList{QStringLiteral("import"), bad, QStringLiteral("--out"), badBook} + common);
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(QStringLiteral("Import file not correctly formatted.")));
        QVERIFY(!QFile::exists(badBook));

        run = RunCli(QStringList{QStringLiteral("import"), legacy, QStringLiteral("--out"), badBook,
                                 QStringLiteral("--kind"), QStringLiteral("pdf")} +
                     common);
        QCOMPARE(run.status, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_CliImport.moc"
