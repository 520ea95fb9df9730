#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"
#include "app/SettingsStore.h"

#include "engine/Connection.h"

#include "shared/VersionInfo.h"

#include <QTest>

class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void infoAndDumpOfADemoBook() {
        TestEnvironment env;
        const QString folder = env.root() + QStringLiteral("demo");
        QCOMPARE(RunCli({QStringLiteral("demo"), folder, QStringLiteral("--parts"), QStringLiteral("40"),
                         QStringLiteral("--companies"), QStringLiteral("2")})
                     .status,
                 0);
        const CliRun info = RunCli({QStringLiteral("info"), folder + QStringLiteral("/Defprices.prb")});
        QCOMPARE(info.status, 0);
        QVERIFY2(info.out.contains(QStringLiteral("  Parts                    40 rows")), qPrintable(info.out));
        QVERIFY(info.out.contains(QStringLiteral("Price book, format version 11300")));
        QVERIFY(info.out.contains(QStringLiteral("  Version: 11300")));

        const CliRun dump = RunCli({QStringLiteral("dump"), folder + QStringLiteral("/Defprices.prb"),
                                    QStringLiteral("categories"), QStringLiteral("--csv")});
        QCOMPARE(dump.status, 0);
        QVERIFY(dump.out.startsWith(QStringLiteral("ID,CatNo,")));
        QVERIFY(dump.out.contains(QStringLiteral(",00,")));
    }

    void jetFilesReadToo() {
        const QString fixtures = TestEnvironment::sharedFixtures();
        if (fixtures.isEmpty())
            QSKIP("the shared Jet fixtures are not beside this checkout");
        const CliRun dump =
            RunCli({QStringLiteral("dump"), fixtures + QStringLiteral("jet/password_V2003_with-password.mdb"),
                    QStringLiteral("Table1"), QStringLiteral("--csv")});
        QCOMPARE(dump.status, 0);
        QCOMPARE(dump.out, QStringLiteral("ID,Data\n1,One\n2,Two\n3,Three\n"));
    }

    void versionBlockOfAProgram() {
        const CliRun run = RunCli({QStringLiteral("version"),
                                   QCoreApplication::applicationDirPath() + QStringLiteral("/halvorn-pricing-cli")});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("CompanyName: Halvorn Fire & Fabrication\n")), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("FileVersion: ") +
                                 ReadVersionBlock(QCoreApplication::applicationFilePath()).fileVersion + '\n'));
        QVERIFY(run.out.contains(QStringLiteral("InternalName: halvorn-pricing-cli\n")));
        QVERIFY(run.out.contains(QStringLiteral("ProductName: Halvorn Pricing\n")));
    }

    void problemsAreOneClearLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown kind") << QStringList{"info", "@file"} << QByteArray("hello, not a database\n")
                                      << "is not a database of a known kind";
        QTest::newRow("wrong password or damaged") << QStringList{"info", "@file"} << QByteArray(4096, 'x')
                                                   << "Wrong database password or not a price book file";
        QTest::newRow("missing file") << QStringList{"dump", "/nonexistent/book.prb", "Parts"} << QByteArray()
                                      << "/nonexistent/book.prb";
        QTest::newRow("usage") << QStringList{"dump", "only-one"} << QByteArray() << "usage: dump FILE TABLE";
        QTest::newRow("no version block") << QStringList{"version", "@file"}
                                          << QByteArray("\x7f"
                                                        "ELF not ours")
                                          << "holds no version block";
        QTest::newRow("version usage") << QStringList{"version"} << QByteArray()
                                       << "usage: halvorn-pricing-cli version FILE";
    }
    void problemsAreOneClearLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TestEnvironment env;
        const QString file = env.writeFile(QStringLiteral("input.prb"), content);
        arguments.replaceInStrings(QStringLiteral("@file"), file);
        const CliRun run = RunCli(arguments);
        QVERIFY(run.status != 0);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // A command that runs into an error nobody handles below it (here a book whose System table lacks a field the
    // search reads) ends with one line on standard error and a failure status, not with an abort.
    void unexpectedErrorsEndInAMessage_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("dropped");
        QTest::newRow("System without PriceDate") << "System"
                                                  << "PriceDate";
        QTest::newRow("System without Company") << "System"
                                                << "Company";
    }
    void unexpectedErrorsEndInAMessage() {
        QFETCH(QString, table);
        QFETCH(QString, dropped);
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        {
            Connection connection;
            QVERIFY(connection.open(book, DatabasePassword()).has_value());
            QStringList kept = connection.columnNames(table);
            QVERIFY(kept.removeAll(dropped) == 1);
            for (QString& column : kept)
                column = Connection::quoteIdentifier(column);
            // The engine's SQLite has no DROP COLUMN.
            for (const QString& sql :
                 {QStringLiteral("ALTER TABLE %1 RENAME TO Old").arg(table),
                  QStringLiteral("CREATE TABLE %1 AS SELECT %2 FROM Old").arg(table, kept.join(',')),
                  QStringLiteral("DROP TABLE Old")})
                QVERIFY2(connection.exec(sql).has_value(), qPrintable(sql));
        }
        const CliRun run = RunCli({QStringLiteral("search"), book, QStringLiteral("PIPE")});
        QVERIFY2(run.status != -1, qPrintable(run.err)); // -1: the program crashed (an abort)
        QVERIFY2(!run.err.contains(QLatin1String("terminate")), qPrintable(run.err));
        if (run.status != 0) {
            QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
            QVERIFY2(run.err.startsWith(QLatin1String("halvorn-pricing-cli")), qPrintable(run.err));
        }
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_Cli.moc"
