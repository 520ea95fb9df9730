#include "TestBooks.h"
#include "TestEnvironment.h"

#include "book/TDBmod.h"
#include "view/ItemSelection.h"
#include "view/ItemSelectionHost.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString password = QStringLiteral("qzj");
const QString quotedGroup = QStringLiteral("Tom's \"Best\" Fittings");

class RecordingHost final : public ItemSelectionHost {
public:
    int closed = 0;
    int reopened = 0;
    bool zeroPricedIncluded = false;
    int includeRequests = 0;
    bool generating = false;

    void closeParts() override { ++closed; }
    void reopenParts() override { ++reopened; }
    bool includeZeroPriced() const override { return zeroPricedIncluded; }
    void includeZeroPricedItems() override {
        zeroPricedIncluded = true;
        ++includeRequests;
    }
    bool generatingBooks() const override { return generating; }
};

struct PartRow {
    const char* listNo;
    const char* abbr;
    const char* desc;
    const char* sizes;
    const char* finish;
    double price;
    const char* groupName;
    const char* kind;
    const char* type;
};

// A handful of parts: one item in two finishes with a size in both, a row without a kind, a
// zero-priced pipe, an abbreviation longer than the list shows and a group name with quotes.
const PartRow parts[] = {
    {"0001", "GRV90", "Grooved 90 elbow", "1", "Black", 2.0, "Grooved Fittings", "Elbow", "90"},
    {"0002", "GRV90", "Grooved 90 elbow", "2", "Black", 3.0, "Grooved Fittings", "Elbow", "90"},
    {"0003", "GRV90", "Grooved 90 elbow", "1", "Galvanized", 4.0, "Grooved Fittings", "Elbow", "90"},
    {"0004", "GRV45", "Grooved 45 elbow", "1", "Black", 2.5, "Grooved Fittings", "Elbow", "45"},
    {"0005", "GRVTEE", "Grooved tee", "2", "Painted", 5.0, "Grooved Fittings", "Tee", "Straight"},
    {"0006", "GRVX", "Odd fitting", "3", "Red", 1.0, "Grooved Fittings", "", "Odd"},
    {"0007", "BLKPIPE", "Black pipe", "1", "Black", 0.0, "Sch 10 Pipe", "Pipe", "Sch 10"},
    {"0008", "LONGABBR12", "Long abbreviation item", "1", "Black", 1.0, "Valves", "Gate", "OS&Y"},
    {"0009", "CAP", "Quoted group cap", "1", "Black", 1.0, "Tom's \"Best\" Fittings", "Cap", "End"},
};

// A book of the parts above, open on the data module's parts connection.
struct Fixture {
    TestEnvironment env;
    TDBmod db;
    RecordingHost host;
    std::unique_ptr<ItemSelection> selection;
    bool ready = false;

    Fixture() {
        const QString path = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        if (path.isEmpty() || !db.aconParts.open(path, password) ||
            !db.aconParts.exec(QStringLiteral("DELETE FROM Parts")))
            return;
        for (const PartRow& p : parts) {
            const auto inserted = db.aconParts.exec(
                QStringLiteral("INSERT INTO Parts (ListNo, Abbr, \"Desc\", Desc_Spanish, Sizes, Finish, Price, Qty, "
                               "GroupName, Kind, Type) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                {QString::fromUtf8(p.listNo), QString::fromUtf8(p.abbr), QString::fromUtf8(p.desc),
                 QStringLiteral("ES ") + QString::fromUtf8(p.desc), QString::fromUtf8(p.sizes),
                 QString::fromUtf8(p.finish), p.price, QString::fromUtf8(p.groupName), QString::fromUtf8(p.kind),
                 QString::fromUtf8(p.type)});
            if (!inserted)
                return;
        }
        selection = std::make_unique<ItemSelection>(db, host);
        selection->setGroups({QStringLiteral("All"), QStringLiteral("Grooved Fittings"), QStringLiteral("Sch 10 Pipe"),
                              QStringLiteral("Valves"), quotedGroup});
        selection->setSelectionPossible(true);
        ready = true;
    }

    ItemSelection& sel() { return *selection; }

    qint64 qty(const char* listNo) {
        const auto value =
            db.aconParts.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ListNo = ?"), {QString::fromUtf8(listNo)});
        return value ? value->toLongLong() : -1;
    }
};

int indexOf(const ItemSelection::List& list, const QString& entry) {
    return int(list.entries.indexOf(entry));
}

QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class TestItemSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupChangeStartsKindTypeAndFinishAgain() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(1);
        QCOMPARE(s.kinds().entries, (QStringList{"All", "Elbow", "Tee"}));
        // The type of the row without a kind stays out while every kind of the group is shown.
        QCOMPARE(s.types().entries, (QStringList{"All", "45", "90", "Straight"}));
        QCOMPARE(s.finishes().entries.first(), QStringLiteral("All"));
        QCOMPARE(sorted(s.finishes().entries.mid(1)), (QStringList{"Black", "Galvanized", "Painted", "Red"}));
        QCOMPARE(s.takeFocusRequest(), ItemSelection::Focus::Add);

        s.kindChanged(indexOf(s.kinds(), "Elbow"));
        s.typeClicked(indexOf(s.types(), "90"));
        s.finishClicked(indexOf(s.finishes(), "Black"));
        QCOMPARE(s.finishes().text(), QStringLiteral("Black"));

        // "Sch 10 Pipe" has Black too: the finish chosen before is not kept.
        s.groupChanged(2);
        QCOMPARE(s.kinds().entries, (QStringList{"All", "Pipe"}));
        QCOMPARE(s.kinds().index, 0);
        QCOMPARE(s.types().index, 0);
        QCOMPARE(s.finishes().entries, (QStringList{"All", "Black"}));
        QCOMPARE(s.finishes().index, 0);
        QCOMPARE(s.items().entries, (QStringList{"BLKPIPE : Black pipe"}));
    }

    void kindChangeKeepsGroupAndStartsTypeAndFinishAgain() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(1);
        s.kindChanged(indexOf(s.kinds(), "Elbow"));
        s.typeClicked(indexOf(s.types(), "90"));
        s.finishClicked(indexOf(s.finishes(), "Galvanized"));
        QCOMPARE(s.items().entries, (QStringList{"GRV90   : Grooved 90 elbow"}));

        s.kindChanged(indexOf(s.kinds(), "Elbow"));
        QCOMPARE(s.groups().text(), QStringLiteral("Grooved Fittings"));
        QCOMPARE(s.kinds().text(), QStringLiteral("Elbow"));
        QCOMPARE(s.types().entries, (QStringList{"All", "45", "90"}));
        QCOMPARE(s.types().index, 0);
        QCOMPARE(s.finishes().index, 0);
        QCOMPARE(s.items().entries, (QStringList{"GRV45   : Grooved 45 elbow", "GRV90   : Grooved 90 elbow"}));
    }

    void typeClickRebuildsFinishesKeepingTheChosenOne() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(1);
        s.finishClicked(indexOf(s.finishes(), "Black"));
        s.typeClicked(indexOf(s.types(), "90"));
        QCOMPARE(sorted(s.finishes().entries), (QStringList{"All", "Black", "Galvanized"}));
        QCOMPARE(s.finishes().text(), QStringLiteral("Black"));
        // A type without the chosen finish falls back to "All".
        s.typeClicked(indexOf(s.types(), "Straight"));
        QCOMPARE(s.finishes().entries, (QStringList{"All", "Painted"}));
        QCOMPARE(s.finishes().index, 0);
    }

    void itemListShowsEachAbbreviationOnceInSpanishWhenAsked() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(1);
        QCOMPARE(s.items().entries, (QStringList{"GRV45   : Grooved 45 elbow", "GRV90   : Grooved 90 elbow",
                                                 "GRVTEE  : Grooved tee", "GRVX    : Odd fitting"}));
        QCOMPARE(s.items().index, 0);
        QCOMPARE(s.sizes().entries, (QStringList{"1"}));

        s.setSpanish(true, false);
        s.groupChanged(1);
        QCOMPARE(s.items().entries.first(), QStringLiteral("GRV45   : Grooved 45 elbow"));
        s.setSpanish(true, true);
        s.groupChanged(1);
        QCOMPARE(s.items().entries.first(), QStringLiteral("GRV45   : ES Grooved 45 elbow"));
    }

    void sizesOfOneFinishOrOfEveryFinish() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(1);
        s.finishClicked(indexOf(s.finishes(), "Black"));
        s.itemClicked(indexOf(s.items(), "GRV90   : Grooved 90 elbow"));
        QCOMPARE(s.sizes().entries, (QStringList{"1", "2"}));
        QVERIFY(!s.pipeLengthsVisible());

        // Every finish: size 1 exists in Black and Galvanized, so each entry names its finish
        // and the quantity reaches the part picked.
        s.finishClicked(0);
        s.itemClicked(indexOf(s.items(), "GRV90   : Grooved 90 elbow"));
        QCOMPARE(s.sizes().entries, (QStringList{"1  Black", "2  Black", "1  Galvanized"}));
        s.sizesChosen(2);
        QVERIFY(s.add(QStringLiteral("4")));
        QCOMPARE(f.qty("0003"), 4);
        QCOMPARE(f.qty("0001"), 0);
    }

    // A domestic and an imported pipe share abbreviation, size and finish: each is listed and
    // reached on its own, named by what tells them apart; sizes without a twin stay plain.
    void partsSharingSizeAndFinishEachGetAnEntry() {
        Fixture f;
        QVERIFY(f.ready);
        const char* pipes[][4] = {{"0020", "2", "DG40-0200", "Galv pipe"},
                                  {"0020", "2", "IG40-0200", "Galv pipe"},
                                  {"0021", "3", "DG40-0300", "Galv pipe"},
                                  // Twins alike in every field but the description.
                                  {"0022", "4", "", "Galv pipe domestic"},
                                  {"0022", "4", "", "Galv pipe imported"}};
        for (const auto& p : pipes)
            QVERIFY(f.db.aconParts.exec(
                QStringLiteral("INSERT INTO Parts (ListNo, Abbr, \"Desc\", Sizes, Finish, Price, Qty, GroupName, "
                               "Kind, Type, PentracPartName) VALUES (?, 'GLVPIPE', ?, ?, 'Galvanized', 30, 0, "
                               "'Sch 40 Pipe', 'Pipe', 'Sch 40', ?)"),
                {QString::fromUtf8(p[0]), QString::fromUtf8(p[3]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2])}));
        ItemSelection& s = f.sel();
        s.setGroups({QStringLiteral("All"), QStringLiteral("Sch 40 Pipe")});
        s.groupChanged(1);
        QCOMPARE(s.items().entries, (QStringList{"GLVPIPE : Galv pipe"}));
        QCOMPARE(s.sizes().entries,
                 (QStringList{"2  DG40-0200", "2  IG40-0200", "3", "4  Galv pipe domestic", "4  Galv pipe imported"}));
        const auto qtyOf = [&f](const char* pentrac, const char* desc) {
            return f.db.aconParts
                .scalar(QStringLiteral("SELECT Qty FROM Parts WHERE PentracPartName = ? AND \"Desc\" = ?"),
                        {QString::fromUtf8(pentrac), QString::fromUtf8(desc)})
                ->toLongLong();
        };
        for (const auto& [index, quantity] : {std::pair{1, "5"}, std::pair{0, "2"}, std::pair{4, "7"}}) {
            s.sizesChosen(index);
            QVERIFY(s.add(QString::fromUtf8(quantity)));
        }
        QCOMPARE(qtyOf("IG40-0200", "Galv pipe"), 5);
        QCOMPARE(qtyOf("DG40-0200", "Galv pipe"), 2);
        QCOMPARE(qtyOf("", "Galv pipe imported"), 7);
        QCOMPARE(qtyOf("", "Galv pipe domestic"), 0);
    }

    void addAddsTheLeadingWholeNumber_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("decimal") << "2.5" << qint64(2);
        QTest::newRow("text") << "abc" << qint64(0);
        QTest::newRow("blank") << "" << qint64(0);
        QTest::newRow("number then text") << "12 pcs" << qint64(12);
        QTest::newRow("negative") << "-1" << qint64(-1);
    }

    void addAddsTheLeadingWholeNumber() {
        QFETCH(QString, quantity);
        QFETCH(qint64, expected);
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(1);
        s.finishClicked(indexOf(s.finishes(), "Black"));
        s.itemClicked(indexOf(s.items(), "GRV90   : Grooved 90 elbow"));
        s.sizesChosen(1);
        QCOMPARE(s.sizes().text(), QStringLiteral("2"));
        // A quantity typed into the grid after the sizes were listed is kept.
        QVERIFY(f.db.aconParts.exec(QStringLiteral("UPDATE Parts SET Qty = 5 WHERE ListNo = '0002'")));
        QVERIFY(s.add(quantity));
        QCOMPARE(f.qty("0002"), 5 + expected);
        QCOMPARE(f.qty("0001"), 0);
        QCOMPARE(f.host.closed, 1);
        QCOMPARE(f.host.reopened, 1);
    }

    // The list shows 8 characters of a longer abbreviation, and its sizes are still found.
    void longAbbreviationIsCutInTheListOnly() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(3);
        QCOMPARE(s.items().entries, (QStringList{"LONGABBR: Long abbreviation item"}));
        QCOMPARE(s.sizes().entries.size(), 1);
        QVERIFY(s.sizes().text() != ItemSelection::noMatchEntry());
        QVERIFY(s.add(QStringLiteral("5")));
        QCOMPARE(f.qty("0008"), 5);
    }

    // An item whose parts are gone lists "No Match", and Add then writes nothing.
    void noMatchChangesNothing() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(3);
        QVERIFY(f.db.aconParts.exec(QStringLiteral("UPDATE Parts SET Abbr = 'GONE' WHERE ListNo = '0008'")));
        s.fillSizes();
        QCOMPARE(s.sizes().entries, (QStringList{"No Match"}));
        QVERIFY(!s.add(QStringLiteral("5")));
        QCOMPARE(f.qty("0008"), 0);
        QCOMPARE(f.host.closed, 0);
        QVERIFY(f.env.prompter().asked().isEmpty());
    }

    void zeroPricedItemAsksOnlyWhenHidden_data() {
        QTest::addColumn<bool>("included");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("includeRequests");
        QTest::newRow("hidden, yes") << false << "yes" << true << 1;
        QTest::newRow("hidden, no") << false << "no" << true << 0;
        QTest::newRow("shown") << true << "yes" << false << 0;
    }

    void zeroPricedItemAsksOnlyWhenHidden() {
        QFETCH(bool, included);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(int, includeRequests);
        Fixture f;
        QVERIFY(f.ready);
        f.host.zeroPricedIncluded = included;
        f.env.prompter().script({answer});
        ItemSelection& s = f.sel();
        s.groupChanged(2);
        QVERIFY(s.pipeLengthsVisible());
        QVERIFY(s.add(QStringLiteral("1")));
        QCOMPARE(f.qty("0007"), 1);
        QCOMPARE(f.env.prompter().asked().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(f.env.prompter().last().caption, QStringLiteral("Not included in Display"));
            QCOMPARE(f.env.prompter().last().text,
                     QStringLiteral("Be aware: This item has a zero price and you are not showing zero priced "
                                    "items.\r\n\r\nDo you wish to include Zero Priced items in the display?"));
        }
        QCOMPARE(f.host.includeRequests, includeRequests);
        QCOMPARE(f.host.reopened, 1);

        // A priced item never asks.
        f.env.prompter().clear();
        f.host.zeroPricedIncluded = false;
        s.groupChanged(1);
        QVERIFY(s.add(QStringLiteral("1")));
        QVERIFY(f.env.prompter().asked().isEmpty());
    }

    void quotesInValuesAreBound() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(4);
        QCOMPARE(s.groups().text(), quotedGroup);
        QCOMPARE(s.kinds().entries, (QStringList{"All", "Cap"}));
        s.kindChanged(1);
        QCOMPARE(s.types().entries, (QStringList{"All", "End"}));
        QCOMPARE(s.items().entries, (QStringList{"CAP     : Quoted group cap"}));
        QVERIFY(s.add(QStringLiteral("2")));
        QCOMPARE(f.qty("0009"), 2);
    }

    void nothingIsBuiltWhenSelectionCannotRun_data() {
        QTest::addColumn<bool>("possible");
        QTest::addColumn<bool>("generating");
        QTest::addColumn<bool>("bookOpen");
        QTest::newRow("no item selection") << false << false << true;
        QTest::newRow("books being generated") << true << true << true;
        QTest::newRow("no book") << true << false << false;
    }

    void nothingIsBuiltWhenSelectionCannotRun() {
        QFETCH(bool, possible);
        QFETCH(bool, generating);
        QFETCH(bool, bookOpen);
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.setSelectionPossible(possible);
        f.host.generating = generating;
        if (!bookOpen)
            f.db.aconParts.close();
        s.groupChanged(1);
        QVERIFY(s.kinds().entries.isEmpty());
        QVERIFY(s.items().entries.isEmpty());
        QCOMPARE(s.takeFocusRequest(), ItemSelection::Focus::None);
        QVERIFY(!s.busy());
    }

    void defaultsSelectsAllGroupsAndEveryFinish() {
        Fixture f;
        QVERIFY(f.ready);
        ItemSelection& s = f.sel();
        s.groupChanged(1);
        s.kindChanged(indexOf(s.kinds(), "Tee"));
        s.finishClicked(indexOf(s.finishes(), "Painted"));
        s.defaults();
        QCOMPARE(s.groups().index, 0);
        QCOMPARE(s.kinds().index, 0);
        QCOMPARE(s.finishes().text(), QStringLiteral("All"));
        QCOMPARE(s.kinds().entries, (QStringList{"All", "Cap", "Elbow", "Gate", "Pipe", "Tee"}));
        QCOMPARE(s.items().entries.size(), 7);
        QCOMPARE(s.takeFocusRequest(), ItemSelection::Focus::Group);
    }
};

QTEST_GUILESS_MAIN(TestItemSelection)
#include "tst_ItemSelection.moc"
