/*
 * Tests a PartIdentityIndex that resolves a list number and a part number to the id of one added
 * entry. find returns an optional id, and the test reads an empty result as 0 through value_or(0).
 * One data table drives find against a five-entry index that is rebuilt for every row, and a
 * second test checks the case-insensitive mode.
 */
#include "book/PartIdentity.h"

#include <QTest>

// Which part a reference names: list number and part number together.
class TestPartIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void find_data() {
        QTest::addColumn<QString>("listNo");
        QTest::addColumn<QString>("partNumber");
        // The ids added below start at 1, so 0 can stand for no match without meeting a real id.
        QTest::addColumn<qint64>("expected"); // 0: none
        // Domestic and imported pipe share their list number; the part number decides.
        QTest::newRow("shared list, domestic") << "P-100"
                                               << "DB10-100" << qint64(1);
        QTest::newRow("shared list, imported") << "P-100"
                                               << "IB10-100" << qint64(2);
        // Blanks around either key are ignored: " P-100 " with "IB10-100  " still resolves to id
        // 2.
        QTest::newRow("blanks around keys") << " P-100 "
                                            << "IB10-100  " << qint64(2);
        QTest::newRow("unique list, same part number") << "F-200"
                                                       << "FT-1" << qint64(3);
        QTest::newRow("unique list, no part number") << "F-200"
                                                     << "" << qint64(3);
        // The other book lacks the imported pipe: it is not the domestic pipe of its list number.
        QTest::newRow("unique list, other part number") << "F-200"
                                                        << "IB10-100" << qint64(2);
        // A list number that exists does not rescue a part number that no entry has, even when the
        // list has a single part.
        QTest::newRow("unique list, unknown part number") << "F-200"
                                                          << "NOPE" << qint64(0);
        // With an empty list number the part number alone decides.
        QTest::newRow("no list number: part number alone") << ""
                                                           << "IB10-100" << qint64(2);
        // An unknown list number falls back to the part number: X-1 with GR-7 finds id 4, an entry
        // stored with no list number.
        QTest::newRow("unknown list number: part number") << "X-1"
                                                          << "GR-7" << qint64(4);
        QTest::newRow("shared list, unknown part number") << "P-100"
                                                          << "ZZ" << qint64(0);
        // Unlike the unique F-200 row above, a list number shared by two parts cannot pick one
        // without a part number.
        QTest::newRow("shared list, no part number") << "P-100"
                                                     << "" << qint64(0);
        QTest::newRow("part without list number") << ""
                                                  << "GR-7" << qint64(4);
        QTest::newRow("nothing given") << ""
                                       << "" << qint64(0);
        // The default index compares with case, so the lowercase keys find nothing.
        QTest::newRow("case counts") << "p-100"
                                     << "ib10-100" << qint64(0);
    }
    void find() {
        QFETCH(QString, listNo);
        QFETCH(QString, partNumber);
        QFETCH(qint64, expected);
        PartIdentityIndex index;
        index.add(1, QStringLiteral("P-100"), QStringLiteral("DB10-100"));
        index.add(2, QStringLiteral("P-100"), QStringLiteral("IB10-100"));
        index.add(3, QStringLiteral("F-200"), QStringLiteral("FT-1"));
        index.add(4, QString(), QStringLiteral("GR-7"));
        index.add(5, QString(), QStringLiteral("GR-7")); // a duplicate: the first is found
        QCOMPARE(index.find(listNo, partNumber).value_or(0), expected);
    }

    // The same lowercase keys that fail under the default index find id 2 once it is built with
    // Case::Insensitive.
    void withoutRegardToCase() {
        PartIdentityIndex index(PartIdentityIndex::Case::Insensitive);
        index.add(1, QStringLiteral("P-100"), QStringLiteral("DB10-100"));
        index.add(2, QStringLiteral("P-100"), QStringLiteral("IB10-100"));
        QCOMPARE(index.find(QStringLiteral("p-100"), QStringLiteral("ib10-100")).value_or(0), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestPartIdentity)
#include "tst_PartIdentity.moc"
