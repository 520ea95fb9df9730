#include "shared/Money.h"

#include <QLocale>
#include <QTest>

// The one money type of every order: a stored price becomes whole units once, products are
// worked out exactly in decimal and rounded once, halves to even.
class TestMoney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void ofPrice_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("places");
        QTest::addColumn<qint64>("units");
        // Books store the rounding helper's small addition; it vanishes at the cent.
        QTest::newRow("stored 2.55") << 2.55001 << 2 << qint64(255);
        QTest::newRow("stored 4279.76") << 4279.76001 << 2 << qint64(427976);
        QTest::newRow("half to even down") << 2.345 << 2 << qint64(234);
        QTest::newRow("half to even up") << 2.355 << 2 << qint64(236);
        QTest::newRow("half cent below") << 0.005 << 2 << qint64(0);
        QTest::newRow("negative") << -12345.675 << 2 << qint64(-1234568);
        QTest::newRow("large") << 1234567.89 << 2 << qint64(123456789);
        QTest::newRow("three places") << 2.3455 << 3 << qint64(2346);
        QTest::newRow("not a number") << std::nan("") << 2 << qint64(0);
    }
    void ofPrice() {
        QFETCH(double, price);
        QFETCH(int, places);
        QFETCH(qint64, units);
        QCOMPARE(Money::ofPrice(price, places).units(), units);
    }

    void times_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QList<double>>("factors");
        QTest::addColumn<qint64>("expected");
        // Single precision made 2,550.01 of this and 51,357.13 of the next.
        QTest::newRow("1000 x 2.55") << qint64(255) << QList<double>{1000} << qint64(255000);
        QTest::newRow("12 x 4279.76") << qint64(427976) << QList<double>{12} << qint64(5135712);
        QTest::newRow("largest quantity") << qint64(99999999) << QList<double>{99999999} << qint64(9999999800000001);
        QTest::newRow("mark-up half to even") << qint64(255) << QList<double>{1.5} << qint64(382);
        QTest::newRow("list x on factor") << qint64(1000) << QList<double>{1.35, 0.85} << qint64(1148);
        QTest::newRow("pipe length and multiplier") << qint64(250) << QList<double>{3, 21, 2.5} << qint64(39375);
        QTest::newRow("a third") << qint64(100) << QList<double>{1.0 / 3} << qint64(33);
        QTest::newRow("negative quantity") << qint64(255) << QList<double>{-3} << qint64(-765);
        QTest::newRow("beyond the range is held")
            << qint64(1) << QList<double>{1e300} << std::numeric_limits<qint64>::max();
    }
    void times() {
        QFETCH(qint64, cents);
        QFETCH(QList<double>, factors);
        QFETCH(qint64, expected);
        Money amount = Money::ofUnits(cents);
        switch (factors.size()) {
        case 1:
            amount = amount.times({factors[0]});
            break;
        case 2:
            amount = amount.times({factors[0], factors[1]});
            break;
        default:
            amount = amount.times({factors[0], factors[1], factors[2]});
        }
        QCOMPARE(amount.units(), expected);
    }

    void texts_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("currency");
        QTest::newRow("zero") << qint64(0) << 2 << "0.00"
                              << "$0.00";
        QTest::newRow("cents") << qint64(5) << 2 << "0.05"
                               << "$0.05";
        QTest::newRow("negative") << qint64(-1234567) << 2 << "-12345.67"
                                  << "($12,345.67)"; // the locale's negative amounts
        QTest::newRow("every digit") << qint64(123456789012) << 2 << "1234567890.12"
                                     << "$1,234,567,890.12";
        QTest::newRow("three places") << qint64(-2346) << 3 << "-2.346"
                                      << "-2.346";
    }
    void texts() {
        QFETCH(qint64, units);
        QFETCH(int, places);
        QFETCH(QString, plain);
        QFETCH(QString, currency);
        const Money money = Money::ofUnits(units, places);
        QCOMPARE(money.text(), plain);
        QCOMPARE(money.currencyText(), currency);
    }

    void sumsRaiseToTheFinerUnit() {
        QCOMPARE((Money::ofUnits(150) + Money::ofUnits(1, 3)).text(), QStringLiteral("1.501"));
        Money total;
        for (int i = 0; i < 1000; ++i)
            total += Money::ofPrice(0.1);
        QCOMPARE(total.text(), QStringLiteral("100.00"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_Money.moc"
