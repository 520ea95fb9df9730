/*
 * A single Qt Test case drives ItemSelectionBox over a TDBmod whose Parts table has been emptied
 * and refilled with three known rows, with CountingHost as the box's host. The test picks a group,
 * a kind and a size through the box's combo boxes, types a quantity and presses Add. It then reads
 * Qty back from the book and checks that the box asked the host to read the parts again.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "book/TDBmod.h"
#include "view/ItemSelectionBox.h"
#include "view/ItemSelectionHost.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The host reports zero-priced items as included and no books as being generated. It ignores close
// and include requests and counts reopenParts calls, so the test can tell that Add asked for a
// reload.
class CountingHost final : public ItemSelectionHost {
public:
    // The number of reopenParts calls received so far.
    int reopened = 0;
    void closeParts() override {}
    void reopenParts() override { ++reopened; }
    bool includeZeroPriced() const override { return true; }
    void includeZeroPricedItems() override {}
    bool generatingBooks() const override { return false; }
};

} // namespace

class TestItemSelectionBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pickingGroupAndKindFillsTheListsAndAddStoresTheQuantity() {
        TestEnvironment env;
        TDBmod db;
        const QString path = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        QVERIFY(!path.isEmpty());
        // Opens the book that MakeTestBook wrote at the test root; an empty path means the book
        // was not made.
        QVERIFY(db.aconParts.open(path, QStringLiteral("qzj")));
        // Emptying Parts leaves only the three rows inserted below to feed the lists. "Desc" is
        // quoted because DESC is an SQL keyword.
        QVERIFY(db.aconParts.exec(QStringLiteral("DELETE FROM Parts")));
        // The two BLKPIPE rows differ only in ListNo, size and price, and the GRV90 row belongs to
        // another group. Every row starts with Qty 0.
        QVERIFY(db.aconParts.exec(QStringLiteral(
            "INSERT INTO Parts (ListNo, Abbr, \"Desc\", Sizes, Finish, Price, Qty, GroupName, Kind, Type) "
            "VALUES ('0001', 'BLKPIPE', 'Black pipe', '1', 'Black', 9.5, 0, 'Sch 10 Pipe', 'Pipe', "
            "'Sch 10'), ('0002', 'BLKPIPE', 'Black pipe', '2', 'Black', 12, 0, 'Sch 10 Pipe', "
            "'Pipe', 'Sch 10'), ('0003', 'GRV90', 'Grooved 90 elbow', '1', 'Black', 2, 0, "
            "'Grooved Fittings', 'Elbow', '90')")));

        CountingHost host;
        ItemSelectionBox box(db, host);
        QCOMPARE(box.objectName(), QStringLiteral("grbSelect"));
        QCOMPARE(box.title(), QStringLiteral("Select"));
        // Group index 2 is "Sch 10 Pipe", the group the test picks below.
        box.setGroups({QStringLiteral("All"), QStringLiteral("Grooved Fittings"), QStringLiteral("Sch 10 Pipe")});
        box.setSelectionPossible(true);
        box.show();

        auto* group = box.findChild<QComboBox*>(QStringLiteral("cboGroup"));
        auto* kind = box.findChild<QComboBox*>(QStringLiteral("cboKind"));
        auto* item = box.findChild<QComboBox*>(QStringLiteral("cboMatl"));
        auto* sizes = box.findChild<QComboBox*>(QStringLiteral("cboSizes"));
        auto* quantity = box.findChild<QLineEdit*>(QStringLiteral("edtQtyDefault"));
        auto* add = box.findChild<QPushButton*>(QStringLiteral("btnAdd"));
        auto* pipeLengths = box.findChild<QLabel*>(QStringLiteral("lblLengthsOfPipe"));
        QVERIFY(group && kind && item && sizes && quantity && add && pipeLengths);
        QCOMPARE(quantity->text(), QStringLiteral("1"));
        QVERIFY(sizes->minimumWidth() >= 240);

        // Picking a group fills the kind list with two entries, "Pipe" at index 1. The entry at
        // index 0 is not checked.
        group->setCurrentIndex(2);
        QCOMPARE(kind->count(), 2);
        QCOMPARE(kind->itemText(1), QStringLiteral("Pipe"));
        kind->setCurrentIndex(1);
        QCOMPARE(group->currentText(), QStringLiteral("Sch 10 Pipe"));
        // Both pipe rows share Abbr and Desc, so they make one item, shown as "Abbr : Desc", and
        // two sizes.
        QCOMPARE(item->count(), 1);
        QCOMPARE(item->currentText(), QStringLiteral("BLKPIPE : Black pipe"));
        QCOMPARE(sizes->count(), 2);
        QVERIFY(pipeLengths->isVisible());

        // The test expects size index 1 to be the row with ListNo 0002, which is where the
        // quantity 3 is stored.
        sizes->setCurrentIndex(1);
        quantity->setText(QStringLiteral("3"));
        QTest::mouseClick(add, Qt::LeftButton);
        const auto stored = db.aconParts.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ListNo = '0002'"));
        QVERIFY(stored);
        QCOMPARE(stored->toInt(), 3);
        // One Add gives exactly one reload request.
        QCOMPARE(host.reopened, 1);
    }
};

// QTEST_MAIN creates the application and runs the test's private slots.
QTEST_MAIN(TestItemSelectionBox)
#include "tst_ItemSelectionBox.moc"
