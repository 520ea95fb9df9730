/*
 * Runs the command-line repair on a book whose damaged page makes it unsearchable, and on files
 * that hold no database. Each case checks the exit status, the printed text and the files left in
 * the folder. Each test builds its own TestEnvironment, so the tests share no state.
 */
#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// The repair on the command line: the window's repair, its counts printed.
class TestCliRepair : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDamagedBookIsRebuilt() {
        TestEnvironment env;
        const QString book = MakeLargeTestBook(env.root() + QStringLiteral("Book.prb"), 3000);
        QVERIFY(!book.isEmpty());
        // The page is half the file's size in 1024-byte units, so it sits in the middle of the
        // book. For example, a 2,048,000-byte file gives 2000 / 2 = page 1000.
        QVERIFY(DamagePage(book, QFileInfo(book).size() / 1024 / 2));
        // A failing search first confirms that the damage can be seen before the repair runs.
        QVERIFY(RunCli({QStringLiteral("search"), book}).status != 0);

        const CliRun run = RunCli({QStringLiteral("repair"), book});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(QStringLiteral("could not be read")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("\n   Parts: up to ")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Rows of the repaired book:\n")), qPrintable(run.out));
        // Exactly one Book.prb.damaged-* file must remain beside the book, and the repair's output
        // must name it by its full path.
        const QStringList kept = QDir(env.root()).entryList({QStringLiteral("Book.prb.damaged-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(run.out.contains(env.root() + kept.first()));
        QCOMPARE(RunCli({QStringLiteral("search"), book}).status, 0);
    }

    void whatCannotBeRebuiltFails_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::newRow("not a database") << QByteArray(4096, '\x11') << 1;
        QTest::newRow("empty file") << QByteArray() << 1;
    }
    void whatCannotBeRebuiltFails() {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        TestEnvironment env;
        const QString file = env.writeFile(QStringLiteral("Junk.prb"), content);
        const CliRun run = RunCli({QStringLiteral("repair"), file});
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(QStringLiteral("Repair Unsuccessful")), qPrintable(run.err));
        // The folder must still hold only Junk.prb, hidden files included, so a failed repair
        // leaves no copy or side file behind.
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Junk.prb")});
        // Without a file argument the status is 2, which is kept apart from the status 1 of a file
        // that cannot be rebuilt.
        QCOMPARE(RunCli({QStringLiteral("repair")}).status, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliRepair)
#include "tst_CliRepair.moc"
