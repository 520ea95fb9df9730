/*
 * Runs the command-line program through RunCli on books made fresh in a temporary environment, and
 * checks its exit status, standard output and standard error. One test adds, lists, refuses,
 * deletes and copies categories across a folder of books that also holds a damaged file. The other
 * sets and lists group factors in a groups database made from its schema. In these checks status 1
 * follows a refused or failed operation and status 2 a value that is not a number.
 */
#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/SchemaFiles.h"

#include <QDir>
#include <QTest>

// The categories and groups commands run the maintenance windows' core code.
class TestCliCategories : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The steps depend on each other: the listing taken after the add is the expected output after
    // the refused add, and its first category is the one then deleted.
    void categoriesEditedAndCopied() {
        TestEnvironment env;
        // The trailing slash lets file names be appended directly. The folder ends up holding
        // A.prb, B.prb and Damaged.prb, each of which the later copy visits.
        const QString folder = env.root() + QStringLiteral("books/");
        QDir().mkpath(folder);
        const QString book = MakeTestBook(folder + QStringLiteral("A.prb"));
        const QString other = MakeTestBook(folder + QStringLiteral("B.prb"));
        // 4096 bytes of 'x' carry the book extension but are not a database, so the copy run has
        // exactly one file to skip.
        env.writeFile(QStringLiteral("books/Damaged.prb"), QByteArray(4096, 'x'));

        QCOMPARE(RunCli({QStringLiteral("categories"), book, QStringLiteral("--add"), QStringLiteral("77"),
                         QStringLiteral("Valves")})
                     .status,
                 0);
        const CliRun listed = RunCli({QStringLiteral("categories"), book, QStringLiteral("--list")});
        QCOMPARE(listed.status, 0);
        // A listing line is the number, a tab and the name. Requiring a newline on both sides
        // makes the match a whole line, so a line such as "177\tValves" would not match.
        QVERIFY2(listed.out.contains(QLatin1String("\n77\tValves\n")), qPrintable(listed.out));
        // A longer number would be cut to an existing one: refused, the list as it was.
        const CliRun tooLong = RunCli({QStringLiteral("categories"), book, QStringLiteral("--add"),
                                       QStringLiteral("773"), QStringLiteral("Long")});
        QCOMPARE(tooLong.status, 1);
        QVERIFY2(tooLong.err.contains(QLatin1String("more than two characters")), qPrintable(tooLong.err));
        // The whole listing equals the one taken before, which proves the refused add wrote
        // nothing.
        QCOMPARE(RunCli({QStringLiteral("categories"), book, QStringLiteral("--list")}).out, listed.out);
        // Field 0 of a tab section is the text before the first tab, which is the number of the
        // first listed category.
        const QString first = listed.out.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(RunCli({QStringLiteral("categories"), book, QStringLiteral("--delete"), first}).status, 0);
        // After the delete the listing may no longer begin with that number and a tab.
        QVERIFY(!RunCli({QStringLiteral("categories"), book, QStringLiteral("--list")})
                     .out.startsWith(first + QLatin1Char('\t')));
        const CliRun missing =
            RunCli({QStringLiteral("categories"), book, QStringLiteral("--delete"), QStringLiteral("ZZ")});
        // Deleting a category that does not exist fails with status 1 rather than passing
        // silently.
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.err.contains(QLatin1String("no category ZZ")));

        // The damaged book is reported and the run fails; the others are done.
        const CliRun copied = RunCli({QStringLiteral("categories"), book, QStringLiteral("--copy-to"), folder});
        // The target folder also holds the source book, so A.prb is reported as updated too. A
        // single skipped file makes the whole run return 1 even though both real books were
        // updated.
        QCOMPARE(copied.status, 1);
        QCOMPARE(copied.out, QStringLiteral("Updated: A.prb\nUpdated: B.prb\n"
                                            "Skipped: Damaged.prb: the file is damaged or is not a price book\n"));
        // After the copy, B's categories list exactly as A's do.
        QCOMPARE(RunCli({QStringLiteral("categories"), other, QStringLiteral("--list")}).out,
                 RunCli({QStringLiteral("categories"), book, QStringLiteral("--list")}).out);
    }

    void groupFactors() {
        TestEnvironment env;
        // Neither the set nor the list run passes --groups, so they depend on the groups database
        // the command finds on its own; this one is made in the root, beside the book.
        const QString book = MakeTestBook(env.root() + QStringLiteral("A.prb"));
        const QString groups = env.root() + QStringLiteral("Groups.mdb");
        QVERIFY(CreateDatabaseFromSchema(groups, QStringLiteral("GroupsInit"), DatabasePassword()));
        // The markup 1.33339 is read back as 1.3334, rounded to four places. An on-factor of 0
        // lists as an empty last field.
        QCOMPARE(RunCli({QStringLiteral("groups"), book, QStringLiteral("--set"), QStringLiteral("01"),
                         QStringLiteral("--markup"), QStringLiteral("1.33339"), QStringLiteral("--onfactor"),
                         QStringLiteral("0")})
                     .status,
                 0);
        const CliRun listed = RunCli({QStringLiteral("groups"), book, QStringLiteral("--list")});
        QCOMPARE(listed.status, 0);
        QVERIFY2(listed.out.contains(QLatin1String("01\tBlack Steel Pipe\t1.3334\t\n")), qPrintable(listed.out));

        const CliRun unknown = RunCli({QStringLiteral("groups"), book, QStringLiteral("--set"), QStringLiteral("ZZ"),
                                       QStringLiteral("--markup"), QStringLiteral("1"), QStringLiteral("--onfactor"),
                                       QStringLiteral("1")});
        // An unknown group code is refused with status 1 and a message that names it.
        QCOMPARE(unknown.status, 1);
        QVERIFY(unknown.err.contains(QLatin1String("no group ZZ")));
        // A markup that is not a number is an argument error, so the status is 2, not 1.
        QCOMPARE(RunCli({QStringLiteral("groups"), book, QStringLiteral("--set"), QStringLiteral("01"),
                         QStringLiteral("--markup"), QStringLiteral("abc"), QStringLiteral("--onfactor"),
                         QStringLiteral("1")})
                     .status,
                 2);
        // A --groups path to a file that does not exist makes even a plain listing fail.
        const CliRun elsewhere = RunCli({QStringLiteral("groups"), book, QStringLiteral("--groups"),
                                         env.root() + QStringLiteral("none.mdb"), QStringLiteral("--list")});
        QCOMPARE(elsewhere.status, 1);
    }
};

QTEST_GUILESS_MAIN(TestCliCategories)
#include "tst_CliCategories.moc"
