/*
 * Tests the order commands: writing a .QPO file from the book's quantities, adding quantities back
 * from such a file, clearing quantities, and choosing the folder for order files. Each test starts
 * from OrderBook's known order and answers dialogs through the environment's ScriptedPrompter. The
 * prompter hands out scripted answers in the order they are asked and records every caption and
 * text for comparison afterwards. RecordingHost stands in for the window: it returns preset other
 * information and logs the status calls in order. The written file is compared byte for byte with
 * a committed fixture.
 */
#include "OrderBook.h"

#include "CommittedFixtures.h"

#include "app/AppState.h"
#include "po/OtherInformation.h"
#include "po/PoCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// A window that is not there: the other information it would return, and the status texts.
class RecordingHost : public PoCommandHost {
public:
    // Returned as is by every askOtherInformation call. asked counts those calls, so a test can
    // tell whether the question came up at all.
    OtherInformation info;
    // Holds "start", each status text and "end", in the order the command calls them.
    QStringList status;
    int asked = 0;

    OtherInformation askOtherInformation() override {
        ++asked;
        return info;
    }
    void startStatus() override { status << QStringLiteral("start"); }
    void showStatus(const QString& text) override { status << text; }
    void endStatus() override { status << QStringLiteral("end"); }
    void keepResponsive() override {}
};

// A missing or unreadable file gives an empty array, so the comparison fails instead of the test
// stopping.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPoCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createAsksForTheNameAndWrites() {
        OrderBook order;
        ScriptedPrompter& prompter = order.env.prompter();
        RecordingHost host;
        host.info = OrderBook::riversideInformation();
        const QString folder = order.env.root() + QStringLiteral("po/");
        QVERIFY(QDir().mkpath(folder));

        // Only the name is scripted. With no answer left, the later e-mail question counts as
        // declined, as sendByEmail shows below.
        prompter.script({QStringLiteral("May order.txt")});
        // The typed name already has an extension, so it is kept as typed. Compare "free", which
        // becomes free.QPO in zeroTotalIsReported.
        const auto created = CreatePoFile(order.book, OrderBook::header(), folder, false, host);
        QVERIFY(created.has_value());
        QCOMPARE(created->path, folder + QStringLiteral("May order.txt"));
        // Five ordered items: parts 2, 3, 4, 5 and 7 are above zero. Part 6 has Qty 0 and part 8
        // has -2, so neither is counted.
        QCOMPARE(created->items, 5);
        // An order above zero is offered for e-mail.
        QCOMPARE(prompter.captions(),
                 (QStringList{QStringLiteral("PO File Name"), QStringLiteral("Email as attachment")}));
        QCOMPARE(prompter.asked().first().text,
                 QStringLiteral("Enter the file name (without any extension for .QPO, or add extension)"));
        QCOMPARE(prompter.last().text, QStringLiteral("Do you wish to email this file to Halvorn now?"));
        QVERIFY(!created->sendByEmail);
        QCOMPARE(host.status.first(), QStringLiteral("start"));
        // The first status step shows item 1 of the five counted above.
        QCOMPARE(host.status.at(1), QStringLiteral(" Creating PO:  Checking: 1 / 5"));
        QCOMPARE(host.status.last(), QStringLiteral("end"));
        const QByteArray written = contentOf(created->path);
        QCOMPARE(written, CommittedFixture(QStringLiteral("po/Riverside.QPO")));

        // The same name again: No keeps the file; Yes replaces it, and the review opens it.
        order.exec("UPDATE Parts SET Qty = 1 WHERE ID = 1");
        prompter.clear();
        prompter.script({QStringLiteral("May order.txt"), QStringLiteral("no")});
        // Answering "no" to the overwrite question returns nothing, and the bytes on disk stay as
        // they were.
        QVERIFY(!CreatePoFile(order.book, OrderBook::header(), folder, false, host).has_value());
        QCOMPARE(prompter.last().caption, QStringLiteral("Confirmation"));
        QCOMPARE(prompter.last().text,
                 QStringLiteral("File \"") + folder + QStringLiteral("May order.txt\" already exists.  Overwrite?"));
        QCOMPARE(contentOf(created->path), written);
        prompter.clear();
        prompter.script(
            {QStringLiteral("May order.txt"), QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes")});
        // The fourth argument true makes the command open the new file after the File Created
        // message. The prompter records this as a request with an empty caption and kind "open",
        // shown at index 3.
        const auto replaced = CreatePoFile(order.book, OrderBook::header(), folder, true, host);
        QVERIFY(replaced.has_value());
        // Six items now, because part 1 joined the five.
        QCOMPARE(replaced->items, 6);
        QVERIFY(replaced->sendByEmail);
        QCOMPARE(prompter.captions(),
                 (QStringList{QStringLiteral("PO File Name"), QStringLiteral("Confirmation"),
                              QStringLiteral("File Created"), QString(), QStringLiteral("Email as attachment")}));
        QCOMPARE(prompter.asked().at(3).kind, QStringLiteral("open"));
        QCOMPARE(prompter.asked().at(3).text, folder + QStringLiteral("May order.txt"));
    }

    // The command ends early, with the message the case has, and no file is left behind.
    void createEndsEarly_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QString>("caption"); // of the last message; empty: only the name was asked
        // The "nothing ordered" row zeroes every quantity, so the EMPTY message comes before any
        // name question. ".." leaves no usable name, and "sub.dir" collides with the folder made
        // below.
        QTest::newRow("nothing ordered") << QStringList{} << false << "EMPTY";
        QTest::newRow("name cancelled") << QStringList{} << true << "PO File Name";
        QTest::newRow("blank name") << QStringList{"   "} << true << "PO File Name";
        QTest::newRow("no file name left") << QStringList{".."} << true << "INVALID";
        QTest::newRow("a folder's name") << QStringList{"sub.dir"} << true << "INVALID";
    }
    void createEndsEarly() {
        QFETCH(QStringList, answers);
        QFETCH(bool, ordered);
        QFETCH(QString, caption);
        OrderBook order;
        if (!ordered)
            order.exec("UPDATE Parts SET Qty = 0");
        const QString folder = order.env.root() + QStringLiteral("po/");
        // The subfolder exists only so that the "sub.dir" row hits a folder's name. entryList with
        // QDir::Files ignores it when checking that no file was left.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("sub.dir")));
        order.env.prompter().script(answers);
        RecordingHost host;
        QVERIFY(!CreatePoFile(order.book, OrderBook::header(), folder, true, host).has_value());
        QCOMPARE(order.env.prompter().last().caption, caption);
        // None of the early exits reaches the other-information question.
        QCOMPARE(host.asked, 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        if (caption == QLatin1String("EMPTY"))
            QCOMPARE(order.env.prompter().last().text, QStringLiteral("No quantities were found to create a PO."));
        if (caption == QLatin1String("INVALID"))
            QCOMPARE(order.env.prompter().last().text,
                     QStringLiteral("File name is not allowed.  Please only include Letters & Numbers."));
    }

    void zeroTotalIsReported() {
        OrderBook order;
        // With every price zero the total is zero. The file is still written, and the only change
        // is the message at the end.
        order.exec("UPDATE Parts SET Price = 0");
        order.env.prompter().script({QStringLiteral("free")});
        RecordingHost host;
        const auto created = CreatePoFile(order.book, OrderBook::header(), order.env.root(), false, host);
        QVERIFY(created.has_value());
        QVERIFY(QFile::exists(order.env.root() + QStringLiteral("free.QPO")));
        // A zero order is not offered for e-mail.
        QCOMPARE(order.env.prompter().last().caption, QStringLiteral("ZERO TOTAL"));
        QCOMPARE(order.env.prompter().last().text, QStringLiteral("Total price for this PO is Zero."));
        QVERIFY(!created->sendByEmail);
    }

    void addAsksAndReports() {
        OrderBook order;
        ScriptedPrompter& prompter = order.env.prompter();
        const QString before = order.quantities();
        order.env.prompter().script({QStringLiteral("no")});
        // Declining the opening question returns false and asks nothing more.
        QVERIFY(!AddQuantitiesCommand(order.book, order.env.root()));
        QCOMPARE(prompter.last().text, QStringLiteral("This will add Quantities from an Existing QPO file.\r\nYou may "
                                                      "need to Clear the Quantities first if you do not want those "
                                                      "added to this addition.\r\nContinue?"));
        QCOMPARE(prompter.asked().size(), 1);

        // A plain text file without the order's heading is refused by name under INVALID FILE.
        const QString notAnOrder = order.env.writeFile(QStringLiteral("notes.txt"), "Shopping list\r\n");
        prompter.script({QStringLiteral("yes"), notAnOrder});
        QVERIFY(!AddQuantitiesCommand(order.book, order.env.root()));
        QCOMPARE(prompter.last().caption, QStringLiteral("INVALID FILE"));
        QCOMPARE(prompter.last().text, QStringLiteral("Not a valid PO file: ") + notAnOrder);

        prompter.script({QStringLiteral("yes"), notAnOrder + QStringLiteral(".gone")});
        QVERIFY(!AddQuantitiesCommand(order.book, order.env.root()));
        QCOMPARE(prompter.last().caption, QStringLiteral("Not Found"));
        QCOMPARE(prompter.last().text, QStringLiteral("Could not open file ") + notAnOrder + QStringLiteral(".gone"));

        // Each unknown item has its message up to ten; the rest are counted in one.
        QByteArray strangers = "PO for Halvorn Fire & Fabrication\r\n     Qty Pentrac\r\n";
        for (int i = 1; i <= 12; ++i)
            strangers += "       1 NOT-" + QByteArray::number(i) + "\r\n";
        const QString path = order.env.writeFile(QStringLiteral("strangers.QPO"), strangers);
        prompter.clear();
        prompter.script({QStringLiteral("yes"), path});
        QVERIFY(AddQuantitiesCommand(order.book, order.env.root()));
        // 11 = ten single messages for the first ten unknown items, plus one summary for the
        // remaining 12 - 10 = 2.
        QCOMPARE(prompter.captions().count(QStringLiteral("QPO problem")), 11);
        // Prompt 0 is the Continue question, prompt 1 the file choice, and prompt 2 the first
        // unknown item.
        QCOMPARE(prompter.asked().at(2).text, QStringLiteral("Could not find item:  "));
        QVERIFY(prompter.asked().at(2).icon == Prompter::Icon::Warning);
        QCOMPARE(prompter.last().text, QStringLiteral("2 more items of the file could not be found."));
        // The file choice starts in the folder passed to the command.
        QCOMPARE(prompter.asked().at(1).text, order.env.root());
        // Unknown items add nothing, so the quantities are unchanged even though the command
        // returns true.
        QCOMPARE(order.quantities(), before);
    }

    // A file the program was started with: the question names it, no file is chosen, and the
    // quantities it holds come back into the book.
    void addGivenFile() {
        OrderBook order;
        ScriptedPrompter& prompter = order.env.prompter();
        const QString before = order.quantities();
        prompter.script({QStringLiteral("started")});
        RecordingHost host;
        // Writes started.QPO from the known order, then clears the book so that only the file
        // holds the quantities.
        QVERIFY(CreatePoFile(order.book, OrderBook::header(), order.env.root(), false, host).has_value());
        const QString path = order.env.root() + QStringLiteral("started.QPO");
        QVERIFY(ClearQuantities(order.book, order.env.root()));

        prompter.clear();
        prompter.script({QStringLiteral("no")});
        // Given a path, the command skips the file choice, and its Continue question names the
        // file.
        QVERIFY(!AddQuantitiesCommand(order.book, order.env.root(), path));
        QCOMPARE(prompter.last().text, QStringLiteral("This will add Quantities from the QPO file\r\n") + path +
                                           QStringLiteral("\r\nYou may need to Clear the Quantities first if you do "
                                                          "not want those added to this addition.\r\nContinue?"));
        QCOMPARE(order.quantities(), QString());

        prompter.clear();
        prompter.script({QStringLiteral("yes")});
        QVERIFY(AddQuantitiesCommand(order.book, order.env.root(), path));
        // Only the confirmation is asked, with no file choice and no problem messages.
        QCOMPARE(prompter.asked().size(), 1);
        // The order file holds the ordered (positive) quantities only: the -2 of part 8 stays out.
        QCOMPARE(before, QStringLiteral("2:3,3:4,4:10,5:1,7:2,8:-2"));
        QCOMPARE(order.quantities(), QStringLiteral("2:3,3:4,4:10,5:1,7:2"));
    }

    void clearDeletesTheRememberedText() {
        OrderBook order;
        // The remembered extra text is kept in a file under the given root, and clearing
        // quantities removes that file.
        const QString saved = SavedOtherInfoPath(order.env.root());
        QVERIFY(SaveOtherInfo(saved, {QStringLiteral("two hose valves")}));
        QVERIFY(ClearQuantities(order.book, order.env.root()));
        QCOMPARE(order.quantities(), QString());
        QVERIFY(!QFile::exists(saved));
    }

    void folderForPoFiles() {
        TestEnvironment env;
        // App() is shared application state, so the test sets both folders itself before choosing.
        App().prbFolder = env.root() + QStringLiteral("books/");
        App().poFolder = env.root();
        const QString chosen = env.root() + QStringLiteral("orders");
        QVERIFY(QDir().mkpath(chosen));
        // The chosen folder is scripted without a trailing slash and comes back stored with one.
        env.prompter().script({chosen});
        ChoosePoFolder(App());
        QCOMPARE(App().poFolder, chosen + QLatin1Char('/'));
        // The folder question starts at the current poFolder, which is the root.
        QCOMPARE(env.prompter().last().text, env.root());

        // A folder that cannot be written gives way to the price book folder.
        QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // A process that may write any folder cannot see the refusal, so the rest is skipped
        // rather than failed.
        if (QFileInfo(chosen).isWritable())
            QSKIP("running with rights that write any folder");
        env.prompter().script({chosen});
        ChoosePoFolder(App());
        // The caption is compared exactly as the command spells it.
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Vista Incompatability"));
        QCOMPARE(App().poFolder, App().prbFolder);
    }
};

QTEST_GUILESS_MAIN(TestPoCommands)
#include "tst_PoCommands.moc"
