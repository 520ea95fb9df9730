#include "../po/OrderBook.h"
#include "CliRunner.h"
#include "CommittedFixtures.h"

#include <QFile>
#include <QTest>

namespace {

QList<QByteArray> fileLines(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

} // namespace

class TestCliPo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The command writes what the window writes, clears, reads the file back and totals.
    void writeClearAddTotals() {
        OrderBook order;
        order.exec("UPDATE Parts SET Qty = 0 WHERE Qty < 0");
        const QString before = order.quantities();
        const QString info = order.env.writeFile(
            QStringLiteral("info.txt"),
            QStringLiteral("Two fire dept. connections for the Café annex\nHose ≥ 50 ft — confirm length\n\nEnd\n")
                .toUtf8());
        const QString qpo = order.env.root() + QStringLiteral("Riverside.QPO");
        const CliRun write =
            RunCli({QStringLiteral("po"), order.path, QStringLiteral("--write"), qpo, QStringLiteral("--po-number"),
                    QStringLiteral("PO-4471"), QStringLiteral("--job-name"), QStringLiteral("Riverside Clinic"),
                    QStringLiteral("--other-info"), info});
        QVERIFY2(write.status == 0, qPrintable(write.err));
        QCOMPARE(write.out, QStringLiteral("Wrote 5 items, total 220.44, to ") + qpo + QLatin1Char('\n'));
        const QList<QByteArray> lines = fileLines(qpo);
        QVERIFY(lines.value(0).startsWith("PO for Halvorn Fire & Fabrication   Created:"));
        QVERIFY(lines.value(0).contains(
            "   Company:Acme Sprinkler Co   Price Book:Defprices.prb   Prices Effective:01/04/27"));
        QCOMPARE(lines.value(1), QByteArray("PRB version: 11300 Program version: 20202\r"));
        // From the order line on, the window's file and this one are the same bytes.
        const QByteArray expected = CommittedFixture(QStringLiteral("po/Riverside.QPO"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(lines.mid(2), expected.split('\n').mid(2));

        const CliRun clear = RunCli({QStringLiteral("po"), order.path, QStringLiteral("--clear")});
        QCOMPARE(clear.status, 0);
        QCOMPARE(order.quantities(), QString());
        const CliRun add = RunCli({QStringLiteral("po"), order.path, QStringLiteral("--add"), qpo});
        QVERIFY2(add.status == 0, qPrintable(add.err));
        QCOMPARE(add.out, QStringLiteral("Added the quantities of 5 lines\n"));
        QCOMPARE(order.quantities(), before);

        // The totals line multiplies every length in (the hanger has none) and the mark-up.
        const CliRun totals = RunCli({QStringLiteral("po"), order.path, QStringLiteral("--totals")});
        QCOMPARE(totals.out, QStringLiteral("PO Items: 5  Tot.Qty: 20  Tot.Price: $205.44\n"));
        const CliRun doubled =
            RunCli({QStringLiteral("po"), order.path, QStringLiteral("--totals"), QStringLiteral("--markup"),
                    QStringLiteral("MarkTxt"), QStringLiteral("--factor"), QStringLiteral("2")});
        QCOMPARE(doubled.out, QStringLiteral("PO Items: 5  Tot.Qty: 20  Tot.Price: $410.88\n"));
    }

    void problemsAreOneClearLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action") << QStringList{"po", "@book"} << 2 << "say what to do";
        QTest::newRow("two actions") << QStringList{"po", "@book", "--clear", "--totals"} << 2 << "one of --write";
        QTest::newRow("order options without --write")
            << QStringList{"po", "@book", "--add", "@file", "--job-name", "J"} << 2 << "go with --write";
        QTest::newRow("missing book") << QStringList{"po", "/nonexistent/book.prb", "--totals"} << 1
                                      << "cannot find the price book";
        QTest::newRow("missing file") << QStringList{"po", "@book", "--add", "@root/gone.QPO"} << 1
                                      << "Could not open file";
        QTest::newRow("not an order") << QStringList{"po", "@book", "--add", "@file"} << 1 << "Not a valid PO file";
        QTest::newRow("nothing ordered") << QStringList{"po", "@book", "--write", "@root/empty.QPO"} << 1
                                         << "No quantities were found to create a PO.";
    }
    void problemsAreOneClearLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        OrderBook order;
        order.exec("UPDATE Parts SET Qty = 0");
        const QString file = order.env.writeFile(QStringLiteral("notes.txt"), "Shopping list\r\n");
        arguments.replaceInStrings(QStringLiteral("@book"), order.path);
        arguments.replaceInStrings(QStringLiteral("@file"), file);
        arguments.replaceInStrings(QStringLiteral("@root/"), order.env.root());
        const CliRun run = RunCli(arguments);
        QCOMPARE(run.status, status);
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(order.env.root() + QStringLiteral("empty.QPO")));
    }
};

QTEST_GUILESS_MAIN(TestCliPo)
#include "tst_CliPo.moc"
