#include "TestBooks.h"
#include "TestEnvironment.h"

#include "book/TDBmod.h"
#include "engine/SchemaFiles.h"
#include "po/PoTotals.h"

#include <QTest>

namespace {

const QString password = QStringLiteral("qzj");

// A book with three ordered parts and the groups database beside it: pipe of 21 ft in group 01
// (list mark-up 1.5), a part with multiplier 10 in group 02 (mark-up 0, which counts as 1) and a
// negative quantity in a group the list does not know.
struct TotalsBook {
    TestEnvironment env;
    TDBmod db;

    TotalsBook() {
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        const QString groups = env.root() + QStringLiteral("Groups.mdb");
        if (!db.aconParts.open(book, password) ||
            !CreateDatabaseFromSchema(groups, QStringLiteral("GroupsInit"), password) ||
            !db.aconGroups.open(groups, password))
            qFatal("the test files do not open");
        for (const char* sql :
             {"UPDATE Parts SET Qty = 0, PipeMaxLength = 1, Multiplier = 1",
              "UPDATE Parts SET Qty = 3, Price = 2.5, PipeMaxLength = 21, PNGroupName = '01' WHERE ID = 2",
              "UPDATE Parts SET Qty = 2, Price = 1.004, Multiplier = 10, PNGroupName = '02' WHERE ID = 3",
              "UPDATE Parts SET Qty = -1, Price = 4, PNGroupName = 'ZZ' WHERE ID = 4"}) {
            if (!db.aconParts.exec(QString::fromUtf8(sql)))
                qFatal("%s", sql);
        }
        if (!db.aconGroups.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = CASE PN WHEN '01' THEN 1.5 WHEN "
                                               "'02' THEN 0 ELSE ListMarkUp END, OnFactorDiscount = 0.5")) ||
            !db.adsGroups.open(QStringLiteral("SELECT * FROM GroupTypes ORDER BY GroupName")))
            qFatal("the groups cannot be set");
    }
};

} // namespace

class TestPoTotals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Price to the cent x mark-up x Qty x length x multiplier, negative quantities included.
    void markUpModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<bool>("bookHasGroups");
        QTest::addColumn<QString>("text");
        // 3 x 2.50 x 21 + 2 x 1.00 x 10 - 4.00
        const QString plain = QStringLiteral("PO Items: 3  Tot.Qty: 4  Tot.Price: $173.50");
        QTest::newRow("fixed 1.0") << "MarkTxt"
                                   << "1.0" << true << plain;
        QTest::newRow("fixed 2") << "MarkTxt"
                                 << "2" << true << "PO Items: 3  Tot.Qty: 4  Tot.Price: $347.00";
        QTest::newRow("fixed below zero") << "MarkTxt"
                                          << "-1" << true << plain;
        QTest::newRow("fixed unreadable") << "MarkTxt"
                                          << "abc" << true << plain;
        // 3 x 2.50 x 21 x 1.5 + 2 x 1.00 x 10 x 1 - 4.00 x 1.
        QTest::newRow("group list") << "MarkList"
                                    << "2" << true << "PO Items: 3  Tot.Qty: 4  Tot.Price: $252.25";
        // As the PO document has it: the on factor too, each marked-up price to the cent (2.50 x
        // 1.5 x 0.5 = 1.875 is 1.88): 3 x 1.88 x 21 + 2 x 0.50 x 10 - 4.00.
        QTest::newRow("group list on factor") << "MarkListOnfactor"
                                              << "2" << true << "PO Items: 3  Tot.Qty: 4  Tot.Price: $124.44";
        QTest::newRow("group list, book without groups") << "MarkList"
                                                         << "2" << false << plain;
        QTest::newRow("no mark-up") << "NoMarkup"
                                    << "2" << true << plain;
    }
    void markUpModes() {
        QFETCH(QString, mode);
        QFETCH(QString, factor);
        QFETCH(bool, bookHasGroups);
        QFETCH(QString, text);
        TotalsBook book;
        const std::optional<PoTotals> totals = ComputePoTotals(book.db, {mode, factor}, bookHasGroups);
        QVERIFY(totals.has_value());
        QCOMPARE(PoTotalsText(*totals), text);
    }

    void nothingWithoutABook() {
        TotalsBook book;
        QCOMPARE(ComputePoTotals(book.db, {}, false)->items, 3);
        book.db.aconParts.close();
        QVERIFY(!ComputePoTotals(book.db, {}, false).has_value());
    }
};

QTEST_GUILESS_MAIN(TestPoTotals)
#include "tst_PoTotals.moc"
