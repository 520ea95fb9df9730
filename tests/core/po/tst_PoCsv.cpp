/*
 * Tests the CSV export of an order: the quantity rule of PoCsv::Quantity, the file written for
 * OrderBook's order, the message when the file cannot be made, and the file-name and settings
 * helpers. ExportPoCsv takes the open book, a target path and an optional callback that is called
 * once per written line.
 */
#include "OrderBook.h"

#include "app/SettingsStore.h"
#include "po/PoCsv.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPoCsv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pipe is ordered in feet, a multiplier in whole pieces; what is null or unreadable counts 1.
    void quantity_data() {
        QTest::addColumn<QVariant>("qty");
        QTest::addColumn<QVariant>("length");
        QTest::addColumn<QVariant>("multiplier");
        QTest::addColumn<qint64>("expected");
        // 3 pieces × 21 ft = 63.
        QTest::newRow("pipe in 21 ft lengths") << QVariant(3) << QVariant(21.0) << QVariant(1.0) << qint64(63);
        // The multiplier counts only its whole part: 4 × 2 = 8.
        QTest::newRow("multiplier 2.5 counts 2") << QVariant(4) << QVariant(1) << QVariant(2.5) << qint64(8);
        // 1.01 truncates to 1, so 4 stays 4.
        QTest::newRow("multiplier 1.01 is none") << QVariant(4) << QVariant(1) << QVariant(1.01) << qint64(4);
        // The sign is kept: -2 × 21 = -42, and the null multiplier counts 1.
        QTest::newRow("negative quantity") << QVariant(-2) << QVariant(21) << QVariant() << qint64(-42);
        QTest::newRow("no length") << QVariant(5) << QVariant() << QVariant() << qint64(5);
        // A zero length counts as 1 like a null one, so 5 × 1 × 3 = 15.
        QTest::newRow("zero length") << QVariant(5) << QVariant(0) << QVariant(3.0) << qint64(15);
        QTest::newRow("unreadable values")
            << QVariant(5) << QVariant(QStringLiteral("long")) << QVariant(QStringLiteral("x")) << qint64(5);
        // 2,000,000,000 × 21 × 3 = 126,000,000,000, which only fits because the result is 64-bit.
        QTest::newRow("beyond 32 bits") << QVariant(2000000000) << QVariant(21) << QVariant(3.9)
                                        << qint64(126000000000);
    }
    void quantity() {
        QFETCH(QVariant, qty);
        QFETCH(QVariant, length);
        QFETCH(QVariant, multiplier);
        QFETCH(qint64, expected);
        OrderLine line;
        line.qty = qty;
        line.pipeMaxLength = length;
        line.multiplierValue = multiplier;
        QCOMPARE(PoCsv::Quantity(line), expected);
    }

    // The order of the test book: every quantity other than zero, by part number, two fields,
    // CR LF, nothing quoted, no heading. A file already there is replaced.
    void fileOfTheOrder() {
        OrderBook order;
        // Part 4 becomes 4 × 2 = 8. Part 8 gets length 1 and multiplier 1, so it exports as -2
        // under its generated name P8.
        order.exec("UPDATE Parts SET Qty = 4, Multiplier = 2.5 WHERE ID = 4");
        order.exec("UPDATE Parts SET PipeMaxLength = 1, Multiplier = 1 WHERE ID = 8");
        // The trailing spaces of the part number must not reach the file.
        order.exec("UPDATE Parts SET PentracPartName = 'HGR-RING-1  ' WHERE ID = 7");
        const QString path = order.env.writeFile(QStringLiteral("Acme-03_15_25.CSV"), "an older file\r\n");
        QStringList shown;
        const PoCsvExport result =
            ExportPoCsv(order.book, path, [&shown](const OrderLine& line) { shown << line.pentracPartName; });
        QCOMPARE(result.error, QString());
        QCOMPARE(result.lines, 6);
        // Lines are sorted by part number as text. The pipe is 3 × 21 = 63, the hanger has no
        // length or multiplier and stays 2, and the zero-quantity pump is left out.
        QCOMPARE(contentOf(path), QByteArray("63,BP10-200\r\n"
                                             "2,HGR-RING-1\r\n"
                                             "-2,P8\r\n"
                                             "4,ROD-038\r\n"
                                             "8,STRUT-1-5/8\r\n"
                                             "1,VLV-OSY-FLG-0600-300\r\n"));
        QCOMPARE(shown.size(), 6);

        order.exec("UPDATE Parts SET Qty = 0");
        // With nothing ordered the file is still recreated, but empty.
        QCOMPARE(ExportPoCsv(order.book, path).error, QString());
        QCOMPARE(contentOf(path), QByteArray());
        QVERIFY(QFile::exists(path));
    }

    // A file that cannot be made: the message names it, and what was there stays.
    void fileNotCreated() {
        OrderBook order;
        // A folder at the target path makes creation fail without the folder being touched.
        const QString folder = order.env.root() + QStringLiteral("Order.CSV");
        QVERIFY(QDir().mkpath(folder));
        const PoCsvExport result = ExportPoCsv(order.book, folder);
        QCOMPARE(result.errorCaption, QStringLiteral("FILE NOT CREATED"));
        QCOMPARE(result.error, QStringLiteral("There was a problem trying to create ") + folder +
                                   QStringLiteral("\r\nMake sure it is not open by another application."));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void namesAndSettings() {
        // The default name is the book's base name, a hyphen, the date as MM_dd_yy and the .CSV
        // extension.
        QCOMPARE(PoCsv::DefaultFileName(QStringLiteral("Acme.prb"), QDate(2025, 3, 15)),
                 QStringLiteral("Acme-03_15_25.CSV"));
        // The typed name is trimmed and its slashes dropped, while dots stay: "../x/y.CSV" becomes
        // "..xy.CSV". The folder gains a separator.
        QCOMPARE(PoCsv::FilePath(QStringLiteral("/orders"), QStringLiteral(" ../x/y.CSV ")),
                 std::optional<QString>(QStringLiteral("/orders/..xy.CSV")));
        // A name that reduces to ".." or to nothing gives no path.
        QCOMPARE(PoCsv::FilePath(QStringLiteral("/orders/"), QStringLiteral("..")), std::nullopt);
        QCOMPARE(PoCsv::FilePath(QStringLiteral("/orders/"), QStringLiteral("/")), std::nullopt);
        for (const char* typed : {"", " ", ","})
            QCOMPARE(PoCsv::ReplaceChar(QString::fromUtf8(typed)), QStringLiteral(";"));
        QCOMPARE(PoCsv::ReplaceChar(QStringLiteral("|")), QStringLiteral("|"));

        TestEnvironment env;
        // The expected default folder is the first of the three folders given.
        env.settings().setFolders({env.root(), env.programFolder(), QString()});
        const PoCsvSettings defaults = ReadPoCsvSettings(env.settings());
        QCOMPARE(defaults.folder, env.root());
        QCOMPARE(defaults.replaceChar, QStringLiteral(";"));
        // Writing stores the folder with a trailing slash and turns a comma into ";" as
        // ReplaceChar does.
        WritePoCsvSettings(env.settings(), {QStringLiteral("/orders"), QStringLiteral(",")});
        QCOMPARE(env.settings().text(QStringLiteral("POExport"), QStringLiteral("Folder")), QStringLiteral("/orders/"));
        QCOMPARE(env.settings().text(QStringLiteral("POExport"), QStringLiteral("ReplaceChar")), QStringLiteral(";"));
    }
};

QTEST_GUILESS_MAIN(TestPoCsv)
#include "tst_PoCsv.moc"
