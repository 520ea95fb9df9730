#include "TestBooks.h"
#include "TestEnvironment.h"

#include "book/TDBmod.h"
#include "view/PartsMenu.h"
#include "view/PartsTableModel.h"
#include "view/QuantityEntry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString password = QStringLiteral("qzj");

// The test book opened as the main window has it: the book on aconParts, its parts in adsParts
// sorted by ListNo, and a model over them outside the customer's view.
struct OpenBook {
    TestEnvironment env;
    TDBmod db;
    PartsTableModel model{db.adsParts};

    OpenBook() {
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        if (!db.aconParts.open(book, password) ||
            !db.adsParts.open(QStringLiteral("SELECT * FROM Parts ORDER BY Listno, PentracPartName")))
            qFatal("the test book does not open");
        model.reset(QStringLiteral("Zorvan"));
    }
    QVariant scalar(const QString& sql) { return db.aconParts.scalar(sql).value_or(QVariant()); }
};

} // namespace

class TestQuantities : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleaning_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("plus") << "+5"
                              << "5"
                              << "5";
        QTest::newRow("plus inside") << " 1+2 "
                                     << "12"
                                     << "12";
        QTest::newRow("minus alone") << "-"
                                     << "-"
                                     << "0";
        QTest::newRow("plus and minus") << "+-"
                                        << "-"
                                        << "0";
        QTest::newRow("negative") << "-3"
                                  << "-3"
                                  << "-3";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void cleaning() {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(QString, quantity);
        QCOMPARE(CleanNumberEntry(typed), number);
        QCOMPARE(CleanQuantityEntry(typed), quantity);
    }

    void storedValues() {
        QCOMPARE(QuantityValue(QStringLiteral("5")), std::optional<qint64>(5));
        QCOMPARE(QuantityValue(QStringLiteral("-2")), std::optional<qint64>(-2));
        QCOMPARE(QuantityValue(QStringLiteral("2147483647")), std::optional<qint64>(2147483647));
        QCOMPARE(QuantityValue(QStringLiteral("2.7")), std::nullopt); // not cut to 2
        QCOMPARE(QuantityValue(QStringLiteral("2.0")), std::nullopt);
        QCOMPARE(QuantityValue(QStringLiteral("abc")), std::nullopt);
        QCOMPARE(QuantityValue(QStringLiteral("2147483648")), std::nullopt); // more than the field holds
        QCOMPARE(QuantityValue(QStringLiteral("1e3")), std::nullopt);
    }

    void warnings_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QVariant>("length");
        QTest::addColumn<QVariant>("multiplier");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("expected");
        const QVariant none;
        QTest::newRow("3 lengths of 21 ft") << "3" << true << QVariant(21.0) << QVariant(1.0) << "Black pipe"
                                            << QStringList{"Quantities for pipe are full lengths (e.g. Qty=3 of 21' "
                                                           "pipe orders 63 feet)"};
        QTest::newRow("no pipe warning for 0")
            << "0" << true << QVariant(21.0) << none << "Black pipe" << QStringList{};
        QTest::newRow("a pipe cut to length") << "3" << true << QVariant(1.0) << none << "Pipe" << QStringList{};
        QTest::newRow("not a pipe") << "3" << false << QVariant(21.0) << none << "Valve" << QStringList{};
        QTest::newRow("half lengths") << "1.5" << true << QVariant(21.0) << none << "Pipe"
                                      << QStringList{"Quantities for pipe are full lengths (e.g. Qty=1.5 of 21' "
                                                     "pipe orders 31.5 feet)"};
        QTest::newRow("strut") << "2" << false << none << QVariant(10.0) << "Unistrut STRUT channel"
                               << QStringList{"Quantities for this strut are full lengths (e.g. Qty=2 orders 20 feet)"};
        QTest::newRow("rod") << "4" << false << none << QVariant(QStringLiteral("2.5")) << "All thread"
                             << QStringList{"Quantities for this rod are full lengths (e.g. Qty=4 orders 10 feet)"};
        QTest::newRow("multiplier 1.1") << "4" << false << none << QVariant(1.1) << "Rod" << QStringList{};
        QTest::newRow("text quantity") << "abc" << true << QVariant(21.0) << QVariant(10.0) << "Rod" << QStringList{};
        QTest::newRow("unreadable length")
            << "2" << true << QVariant(QStringLiteral("x")) << none << "Pipe" << QStringList{};
    }
    void warnings() {
        QFETCH(QString, quantity);
        QFETCH(bool, pipe);
        QFETCH(QVariant, length);
        QFETCH(QVariant, multiplier);
        QFETCH(QString, description);
        QFETCH(QStringList, expected);
        QCOMPARE(QuantityWarnings(quantity, {pipe, length, multiplier, description}), expected);
    }

    // The Qty cell, as a customer confirms it: cleaned, warned about, stored, then reported.
    void quantityCells() {
        OpenBook book;
        QVERIFY(book.db.aconParts.exec(
            QStringLiteral("UPDATE Parts SET PipeAbbr = 1, PipeMaxLength = 21, Multiplier = 1 WHERE ID = 2")));
        QVERIFY(book.db.adsParts.open());
        book.model.reset(QStringLiteral("Zorvan"));
        const int row = book.model.rowOfId(2);
        const QModelIndex qty = book.model.index(row, int(PartsColumn::Qty));
        QVERIFY(book.model.flags(qty) & Qt::ItemIsEditable); // customers enter quantities
        QSignalSpy confirmed(&book.model, &PartsTableModel::quantityConfirmed);
        ScriptedPrompter& shown = book.env.prompter();

        QVERIFY(book.model.setData(qty, QStringLiteral("+5"), Qt::EditRole));
        QCOMPARE(book.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ID = 2")).toInt(), 5);
        QCOMPARE(shown.captions(), QStringList{QStringLiteral("WARNING")});
        QCOMPARE(shown.last().text,
                 QStringLiteral("Quantities for pipe are full lengths (e.g. Qty=5 of 21' pipe orders 105 feet)"));
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed.at(0).at(1).toString(), QStringLiteral("5"));

        shown.clear();
        QVERIFY(book.model.setData(qty, QStringLiteral("-"), Qt::EditRole));
        QCOMPARE(book.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ID = 2")).toInt(), 0);
        QVERIFY(shown.asked().isEmpty());
        QCOMPARE(confirmed.at(1).at(1).toString(), QStringLiteral("0"));

        QCOMPARE(confirmed.size(), 2);
    }

    // What the integer Qty field or the order file cannot hold is refused with "Invalid Input",
    // before any pipe warning, and nothing is stored: 12.5 of a 21' pipe is not cut to 12.
    void refusedQuantities_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("fraction") << "12.5"
                                  << "12.5 is not a proper numeric input.";
        QTest::newRow("fraction with plus") << "+2.5"
                                            << "2.5 is not a proper numeric input.";
        QTest::newRow("text") << "abc"
                              << "abc is not a proper numeric input.";
        QTest::newRow("too large") << "99999999999"
                                   << "99999999999 is not a proper numeric input.";
        // The order file keeps eight characters of a quantity.
        QTest::newRow("beyond the order file")
            << "123456789"
            << "A PO quantity must lie between -9999999 and 99999999: 123456789 does not fit the PO file.";
        QTest::newRow("negative beyond the order file")
            << "-10000000"
            << "A PO quantity must lie between -9999999 and 99999999: -10000000 does not fit the PO file.";
    }
    void refusedQuantities() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        OpenBook book;
        QVERIFY(book.db.aconParts.exec(
            QStringLiteral("UPDATE Parts SET PipeAbbr = 1, PipeMaxLength = 21, Multiplier = 1, Qty = 3 WHERE ID = 2")));
        QVERIFY(book.db.adsParts.open());
        book.model.reset(QStringLiteral("Zorvan"));
        const QModelIndex qty = book.model.index(book.model.rowOfId(2), int(PartsColumn::Qty));
        QSignalSpy confirmed(&book.model, &PartsTableModel::quantityConfirmed);
        QSignalSpy refused(&book.model, &PartsTableModel::editRefused);

        QVERIFY(!book.model.setData(qty, typed, Qt::EditRole));
        QCOMPARE(book.env.prompter().captions(), QStringList{QStringLiteral("Invalid Input")});
        QCOMPARE(book.env.prompter().last().text, message);
        QCOMPARE(book.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ID = 2")).toInt(), 3);
        QCOMPARE(confirmed.size(), 0);
        // The window gives the typed text back to the user in the cell.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(0).toLongLong(), qint64(2));
        QCOMPARE(refused.at(0).at(1).toInt(), int(PartsColumn::Qty));
        QCOMPARE(refused.at(0).at(2).toString(), typed);
    }

    // A book that cannot be written: the error filter's words, nothing stored, no quantity
    // confirmed (so no totals as if it had been).
    void writeRefusedByTheBook() {
        OpenBook book;
        QVERIFY(book.db.aconParts.exec(QStringLiteral("PRAGMA query_only = 1")));
        const QModelIndex qty = book.model.index(book.model.rowOfId(2), int(PartsColumn::Qty));
        QSignalSpy confirmed(&book.model, &PartsTableModel::quantityConfirmed);
        QSignalSpy refused(&book.model, &PartsTableModel::editRefused);
        QVERIFY(!book.model.setData(qty, QStringLiteral("4"), Qt::EditRole));
        QCOMPARE(book.env.prompter().last().caption, QStringLiteral("File Write access denied"));
        QCOMPARE(book.env.prompter().last().text,
                 QStringLiteral("Please check the Security Permissions for this User"));
        QCOMPARE(confirmed.size(), 0);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(2).toString(), QStringLiteral("4"));
        book.env.prompter().clear();
        QVERIFY(!book.model.setPrintMarks({0, 1}, true));
        QCOMPARE(book.env.prompter().captions(), QStringList{QStringLiteral("File Write access denied")});
        QVERIFY(book.db.aconParts.exec(QStringLiteral("PRAGMA query_only = 0")));
        QCOMPARE(book.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ID = 2")).toInt(), 0);
    }

    // Where the cursor goes when a row leaves the list: the next row, or the one before the last.
    void keepPosition() {
        OpenBook book;
        const int last = book.model.rowCount() - 1;
        QCOMPARE(book.model.neighbourId(0), book.model.idAt(1));
        QCOMPARE(book.model.neighbourId(5), book.model.idAt(6));
        QCOMPARE(book.model.neighbourId(last), book.model.idAt(last - 1));
        QVERIFY(book.db.adsParts.open(QStringLiteral("SELECT * FROM Parts WHERE ID = 1")));
        book.model.reset(QStringLiteral("Zorvan"));
        QCOMPARE(book.model.neighbourId(0), qint64(0)); // the only row: nowhere to go
    }

    void partsMenu() {
        const PartsMenuState description = PreparePartsMenu(true, 3);
        QVERIFY(!description.printCommandsVisible && !description.findVisible);
        const PartsMenuState one = PreparePartsMenu(false, 1);
        QVERIFY(!one.printCommandsVisible && one.findVisible);
        const PartsMenuState three = PreparePartsMenu(false, 3);
        QVERIFY(three.printCommandsVisible && three.findVisible);
        QCOMPARE(three.checkedCaption, QStringLiteral("Set selected 3 items Print to Checked"));
        QCOMPARE(three.uncheckedCaption, QStringLiteral("Set selected 3 items Print to Unchecked"));
    }

    // Print marks of several rows go in together, and the grid's ListNo order maps them to the right parts.
    void printMarksOfSelectedRows() {
        OpenBook book;
        QVERIFY(book.db.aconParts.exec(QStringLiteral("UPDATE Parts SET PBinclude = 0")));
        QVERIFY(book.db.adsParts.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")));
        book.model.reset(QStringLiteral("Zorvan"));
        const QList<int> rows{book.model.rowOfId(3), book.model.rowOfId(7), book.model.rowOfId(9)};
        QVERIFY(book.model.setPrintMarks(rows, true));
        QCOMPARE(book.scalar(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM Parts WHERE PBinclude <> 0 "
                                            "ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("3,7,9"));
        QCOMPARE(book.model.data(book.model.index(rows.at(1), int(PartsColumn::Print)), Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QVERIFY(book.model.setPrintMarks({rows.at(0)}, false));
        QCOMPARE(book.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE PBinclude <> 0")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestQuantities)
#include "tst_Quantities.moc"
