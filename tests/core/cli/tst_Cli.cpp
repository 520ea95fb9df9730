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

    // Every command's help names each option the command takes; "--help" after a "--" is a
    // search word, not a request for help.
    void helpOfEachCommand_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("overview") << QStringList{"--help"}
                                  << QStringList{"info FILE",        "dump FILE",   "demo FOLDER",  "search BOOK",
                                                 "po BOOK",          "export BOOK", "compare BOOK", "marks BOOK",
                                                 "import PRICEFILE", "print BOOK",  "version FILE", "COMMAND --help"};
        QTest::newRow("dump") << QStringList{"dump", "--help"} << QStringList{"--csv"};
        QTest::newRow("demo") << QStringList{"help", "demo"} << QStringList{"--parts", "--companies", "--seed"};
        QTest::newRow("search") << QStringList{"search", "book.prb", "--help"}
                                << QStringList{"--category", "--group",          "--include-zero",
                                               "--admin",    "--no-zorvan-only", "--include-no-zorvan",
                                               "--spanish",  "--imported",       "--matl",
                                               "--csv"};
        QTest::newRow("po") << QStringList{"po", "--help"}
                            << QStringList{"--write",    "--add",        "--totals", "--clear",  "--po-number",
                                           "--job-name", "--other-info", "--markup", "--factor", "--groups"};
        QTest::newRow("export") << QStringList{"export", "-h"}
                                << QStringList{"--format",         "--out",         "--columns", "--titles",
                                               "--no-quotes",      "--keep-spaces", "--replace", "--price-last",
                                               "--three-decimals", "--category",    "--group",   "--include-zero",
                                               "--spanish"};
        QTest::newRow("compare") << QStringList{"compare", "--help"}
                                 << QStringList{"--with", "--changed-only", "--csv"};
        QTest::newRow("marks") << QStringList{"help", "marks"}
                               << QStringList{"--save", "--restore", "--from-sheet", "--column",   "--location",
                                              "--matl", "--all",     "--none",       "--customer", "--imported"};
        QTest::newRow("import") << QStringList{"import", "--help"}
                                << QStringList{"--matl",  "--company", "--companies", "--out",    "--kind",
                                               "--plant", "--labor",   "--no-labor",  "--replace"};
        QTest::newRow("print") << QStringList{"print", "--help"}
                               << QStringList{"--pdf",   "--text",    "--columns",     "--category", "--group",
                                              "--words", "--spanish", "--listno-sort", "--settings", "--matl"};
        QTest::newRow("po e-mail") << QStringList{"po", "--help"}
                                   << QStringList{"--csv",    "--send", "--smtp",
                                                  "--tls",    "--user", "--from",
                                                  "--to",     "--name", "--accept-self-signed",
                                                  "--timeout"};
        QTest::newRow("categories") << QStringList{"categories", "--help"}
                                    << QStringList{"--list", "--add", "--delete", "--copy-to"};
        QTest::newRow("groups") << QStringList{"groups", "--help"}
                                << QStringList{"--groups", "--list", "--set", "--markup", "--onfactor"};
        QTest::newRow("newbook") << QStringList{"newbook", "--help"}
                                 << QStringList{"--company", "--companies", "--out", "--replace"};
        QTest::newRow("repair") << QStringList{"repair", "--help"} << QStringList{"repair BOOK", "kept"};
        QTest::newRow("version") << QStringList{"version", "--help"} << QStringList{"version FILE"};
    }
    void helpOfEachCommand() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, mentions);
        const CliRun run = RunCli(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith(QStringLiteral("Usage:")));
        for (const QString& mention : mentions)
            QVERIFY2(run.out.contains(mention), qPrintable(mention));
    }

    void helpAfterTheEndOfOptionsIsAWord() {
        TestEnvironment env;
        const CliRun run = RunCli({QStringLiteral("search"), env.root() + QStringLiteral("missing.prb"),
                                   QStringLiteral("--"), QStringLiteral("--help")});
        QVERIFY(run.status != 0);
        QVERIFY(!run.out.startsWith(QStringLiteral("Usage:")));
        const CliRun unknown = RunCli({QStringLiteral("help"), QStringLiteral("frobnicate")});
        QCOMPARE(unknown.status, 2);
        QVERIFY(unknown.err.contains(QStringLiteral("unknown command")));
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
