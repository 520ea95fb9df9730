#include "AwkwardText.h"
#include "shared/NumberText.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <random>
#include <vector>

// Rounding and number texts. Amounts written by these helpers must keep the digits earlier files
// hold, so the rounding cases are pinned value by value.
class TestNumberText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { SetPricesToThreeDecimals(false); }

    void leadingInt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("cut at point") << "12.9" << 12;
        QTest::newRow("negative then letters") << "-3x" << -3;
        QTest::newRow("letter first") << "x3" << 0;
        QTest::newRow("lone minus") << "-" << 0;
        QTest::newRow("minus letter") << "-x" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("comma stops") << "12,5" << 12;
        QTest::newRow("blanks trimmed") << "  -12abc " << -12;
        QTest::newRow("point first") << ".5" << 0;
        QTest::newRow("largest int") << "2147483647" << 2147483647;
        QTest::newRow("too large keeps first digit") << "99999999999" << 9;
        QTest::newRow("too small gives zero") << "-99999999999" << 0;
    }
    void leadingInt() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(LeadingInt(text), expected);
    }

    void textToNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("mixed number") << "1 1/2" << 1.5;
        QTest::newRow("fraction") << "3/4" << 0.75;
        QTest::newRow("slash last") << "5/" << 5.0;
        QTest::newRow("zero denominator") << "3/0" << 3.0;
        QTest::newRow("one over zero") << "1/0" << 1.0;
        QTest::newRow("mixed zero denominator") << "3 1/0" << 3.0;
        QTest::newRow("mixed bad numerator") << "3 x/4" << 3.0;
        QTest::newRow("mixed two-digit numerator") << "1 13/16" << 1.8125;
        QTest::newRow("negative mixed") << "-1 1/2" << -1.5;
        QTest::newRow("negative fraction") << "-3/4" << -0.75;
        QTest::newRow("second slash ends denominator") << "7/8/9" << 0.875;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("two points") << "1.2.3" << 1.2;
        QTest::newRow("negative") << "-5" << -5.0;
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("minus point") << "-.5" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("comma stops") << "12,5" << 12.0;
        QTest::newRow("exponent ignored") << "1e5" << 1.0;
        QTest::newRow("blanks") << "  2.5  " << 2.5;
        QTest::newRow("size with unit") << "3/4 in" << 0.75;
        QTest::newRow("overlong digits") << QString(400, QLatin1Char('9')) << 0.0;
        QTest::newRow("trailing point") << "12." << 12.0;
        QTest::newRow("two points in a row") << "1..5" << 1.0;
        QTest::newRow("leading zeros") << "007.50" << 7.5;
        QTest::newRow("many decimals") << QStringLiteral("0.") + QString(70, QLatin1Char('3')) << 1.0 / 3.0;
    }
    void textToNumber() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(TextToNumber(text), expected);
    }

    void textToNumberOfFieldValues() {
        QCOMPARE(TextToNumber(QVariant()), 0.0);
        QCOMPARE(TextToNumber(QVariant(2.5)), 2.5);
        QCOMPARE(TextToNumber(QVariant(QStringLiteral("1 3/4"))), 1.75);
        QCOMPARE(TextToNumber(QVariant(0.00001)), 0.00001);
        QCOMPARE(TextToNumber("7/8"), 0.875);
    }

    void roundTo_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("rounded");
        QTest::newRow("12.5 half to even") << 12.5 << 0 << 12.0;
        QTest::newRow("13.5 half to even") << 13.5 << 0 << 14.0;
        QTest::newRow("0.125 half to even") << 0.125 << 2 << 0.12;
        QTest::newRow("0.375 half to even") << 0.375 << 2 << 0.38;
        // 2.345 * 100 is 234.50000000000003 in double precision; held in single precision it is
        // exactly 234.5 and goes down to the even 234.
        QTest::newRow("2.345 single-precision half") << 2.345 << 2 << 2.34;
        QTest::newRow("2.675") << 2.675 << 2 << 2.68;
        QTest::newRow("1.005") << 1.005 << 2 << 1.0;
        QTest::newRow("three decimals half") << 15.0005 << 3 << 15.0;
        QTest::newRow("plain") << 7.126 << 2 << 7.13;
        QTest::newRow("negative") << -2.345 << 2 << -2.34;
        QTest::newRow("negative above -1") << -0.5 << 0 << -0.0;
        QTest::newRow("large below 2^24 cents") << 123456.785 << 2 << 123456.78;
        QTest::newRow("large beyond single precision") << 234567.89 << 2 << 234567.89;
        QTest::newRow("huge left alone") << 1e20 << 2 << 1e20;
    }
    void roundTo() {
        QFETCH(double, x);
        QFETCH(int, n);
        QFETCH(double, rounded);
        const double addition = x >= 1e16 ? 0 : std::pow(10.0, -(n + 3));
        QCOMPARE(RoundTo(x, n), x < 0 ? rounded - addition : rounded + addition);
    }

    // The rounded value is the double nearest its decimal text of n places (plus the small
    // addition), as reading that text gives it.
    void roundToIsTheNearestDoubleOfItsDigits() {
        std::mt19937 random(5);
        std::uniform_real_distribution<double> magnitude(-4, 12);
        for (int i = 0; i < 5000; ++i) {
            const double x = std::pow(10.0, magnitude(random));
            for (const int n : {0, 1, 2, 3, 4, 6}) {
                const double rounded = RoundTo(x, n);
                const double addition = std::pow(10.0, -(n + 3));
                const QString digits = QString::number(rounded - addition, 'f', n);
                QCOMPARE(rounded, digits.toDouble() + addition);
            }
        }
    }

    void roundToKeepsZeroAndRejectsNonNumbers() {
        QCOMPARE(RoundTo(0, 2), 0.0);
        QCOMPARE(RoundTo(std::nan(""), 2), 0.0);
        QCOMPARE(RoundTo(HUGE_VAL, 2), 0.0);
    }

    void fixedText_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half to even") << 2 << 2.345 << "2.34";
        QTest::newRow("2.675") << 2 << 2.675 << "2.68";
        QTest::newRow("1.005") << 2 << 1.005 << "1.00";
        QTest::newRow("whole") << 2 << 3.0 << "3.00";
        QTest::newRow("negative") << 2 << -2.345 << "-2.34";
        QTest::newRow("tiny") << 2 << 0.0009 << "0.00";
        QTest::newRow("negative rounds to zero") << 2 << -0.004 << "0.00";
        QTest::newRow("zero") << 2 << 0.0 << "0.00";
        QTest::newRow("no decimals half to even") << 0 << 12.5 << "12";
        QTest::newRow("no decimals up") << 0 << 13.5 << "14";
        QTest::newRow("no decimals tiny") << 0 << 0.01 << "0";
        QTest::newRow("three decimals") << 3 << 15.0 << "15.000";
        QTest::newRow("three decimals rounded") << 3 << 2.3456 << "2.346";
        QTest::newRow("huge") << 2 << 1e20 << "100000000000000000000.00";
    }
    void fixedText() {
        QFETCH(int, n);
        QFETCH(double, x);
        QFETCH(QString, expected);
        QCOMPARE(FixedText(n, x), expected);
    }

    void twoDecimalText_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2.675 below half in single precision") << 2.675 << "2.67";
        QTest::newRow("0.125 half to even") << 0.125 << "0.12";
        QTest::newRow("0.375 half to even") << 0.375 << "0.38";
        QTest::newRow("1.01 stored below") << 1.01 << "1.01";
        QTest::newRow("whole") << 3.0 << "3.00";
        QTest::newRow("one decimal") << 2.5 << "2.50";
        QTest::newRow("negative") << -1.5 << "-1.50";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("just below a whole") << 1.999 << "2.00";
        QTest::newRow("large") << 123456.785 << "123456.78";
    }
    void twoDecimalText() {
        QFETCH(double, x);
        QFETCH(QString, expected);
        QCOMPARE(TwoDecimalText(x), expected);
    }

    void roundedText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // Double precision here: 2.345 * 100 lies above the half.
        QTest::newRow("2.345") << 2.345 << 2 << "2.35";
        QTest::newRow("half to even") << 0.125 << 2 << "0.12";
        QTest::newRow("negative half to even") << -0.125 << 2 << "-0.12";
        QTest::newRow("integer half to even") << 12.5 << 0 << "12";
        QTest::newRow("integer up") << 13.5 << 0 << "14";
        QTest::newRow("near zero") << 0.0000005 << 2 << "0";
        QTest::newRow("four decimals") << 1.23456 << 4 << "1.2346";
        QTest::newRow("short stays short") << 2.5 << 3 << "2.5";
        QTest::newRow("binary noise") << 0.1 + 0.2 << 4 << "0.3";
    }
    void roundedText() {
        QFETCH(double, value);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(RoundedText(value, n), expected);
    }

    void roundValue() {
        QCOMPARE(RoundValue(1.2000001, 2), 1.2);
        QCOMPARE(Round2(2.675), 2.68);
        QCOMPARE(Round2(-0.125), -0.12);
        QCOMPARE(Round2(0.0000001), 0.0);
    }

    void amountText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << QVariant(12.5) << 8 << "   12.50";
        QTest::newRow("whole") << QVariant(7) << 6 << "  7.00";
        QTest::newRow("negative") << QVariant(-3.0) << 6 << " -3.00";
        QTest::newRow("rounded") << QVariant(2.675) << 5 << " 2.68";
        QTest::newRow("longer than the cell loses its beginning") << QVariant(1234567.891) << 5 << "67.89";
        QTest::newRow("no value") << QVariant() << 5 << " 0.00";
        QTest::newRow("text") << QVariant(QStringLiteral("4.1")) << 4 << "4.10";
    }
    void amountText() {
        QFETCH(QVariant, value);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(AmountText(value, width), expected);
    }

    void currencyText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands") << QVariant(1234.5) << "$1,234.50";
        QTest::newRow("negative") << QVariant(-1234.5) << "($1,234.50)";
        QTest::newRow("no value") << QVariant() << "$0.00";
        QTest::newRow("ten significant digits") << QVariant(123456789.126) << "$123,456,789.10";
    }
    void currencyText() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(CurrencyText(value), expected);
    }

    void currencyTextFollowsTheLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = CurrencyText(QVariant(1234.5));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(text.startsWith(QStringLiteral("1.234,50")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("€")), qPrintable(text));
    }

    void priceTextAndValue() {
        QCOMPARE(PriceText(QVariant(2.345)), QStringLiteral("$2.34"));
        QCOMPARE(PriceValue(QVariant(2.3456)), 2.35 + 0.00001);
        SetPricesToThreeDecimals(true);
        QCOMPARE(PriceText(QVariant(2.3456)), QStringLiteral("2.346"));
        QCOMPARE(PriceText(QVariant(1234.5)), QStringLiteral("1234.500"));
        QCOMPARE(PriceValue(QVariant(2.3456)), 2.346 + 0.000001);
    }

    // Prices are formatted straight from their cents: the texts are those of the currency text of
    // the rounded price, in every locale (those whose texts cannot be made that way keep it).
    void priceTextIsTheCurrencyTextOfTheRoundedPrice_data() {
        QTest::addColumn<QString>("locale");
        for (const char* name : {"en_US", "de_DE", "fr_FR", "de_CH", "es_ES", "en_IN", "ar_EG", "ja_JP", "C"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void priceTextIsTheCurrencyTextOfTheRoundedPrice() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        std::vector<double> prices{0,           0.001,         -0.001,         0.005,      0.015,      0.125,
                                   2.345,       2.675,         1.005,          -2.345,     12.5,       999.995,
                                   1234.5,      -1234.5,       99999.995,      123456.785, 16777215.5, 16777216.5,
                                   99999999.99, 123456789.126, -123456789.126, 1e15,       1e20};
        std::mt19937 random(15);
        std::uniform_real_distribution<double> magnitude(-2, 9);
        for (int i = 0; i < 3000; ++i)
            prices.push_back((i % 5 == 0 ? -1 : 1) * std::pow(10.0, magnitude(random)));
        for (const double price : prices)
            QCOMPARE(PriceText(QVariant(price)), CurrencyText(RoundTo(price, 2)));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Three decimals straight from the rounded units: the digits of the rounded value.
    void fixedTextHasTheDigitsOfTheRoundedValue() {
        std::mt19937 random(3);
        std::uniform_real_distribution<double> magnitude(-3, 11);
        for (int i = 0; i < 3000; ++i) {
            const double x = (i % 4 == 0 ? -1 : 1) * std::pow(10.0, magnitude(random));
            for (const int n : {0, 2, 3}) {
                const double rounded = RoundTo(std::abs(x), n);
                QString expected = QString::number(rounded, 'f', n);
                if (std::abs(x) < std::pow(10.0, -(n + 1)))
                    expected = QString::number(0.0, 'f', n);
                if (x < 0 && expected.contains(QRegularExpression(QStringLiteral("[1-9]"))))
                    expected.prepend(QLatin1Char('-'));
                QCOMPARE(FixedText(n, x), expected);
            }
        }
    }

    void trimNumberText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blankZero");
        QTest::addColumn<QString>("expected");
        QTest::newRow("long decimals rounded") << "1.23456" << false << "1.2346";
        QTest::newRow("99 raised") << "1.049899" << false << "1.05";
        QTest::newRow("99 carries into whole") << "9.999899" << false << "10.";
        QTest::newRow("negative 99 raised") << "-1.049899" << false << "-1.05";
        QTest::newRow("short 99 kept") << "1.9900001" << false << "1.99";
        QTest::newRow("trailing zeros") << "1.50" << false << "1.5";
        QTest::newRow("point stays") << "2.000" << false << "2.";
        QTest::newRow("whole untouched") << "120" << false << "120";
        QTest::newRow("zero blanked") << "0" << true << "";
        QTest::newRow("rounded zero blanked") << "0.000001" << true << "";
        QTest::newRow("zero kept") << "0" << false << "0";
    }
    void trimNumberText() {
        QFETCH(QString, text);
        QFETCH(bool, blankZero);
        QFETCH(QString, expected);
        QCOMPARE(TrimNumberText(text, blankZero), expected);
    }

    void shortestNumberText_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("binary noise dropped") << 0.1 + 0.2 << "0.3";
        QTest::newRow("small without exponent") << 0.00001 << "0.00001";
        QTest::newRow("large without exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("not a number") << std::nan("") << "0";
    }
    void shortestNumberText() {
        QFETCH(double, x);
        QFETCH(QString, expected);
        QCOMPARE(ShortestNumberText(x), expected);
    }

    void parsersSurviveArbitraryText() {
        QRandomGenerator random(20240305);
        for (int i = 0; i < 20000; ++i) {
            const QString text = AwkwardText(random);
            LeadingInt(text);
            QVERIFY2(std::isfinite(TextToNumber(text)), qPrintable(text));
            TrimNumberText(text, true);
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_NumberText.moc"
