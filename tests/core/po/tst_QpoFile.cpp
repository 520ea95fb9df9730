/*
 * Checks the purchase-order file in both directions. Orders from a test price book are written
 * with WriteQpo and compared byte for byte with committed fixture files. Files are written,
 * cleared and read back through AddQuantitiesFromQpo, and hand-edited and hostile files are read
 * to see which lines add quantities and what gets reported. Typed names are turned into paths by
 * PoFilePath. Each test builds its own OrderBook, changes quantities or prices with SQL, and
 * checks the book through its quantities string, which pairs part ID and quantity as "ID:qty"
 * joined by commas.
 */
#include "OrderBook.h"

#include "CommittedFixtures.h"

#include "po/OrderLines.h"
#include "po/PoCommands.h"
#include "po/PoFileName.h"
#include "po/QpoReader.h"
#include "po/QpoWriter.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// Reads only the lines with a positive quantity and writes them to an in-memory buffer, so tests
// get the file's bytes without touching disk; qFatal ends the whole test run, not just one case,
// when reading or writing fails.
QByteArray writeOrder(Connection& book, const PoHeader& header, const OtherInformation& info) {
    const auto lines = ReadOrderLines(book, OrderSelection::PositiveQty);
    if (!lines)
        qFatal("the order lines cannot be read");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!WriteQpo(buffer, header, info, *lines).ok)
        qFatal("the order was not written");
    return buffer.data();
}

// The first line that differs, for a readable failure.
QString firstDifference(const QByteArray& actual, const QByteArray& expected) {
    // Splitting on LF leaves any CR at the end of each piece, so a CR LF compared with a bare LF
    // still shows as a difference.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        // value(i) gives an empty array past the end, so when one text has more lines its first
        // extra line is reported against an empty one; equal texts fall through to an empty
        // string.
        if (a.value(i) != e.value(i))
            return QStringLiteral("line %1:\n  got      [%2]\n  expected [%3]")
                .arg(i + 1)
                .arg(QString::fromLatin1(a.value(i)), QString::fromLatin1(e.value(i)));
    }
    return {};
}

// An item line with its fields at the reading positions (each with its blank after it).
QByteArray itemLine(const QString& qty, const QString& part, const QString& sizes = {}, const QString& finish = {},
                    const QString& desc = {}, const QString& listNo = {}) {
    // Positions: quantity right-aligned in 0–7, a blank at 8, part in 9–27, blanks in 28–53, sizes
    // in 54–76, finish in 77–83, description in 84–134 and the list number from 135; leftJustified
    // pads without cutting, so a longer value pushes every later field right.
    const QString line = qty.rightJustified(8) + QLatin1Char(' ') + part.leftJustified(19) +
                         QString(26, QLatin1Char(' ')) + sizes.leftJustified(23) + finish.leftJustified(7) +
                         desc.leftJustified(51) + listNo;
    return line.toLatin1();
}

// The title and heading lines a written file starts with, each ended by CR LF, with empty other
// information; OrderBook::header takes the Pentrac flag, hence the negation.
QByteArray titleAndHeading(bool zorvan = false) {
    const PoHeader header = OrderBook::header(!zorvan);
    QByteArray text;
    for (const QString& line : Qpo::HeaderLines(header, {}))
        text += line.toLatin1() + "\r\n";
    return text;
}

} // namespace

// Each slot with a _data twin runs once per row added there, reading the row's values through
// QFETCH.
class TestQpoFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The layout is what other copies of the program and the distributor's people read.
    void fileIsLaidOutByteForByte_data() {
        QTest::addColumn<bool>("pentrac");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Pentrac book with other information") << true << "Riverside.QPO";
        QTest::newRow("Zorvan book, price of 12 characters") << false << "Zorvan.QPO";
    }
    void fileIsLaidOutByteForByte() {
        QFETCH(bool, pentrac);
        QFETCH(QString, expected);
        OrderBook order;
        OtherInformation info;
        if (pentrac) {
            info = OrderBook::riversideInformation();
        } else {
            // Only part 6 is ordered in the Zorvan case, one unit at a price the row name
            // describes as 12 characters wide.
            order.exec("UPDATE Parts SET Qty = 0");
            order.exec("UPDATE Parts SET Qty = 1, Price = 179869184 WHERE ID = 6");
        }
        const QByteArray written = writeOrder(order.book, OrderBook::header(pentrac), info);
        const QByteArray wanted = CommittedFixture(QStringLiteral("po/") + expected);
        // Fails on a fixture that could not be loaded, before it would show up as a layout
        // difference.
        QVERIFY(!wanted.isEmpty());
        // On a mismatch the message shows the first differing line in both versions.
        QVERIFY2(written == wanted, qPrintable(firstDifference(written, wanted)));
    }

    // A price or amount wider than its column would be cut to a wrong figure: nothing is written.
    void amountsBeyondTheirColumnsAreRefused() {
        OrderBook order;
        order.exec("UPDATE Parts SET Qty = 1 WHERE ID = 6"); // 17,179,869,184.00
        const auto lines = ReadOrderLines(order.book, OrderSelection::PositiveQty);
        QVERIFY(lines.has_value());
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // A refused write names the offending part in tooWide as its ID and description, and the
        // buffer must stay empty, so no part of the file is written.
        const QpoWritten written = WriteQpo(buffer, OrderBook::header(), {}, *lines);
        QCOMPARE(written.tooWide, QStringLiteral("6 Fire pump skid"));
        QVERIFY(buffer.data().isEmpty());
    }

    // Written, cleared and read back, the order is what it was; reading again adds once more.
    // Parts 9 and 10 share the pipe's list number (imported pipe beside domestic): the part
    // number decides, so each quantity comes back to its own part, not to the lowest ID.
    void writeClearReadRestoresTheOrder_data() {
        QTest::addColumn<bool>("pentrac");
        QTest::addColumn<QByteArray>("before"); // bytes an editor put in front of the file
        QTest::newRow("Pentrac") << true << QByteArray();
        QTest::newRow("Zorvan") << false << QByteArray();
        // The reader must still find the title with these bytes in front of it.
        QTest::newRow("after a byte-order mark") << true << QByteArray("\xEF\xBB\xBF");
    }
    void writeClearReadRestoresTheOrder() {
        QFETCH(bool, pentrac);
        QFETCH(QByteArray, before);
        OrderBook order;
        // Negative quantities become zero first, since only positive ones are written and the
        // read-back must match the whole book.
        order.exec("UPDATE Parts SET Qty = 0 WHERE Qty < 0");
        // Parts 9 and 10 get 5 and 6 under one list number; the values differ so a quantity
        // landing on the wrong part shows in the comparison.
        order.exec("UPDATE Parts SET ListNo = '1001', Qty = ID - 4 WHERE ID IN (9, 10)");
        const QString ordered = order.quantities();
        const QString path = order.env.root() + QStringLiteral("Order.QPO");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before + writeOrder(order.book, OrderBook::header(pentrac), OrderBook::riversideInformation()));
        file.close();

        QVERIFY(ClearQuantities(order.book, order.env.root()));
        // An empty quantities string proves every part is zero before the read.
        QCOMPARE(order.quantities(), QString());
        const QpoAddResult read = AddQuantitiesFromQpo(order.book, path);
        QVERIFY(read.status == QpoAddResult::Status::Read);
        // Seven parts have a positive quantity, one line each: 2, 3, 4, 5, 7, 9 and 10.
        QCOMPARE(read.added, 7);
        QCOMPARE(read.unknownItems, QStringList());
        QCOMPARE(read.notAdded(), 0);
        QCOMPARE(order.quantities(), ordered);

        // Reading adds to what is there: each quantity doubles, so part 9's 5 becomes 10 and part
        // 10's 6 becomes 12.
        AddQuantitiesFromQpo(order.book, path);
        QCOMPARE(order.quantities(), QStringLiteral("2:6,3:8,4:20,5:2,7:4,9:10,10:12"));
    }

    // Lines edited by hand: fractions cut, blank lines and lone CRs, a short line, unknown parts,
    // and the separator that ends the items before the total and the non-stock text.
    void handEditedFile() {
        OrderBook order;
        order.exec("UPDATE Parts SET Qty = 0");
        // 2.7 is cut to 2 for BP10-200 (part 2); the empty line and lone CR only separate lines,
        // so ROD-038 gets 5; NOPE and NOT-IN-BOOK are not in the book; the STRUT line after the
        // separator adds nothing, as the expected quantities show.
        const QByteArray file =
            titleAndHeading() + "     2.7 BP10-200\r\n\r\n" +
            itemLine(QStringLiteral("1"), {}, QStringLiteral("9 x 9"), QStringLiteral("Black"),
                     QStringLiteral("Unknown elbow"), QStringLiteral("NOPE")) +
            "\r       5 ROD-038\n       4 NOT-IN-BOOK        1.00 1.00 \r\n=====\r\n       7 STRUT-1-5/8\r\n";
        const QString path = order.env.writeFile(QStringLiteral("edited.txt"), file);
        const QpoAddResult read = AddQuantitiesFromQpo(order.book, path);
        QVERIFY(read.status == QpoAddResult::Status::Read);
        QCOMPARE(order.quantities(), QStringLiteral("2:2,3:5"));
        // Unknown items are reported by sizes and description joined with a space; the short
        // NOT-IN-BOOK line has neither, so its entry is a single space.
        QCOMPARE(read.unknownItems, (QStringList{QStringLiteral("9 x 9 Unknown elbow"), QStringLiteral(" ")}));

        // A Zorvan heading looks parts up by their Zorvan numbers.
        const QString zorvan =
            order.env.writeFile(QStringLiteral("zorvan.QPO"), titleAndHeading(true) + "       3 0240158\r\n");
        // Under a Zorvan heading the number column is matched against Zorvan numbers; the expected
        // 4:3 shows 0240158 belongs to part 4.
        AddQuantitiesFromQpo(order.book, zorvan);
        QCOMPARE(order.quantities(), QStringLiteral("2:2,3:5,4:3"));
    }

    // Files that are not orders, or orders nobody could have written: a clear status, no crash,
    // and no change to the book.
    void hostileFilesChangeNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("unknown");
        QTest::addColumn<int>("notAdded");
        const auto status = [](QpoAddResult::Status s) { return int(s); };
        QByteArray binary(70000, '\0');
        // A fixed seed makes the 70000 random bytes the same on every run, so a failure can be
        // repeated.
        QRandomGenerator random(16);
        for (char& c : binary)
            c = char(random.bounded(256));
        QTest::newRow("empty") << QByteArray() << status(QpoAddResult::Status::NotAnOrder) << 0 << 0;
        QTest::newRow("blank lines only")
            << QByteArray("\r\n  \r\n\n") << status(QpoAddResult::Status::NotAnOrder) << 0 << 0;
        QTest::newRow("binary") << binary << status(QpoAddResult::Status::NotAnOrder) << 0 << 0;
        // A title without a heading gives NoHeading rather than NotAnOrder, even with item lines
        // after it.
        QTest::newRow("title, no heading")
            << QByteArray("PO for Halvorn Fire & Fabrication\r\n       5 BP10-200\r\n=====\r\n")
            << status(QpoAddResult::Status::NoHeading) << 0 << 0;
        QTest::newRow("title and binary") << QByteArray("PO for Halvorn Fire & Fabrication\n") + binary
                                          << status(QpoAddResult::Status::NoHeading) << 0 << 0;
        // A 3 MiB line after a valid heading is read as one unknown item and adds nothing.
        QTest::newRow("huge line") << titleAndHeading() + QByteArray(3 * 1024 * 1024, 'x')
                                   << status(QpoAddResult::Status::Read) << 1 << 0;
        // "abc", "NaN" and "-" each count as a line not added, three in all, and none as unknown
        // items.
        QTest::newRow("quantities that are no numbers")
            << titleAndHeading() + "     abc BP10-200\r\n     NaN ROD-038\r\n       - ROD-038\r\n"
            << status(QpoAddResult::Status::Read) << 0 << 3;
        // Part 2 holds 2147483000, so adding 1000 gives 2147484000, past 2147483647, the largest
        // 32-bit int; the line must be counted in notAdded.
        QTest::newRow("a sum beyond the field") << titleAndHeading() + "     1000 BP10-200\r\n"
                                                << status(QpoAddResult::Status::Read) << 0 << 1;
        // The lone "1" is the one unknown item; the blank-and-tab line and "=" add nothing.
        QTest::newRow("lines shorter than the fields") << titleAndHeading() + "1\r\n  \t\r\n=\r\n"
                                                       << status(QpoAddResult::Status::Read) << 1 << 0;
    }
    void hostileFilesChangeNothing() {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(int, unknown);
        QFETCH(int, notAdded);
        OrderBook order;
        // A nonzero quantity whose survival shows the book unchanged, and the base for the
        // overflowing sum row.
        order.exec("UPDATE Parts SET Qty = 2147483000 WHERE ID = 2");
        const QString before = order.quantities();
        const QString path = order.env.writeFile(QStringLiteral("hostile.QPO"), content);
        const QpoAddResult read = AddQuantitiesFromQpo(order.book, path);
        QCOMPARE(int(read.status), status);
        QCOMPARE(read.unknownItems.size(), unknown);
        // A line whose quantity cannot be added is told, not counted as added.
        QCOMPARE(read.notAdded(), notAdded);
        QCOMPARE(read.added, 0);
        QCOMPARE(order.quantities(), before);
        // A path that does not exist must give Missing, checked on every row.
        QCOMPARE(int(AddQuantitiesFromQpo(order.book, path + QStringLiteral(".gone")).status),
                 int(QpoAddResult::Status::Missing));
    }

    void fileNames_data() {
        QTest::addColumn<QString>("typed");
        // An empty expected name marks a typed name PoFilePath must refuse.
        QTest::addColumn<QString>("fileName"); // empty: refused
        QTest::newRow("extension typed") << "May order.txt"
                                         << "May order.txt";
        QTest::newRow("no extension") << "June"
                                      << "June.QPO";
        // Separators and wildcards are dropped, then .QPO is added because no extension remains:
        // "a/b?c" becomes "abc.QPO".
        QTest::newRow("separators and wildcards") << "a/b?c"
                                                  << "abc.QPO";
        // A point anywhere counts as an extension already typed, so nothing is added.
        QTest::newRow("several points") << "x.y.z"
                                        << "x.y.z";
        QTest::newRow("drive and folders") << "C:\\orders\\june"
                                           << "ordersjune.QPO";
        QTest::newRow("climbing out") << "../../etc/passwd"
                                      << "";
        // Dropping the slashes leaves only points, one file name inside the folder.
        QTest::newRow("climbing out by the extension") << "po./../../x"
                                                       << "po.....x";
        QTest::newRow("parent folder") << ".."
                                       << "";
        QTest::newRow("this folder") << "."
                                     << "";
        // Names that end up as "..", "." or nothing are refused.
        QTest::newRow("only the extension left") << "/?*"
                                                 << "";
    }
    void fileNames() {
        QFETCH(QString, typed);
        QFETCH(QString, fileName);
        const std::optional<QString> path = PoFilePath(QStringLiteral("/orders/po/"), typed);
        if (fileName.isEmpty()) {
            QVERIFY(!path.has_value());
            return;
        }
        QVERIFY(path.has_value());
        // The result is the folder with the cleaned name appended.
        QCOMPARE(*path, QStringLiteral("/orders/po/") + fileName);
    }
};

QTEST_GUILESS_MAIN(TestQpoFile)
#include "tst_QpoFile.moc"
