#include "../document/PdfWords.h"
#include "PrintFixture.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "book/TDBmod.h"
#include "engine/SchemaFiles.h"
#include "po/PoPrintSettings.h"
#include "po/PoTotals.h"
#include "po/QpoWriter.h"
#include "print/PoDocument.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString password = QStringLiteral("qzj");

__extension__ typedef __int128 Wide;

// An ordered part whose amounts are known exactly: its price in cents as the book shows it,
// its stored price (with the rounding helper's small addition), Qty, length, multiplier and
// group. Factors are exact fractions.
struct Row {
    int id;
    qint64 cents;
    double stored;
    qint64 qty;
    qint64 lengthNum, lengthDen;
    qint64 multNum, multDen; // above 1.01 only
    const char* group;
};

// Large quantities, half cents and a price that single precision got wrong.
const QList<Row> rows{
    {2, 255, 2.55001, 1000, 1, 1, 1, 1, "01"},        // 2,550.01 in single precision
    {3, 427976, 4279.76001, 12, 1, 1, 1, 1, "01"},    // 51,357.13 on the document's line
    {4, 1, 0.01001, 99999999, 1, 1, 1, 1, "02"},      // the largest quantity an order file holds
    {5, 12, 0.125, 7, 1, 1, 1, 1, "02"},              // half a cent: 0.12, halves to even
    {6, 250, 2.50001, 3, 21, 1, 1, 1, "01"},          // pipe in 21 ft lengths
    {7, 100, 1.004, 2, 1, 1, 5, 2, "ZZ"},             // multiplier 2.5, a group the list lacks
    {8, 123456789, 1234567.89001, 9, 1, 1, 1, 1, ""}, // beyond a float's digits
};

struct Fraction {
    qint64 num = 1;
    qint64 den = 1;
};

// value / den rounded to a whole number, halves to even; what an exact decimal computation gives.
qint64 halfEven(Wide value, Wide den) {
    const bool negative = value < 0;
    if (negative)
        value = -value;
    Wide q = value / den;
    const Wide twice = (value % den) * 2;
    if (twice > den || (twice == den && q % 2 != 0))
        ++q;
    return qint64(negative ? -q : q);
}

// The groups: 01 list mark-up 1.35 and on factor 0.85, 02 1.5 and 0.5; others none.
Fraction markUp(const QString& mode, const Fraction& fixed, const QString& group) {
    if (mode == QLatin1String("MarkTxt"))
        return fixed;
    if (mode == QLatin1String("NoMarkup"))
        return {};
    Fraction list = group == QLatin1String("01")   ? Fraction{135, 100}
                    : group == QLatin1String("02") ? Fraction{3, 2}
                                                   : Fraction{};
    if (mode == QLatin1String("MarkListOnfactor")) {
        const Fraction on = group == QLatin1String("01")   ? Fraction{85, 100}
                            : group == QLatin1String("02") ? Fraction{1, 2}
                                                           : Fraction{};
        list = {list.num * on.num, list.den * on.den};
    }
    return list;
}

// The printed price (marked up, to the cent) and the line's amount: that price x Qty x length x
// multiplier, rounded once.
qint64 lineCents(const Row& row, const Fraction& factor, qint64* unit = nullptr) {
    const qint64 printed = halfEven(Wide(row.cents) * factor.num, factor.den);
    if (unit != nullptr)
        *unit = printed;
    return halfEven(Wide(printed) * row.qty * row.lengthNum * row.multNum, Wide(row.lengthDen) * row.multDen);
}

QString plain(qint64 cents) {
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString currency(qint64 cents) {
    return QLocale().toCurrencyString(double(cents) / 100, QLocale().currencySymbol(), 2);
}

struct MoneyBook {
    TestEnvironment env;
    TDBmod db;

    MoneyBook() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        const QString groups = env.root() + QStringLiteral("Groups.mdb");
        if (!db.aconParts.open(book, password) ||
            !CreateDatabaseFromSchema(groups, QStringLiteral("GroupsInit"), password) ||
            !db.aconGroups.open(groups, password))
            qFatal("the test files do not open");
        exec("UPDATE Parts SET Qty = 0, PipeMaxLength = 1, Multiplier = 1, ListNo = 'L' || ID, "
             "PentracPartName = 'P' || ID");
        for (const Row& row : rows)
            exec("UPDATE Parts SET Qty = ?, Price = ?, PipeMaxLength = ?, Multiplier = ?, PNGroupName = ? WHERE ID = ?",
                 {row.qty, row.stored, double(row.lengthNum) / double(row.lengthDen),
                  double(row.multNum) / double(row.multDen), QString::fromLatin1(row.group), row.id});
        if (!db.aconGroups.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = CASE PN WHEN '01' THEN 1.35 WHEN "
                                               "'02' THEN 1.5 ELSE 0 END, OnFactorDiscount = CASE PN WHEN '01' THEN "
                                               "0.85 WHEN '02' THEN 0.5 ELSE 0 END")) ||
            !db.adsGroups.open(QStringLiteral("SELECT * FROM GroupTypes ORDER BY GroupName")))
            qFatal("the groups cannot be set");
    }

    void exec(const char* sql, const QVariantList& params = {}) {
        if (!db.aconParts.exec(QString::fromUtf8(sql), params))
            qFatal("%s", sql);
    }
};

} // namespace

// Every total of every output is the exact decimal sum of its lines, and the outputs agree.
class TestOrderMoney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The QPO file: each extended amount is the price to the cent times its quantities exactly,
    // and the Total line is their sum.
    void qpoTotalIsTheSumOfItsLines() {
        MoneyBook book;
        const auto lines = ReadOrderLines(book.db.aconParts, OrderSelection::PositiveQty);
        QVERIFY(lines.has_value());
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        const QpoWritten written = WriteQpo(file, PoHeader{}, {}, *lines);
        QVERIFY(written.ok);

        const QStringList text = QString::fromLatin1(file.data()).split(QStringLiteral("\r\n"));
        qint64 expected = 0;
        qint64 printed = 0;
        for (const Row& row : rows) {
            const qint64 cents = lineCents(row, {});
            expected += cents;
            const auto line = std::find_if(text.cbegin(), text.cend(), [&row](const QString& l) {
                return l.mid(135).trimmed() == QStringLiteral("L%1").arg(row.id);
            });
            QVERIFY(line != text.cend());
            QCOMPARE(line->mid(28, 12).trimmed(), plain(row.cents));
            QCOMPARE(line->mid(41, 12).trimmed(), plain(cents));
            printed += qRound64(line->mid(41, 12).trimmed().toDouble() * 100);
        }
        const auto total = std::find_if(text.cbegin(), text.cend(), [](const QString& l) {
            return l.startsWith(QString(30, QLatin1Char(' ')) + QStringLiteral("Total"));
        });
        QVERIFY(total != text.cend());
        QCOMPARE(total->mid(35, 18).trimmed(), plain(expected));
        QCOMPARE(printed, expected);
        QCOMPARE(written.total.units(), expected);
    }

    // The totals line and the PO document with prices, in every mark-up mode: each line's
    // marked-up price to the cent times its quantities, the total their sum, the two alike.
    void documentAndTotalsLineAgree_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<qint64>("num");
        QTest::addColumn<qint64>("den");
        QTest::newRow("fixed 1.0") << "MarkTxt"
                                   << "1.0" << qint64(1) << qint64(1);
        QTest::newRow("fixed 1.15") << "MarkTxt"
                                    << "1.15" << qint64(115) << qint64(100);
        QTest::newRow("fixed 1.5") << "MarkTxt"
                                   << "1.5" << qint64(3) << qint64(2);
        QTest::newRow("group list") << "MarkList"
                                    << "2" << qint64(1) << qint64(1);
        QTest::newRow("group list on factor") << "MarkListOnfactor"
                                              << "2" << qint64(1) << qint64(1);
        QTest::newRow("none") << "NoMarkup"
                              << "2" << qint64(1) << qint64(1);
    }
    void documentAndTotalsLineAgree() {
        QFETCH(QString, mode);
        QFETCH(QString, factor);
        QFETCH(qint64, num);
        QFETCH(qint64, den);
        MoneyBook book;
        qint64 expected = 0;
        QStringList amounts;
        for (const Row& row : rows) {
            const qint64 cents = lineCents(row, markUp(mode, {num, den}, QString::fromLatin1(row.group)));
            expected += cents;
            amounts << currency(cents);
        }

        const std::optional<PoTotals> totals = ComputePoTotals(book.db, {mode, factor}, true);
        QVERIFY(totals.has_value());
        QVERIFY2(PoTotalsText(*totals).endsWith(QStringLiteral("Tot.Price: $") + plain(expected)),
                 qPrintable(PoTotalsText(*totals)));

        PoPrintChoices choices;
        choices.markupMode = PoMarkupModeOf(mode, true);
        choices.markupFactor = factor;
        choices.folder = book.env.root() + QStringLiteral("pdf/");
        choices.fileName = QStringLiteral("order");
        PoDocumentContext context;
        context.bookHasGroups = true;
        context.today = QDate(2027, 2, 3);
        RecordingMonitor monitor;
        const std::optional<QString> path = PoPdfOutputPath(choices);
        QVERIFY(path.has_value());
        const PoDocumentOutcome outcome = PrintPoDocument(book.db, choices, context, *path, monitor);
        QCOMPARE(outcome.result, PrintResult::Written);
        QCOMPARE(outcome.total.units(), expected);

        const QString text = PdfText(*path);
        for (const QString& amount : amounts)
            QVERIFY2(text.contains(amount), qPrintable(amount + QStringLiteral(" not in:\n") + text));
        const QRegularExpression total(QStringLiteral("==========\\s+(\\S+)"));
        const QRegularExpressionMatch found = total.match(text);
        QVERIFY2(found.hasMatch(), qPrintable(text));
        QCOMPARE(found.captured(1), currency(expected));
    }
};

QTEST_MAIN(TestOrderMoney)
#include "tst_OrderMoney.moc"
