/*
 * Checks the parts grid against a generated test book: price and multiplier display text, font
 * size steps, which columns each mode shows, how column widths are fitted to the grid, and the
 * PartsTableModel itself. The model tests share one pattern: build a book, open a Connection with
 * the shared password, open a DataSet on the Parts table, wrap it in a PartsTableModel and call
 * reset() before reading any row. Edits made through the model are then checked against the table
 * with a direct scalar query. The last two tests open only the first rows of a query and check how
 * the model reads the rest.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "book/DisplayStyles.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "view/ColumnFit.h"
#include "view/PartsTableModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Password each model test below passes to Connection::open for the book that MakeTestBook writes.
const QString password = QStringLiteral("qzj");
}

// Each private slot is a separate test; the ones that open a book build their own TestEnvironment,
// so no state carries over from one test to the next.
class TestPartsGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Prices get two decimals, or three when the flag is true, with no group separator, so
    // 1234.567 rounds to 1234.57. A multiplier drops its trailing zeros whether it arrives as text
    // or as a number. An empty variant, or a multiplier of zero, gives empty text.
    void displayTexts() {
        QCOMPARE(PriceDisplayText(12.5, false), QStringLiteral("12.50"));
        QCOMPARE(PriceDisplayText(12.5, true), QStringLiteral("12.500"));
        QCOMPARE(PriceDisplayText(QVariant(), false), QString());
        QCOMPARE(PriceDisplayText(1234.567, false), QStringLiteral("1234.57"));
        QCOMPARE(MultiplierDisplayText(QStringLiteral("2.5000")), QStringLiteral("2.5"));
        QCOMPARE(MultiplierDisplayText(2.5), QStringLiteral("2.5"));
        QCOMPARE(MultiplierDisplayText(0), QString());
        QCOMPARE(MultiplierDisplayText(3.0), QStringLiteral("3")); // stored as a number
        QCOMPARE(MultiplierDisplayText(0.0), QString());
    }

    // Each row gives a saved size and the sizes one step up and one step down. Up from 8 jumps to
    // 12, and down from 8 stays at 8. From 68 and above the rows step by 4, with 72 as the largest
    // size.
    void fontSteps_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("increased");
        QTest::addColumn<int>("decreased");
        QTest::newRow("8") << 8 << 12 << 8;
        QTest::newRow("12") << 12 << 14 << 8;
        QTest::newRow("14") << 14 << 16 << 12;
        QTest::newRow("20") << 20 << 24 << 18;
        QTest::newRow("24") << 24 << 28 << 20;
        // No step beyond the largest size.
        QTest::newRow("68") << 68 << 72 << 64;
        // 70 is not on a step: going up would pass 72, so the size stays at 70, while going down
        // still takes 4 off, giving 66.
        QTest::newRow("70") << 70 << 70 << 66;
        QTest::newRow("72") << 72 << 72 << 68;
    }
    void fontSteps() {
        QFETCH(int, from);
        QFETCH(int, increased);
        QFETCH(int, decreased);
        const GridFont start = FontFromSavedSize(from);
        QCOMPARE(start.size, from); // a saved size comes back unchanged
        QCOMPARE(IncreaseFontSize(start).size, increased);
        QCOMPARE(DecreaseFontSize(start).size, decreased);
        // The step between 8 and 12 also changes the family, to Arial Narrow going up and back to
        // MS Sans Serif going down. These checks and the one below do not depend on the data row,
        // so they run once for each row.
        QCOMPARE(IncreaseFontSize({QStringLiteral("MS Sans Serif"), 8}).family, QStringLiteral("Arial Narrow"));
        QCOMPARE(DecreaseFontSize({QStringLiteral("Arial Narrow"), 12}).family, QStringLiteral("MS Sans Serif"));
        // At the largest int the size must stay put instead of overflowing.
        QCOMPARE(IncreaseFontSize({QStringLiteral("Arial Narrow"), 2147483647}).size, 2147483647);
    }

    // A default ColumnOptions is the customer's view: Print and ID are hidden and Pentrac is
    // shown.
    void columnsByMode() {
        ColumnOptions customer;
        ColumnVisibility visible = VisibleColumns(customer);
        QVERIFY(!visible[size_t(PartsColumn::Print)]);
        QVERIFY(visible[size_t(PartsColumn::Pentrac)]);
        QVERIFY(!visible[size_t(PartsColumn::ID)]);
        // Turning these show flags on is not enough for a customer: PipeMaxLength stays hidden.
        customer.showPipeMaxLength = customer.showMultiplier = true;
        visible = VisibleColumns(customer);
        QVERIFY(!visible[size_t(PartsColumn::PipeMaxLength)]);

        // The copy keeps the two show flags set above. As admin, outside the customer's view,
        // Print, PipeMaxLength and Multiplier all appear.
        ColumnOptions admin = customer;
        admin.admin = true;
        admin.viewAsCustomer = false;
        visible = VisibleColumns(admin);
        QVERIFY(visible[size_t(PartsColumn::Print)]);
        QVERIFY(visible[size_t(PartsColumn::PipeMaxLength)]);
        QVERIFY(visible[size_t(PartsColumn::Multiplier)]);

        admin.showSpanish = true;
        QVERIFY(VisibleColumns(admin)[size_t(PartsColumn::Desc)]); // the book has no Spanish column
        // Spanish takes the place of Desc only when it is both asked for and present in the book;
        // the group column below follows the same two-flag rule.
        admin.bookHasSpanish = true;
        visible = VisibleColumns(admin);
        QVERIFY(!visible[size_t(PartsColumn::Desc)]);
        QVERIFY(visible[size_t(PartsColumn::DescSpanish)]);
        admin.showGroup = true;
        QVERIFY(!VisibleColumns(admin)[size_t(PartsColumn::PNGroupName)]);
        admin.bookHasGroups = true;
        QVERIFY(VisibleColumns(admin)[size_t(PartsColumn::PNGroupName)]);
    }

    // Columns fill the grid: in proportion when there is room, down to their minimums when
    // there is not, and no narrower than those when even the minimums do not fit.
    void columnsFillTheWidth_data() {
        using Widths = std::vector<int>;
        QTest::addColumn<Widths>("widths");
        QTest::addColumn<Widths>("minimums");
        QTest::addColumn<int>("available");
        QTest::addColumn<Widths>("expected");
        QTest::addColumn<int>("yieldsLast"); // index of the description, -1 for none
        // The widths sum to 400 and 800 is available, so every column is scaled by the same factor
        // of 2.
        QTest::newRow("room to spare") << Widths{100, 200, 100} << Widths{50, 70, 50} << 800 << Widths{200, 400, 200}
                                       << -1;
        // 30 pixels of widths are spread over 32. Each column scales to 10.67, and the rounded
        // results must still sum to 32: the two outer columns get 11 and the description gets 10.
        QTest::newRow("rounding adds up") << Widths{10, 10, 10} << Widths{1, 1, 1} << 32 << Widths{11, 10, 11} << 1;
        // Only the description has room to give.
        QTest::newRow("short of room") << Widths{126, 200, 60} << Widths{126, 70, 60} << 300 << Widths{126, 114, 60}
                                       << 1;
        // The widths have to lose 50 pixels. The room above the minimums is 20 and 140, so the
        // cuts are about 50*20/160=6 and 50*140/160=44, giving 94 and 156.
        QTest::newRow("shared by what is above the minimum")
            << Widths{100, 200} << Widths{80, 60} << 250 << Widths{94, 156} << -1;
        // The minimums sum to 280, which is more than 250. Each column gets its minimum, even the
        // first, whose minimum of 130 is wider than its width of 126.
        QTest::newRow("minimums do not fit")
            << Widths{126, 200, 60} << Widths{130, 70, 80} << 250 << Widths{130, 70, 80} << 1;
        // Blank space beside the part number goes before any of the description's text.
        QTest::newRow("description yields last")
            << Widths{126, 200, 84} << Widths{60, 70, 30} << 350 << Widths{93, 200, 57} << 1;
        // With 200 pixels available, the outer columns drop to their minimums, 60 and 30, and the
        // description shrinks by the remaining 90 pixels to 110. Without that shrinking, the total
        // would still be 290.
        QTest::newRow("then the description gives way")
            << Widths{126, 200, 84} << Widths{60, 70, 30} << 200 << Widths{60, 110, 30} << 1;
        // An empty list of columns gives an empty result, whatever the width.
        QTest::newRow("no columns") << Widths{} << Widths{} << 500 << Widths{} << -1;
    }
    void columnsFillTheWidth() {
        using Widths = std::vector<int>;
        QFETCH(Widths, widths);
        QFETCH(Widths, minimums);
        QFETCH(int, available);
        QFETCH(Widths, expected);
        QFETCH(int, yieldsLast);
        std::vector<FitColumn> columns;
        // Builds each FitColumn as its width, its minimum and whether it is the column that yields
        // last.
        for (size_t i = 0; i < widths.size(); ++i)
            columns.push_back({widths[i], minimums[i], int(i) == yieldsLast});
        QCOMPARE(FitColumnWidths(columns, available), expected);
    }

    void coloursAndThePrintMark() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        Connection connection;
        QVERIFY(connection.open(book, password));
        // Every part starts with PriceOther equal to Price, no tech spec and an empty Print mark,
        // so only the three rows changed below get a special style.
        QVERIFY(connection.exec(QStringLiteral("UPDATE Parts SET PriceOther = Price, TechSpecURLavail = 0, "
                                               "PBinclude = 0")));
        // Part 2 gets a PriceOther that differs from its Price, which should colour its PriceOther
        // cell red.
        QVERIFY(connection.exec(QStringLiteral("UPDATE Parts SET PriceOther = Price + 1 WHERE ID = 2")));
        // Part 3 gets a PriceOther of zero, which the grid leaves unstyled, and a tech spec, which
        // colours its description sky blue.
        QVERIFY(connection.exec(QStringLiteral("UPDATE Parts SET PriceOther = 0, TechSpecURLavail = 1 WHERE ID = 3")));
        DataSet parts(&connection);
        QVERIFY(parts.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")));
        PartsTableModel model(parts);
        // Nothing is read from the DataSet until reset() is called.
        model.reset();
        QCOMPARE(model.rowCount(), TestBookParts);
        // The grid lists the rows by ListNo whatever the query's order.
        for (int row = 1; row < model.rowCount(); ++row)
            QVERIFY(model.fieldValue(row - 1, QStringLiteral("ListNo")).toString() <=
                    model.fieldValue(row, QStringLiteral("ListNo")).toString());
        // After reset() the focus is on the first row.
        QCOMPARE(model.focusedRow(), 0);

        const QString none;
        const QString red = QString::fromUtf8(Style::LightRedBlack);
        const QString gold = QString::fromUtf8(Style::DarkGoldBlack);
        const int raised = model.rowOfId(2);
        const int noOldPrice = model.rowOfId(3);
        const int unchanged = model.rowOfId(4);
        model.setFocusedRow(model.rowOfId(1));
        // The focused row's gold style replaces the plain style.
        QCOMPARE(model.cellStyle(model.rowOfId(1), PartsColumn::Price), gold); // the focused row
        QCOMPARE(model.cellStyle(raised, PartsColumn::PriceOther), red);
        QCOMPARE(model.cellStyle(noOldPrice, PartsColumn::PriceOther), none);
        QCOMPARE(model.cellStyle(unchanged, PartsColumn::PriceOther), none);
        QCOMPARE(model.cellStyle(noOldPrice, PartsColumn::Desc), QString::fromUtf8(Style::SkyBlueBlack));
        model.setAlternateRows(true);
        // Chooses an odd row that is not the focused one, so the alternate-row colour is not
        // hidden by the focus colour.
        const int odd = model.rowOfId(1) == 1 ? 3 : 1;
        QCOMPARE(model.cellStyle(odd, PartsColumn::Price), QString::fromUtf8(Style::LightGoldBlack));
        model.setFocusedRow(raised);
        // The focus colour also wins over the red of a changed price.
        QCOMPARE(model.cellStyle(raised, PartsColumn::PriceOther), gold);

        // The Print mark: only outside the customer's view, written at once.
        const QModelIndex print = model.index(model.rowOfId(5), int(PartsColumn::Print));
        // In the default customer view, the Print cell has no checkbox and refuses any change.
        QVERIFY(!(model.flags(print) & Qt::ItemIsUserCheckable));
        QVERIFY(!model.setData(print, Qt::Checked, Qt::CheckStateRole));
        model.setViewAsCustomer(false);
        QVERIFY(model.flags(print) & Qt::ItemIsUserCheckable);
        // Outside the customer's view, checking the box writes PBinclude straight to the table
        // with no separate save; the direct query below confirms it.
        QVERIFY(model.setData(print, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.data(print, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(connection.scalar(QStringLiteral("SELECT PBinclude FROM Parts WHERE ID = 5"))->toInt(), 1);
    }

    void editingByMode() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        Connection connection;
        QVERIFY(connection.open(book, password));
        DataSet parts(&connection);
        QVERIFY(parts.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")));
        PartsTableModel model(parts);
        model.reset();
        const int row = model.rowOfId(2);
        const QModelIndex price = model.index(row, int(PartsColumn::Price));
        const QModelIndex listNo = model.index(row, int(PartsColumn::ListNo));
        // Kept to show that the refused list-number edit below leaves the cell as it was.
        const QString storedListNo = model.data(listNo, Qt::DisplayRole).toString();

        // A customer edits only quantities.
        for (int column = 0; column < PartsColumnCount; ++column)
            QCOMPARE(bool(model.flags(model.index(row, column)) & Qt::ItemIsEditable),
                     PartsColumn(column) == PartsColumn::Qty);
        // A customer's price edit is refused, and so is every other edit except Qty.
        QVERIFY(!model.setData(price, QStringLiteral("99.5"), Qt::EditRole));

        model.setViewAsCustomer(false);
        model.setAdmin(true);
        // The leading plus and the trailing space are accepted. The cell shows the new price with
        // two decimals, and the table stores 99.5.
        QVERIFY(model.setData(price, QStringLiteral("+99.5 "), Qt::EditRole));
        QCOMPARE(model.data(price, Qt::DisplayRole).toString(), QStringLiteral("99.50"));
        QCOMPARE(connection.scalar(QStringLiteral("SELECT Price FROM Parts WHERE ID = 2"))->toDouble(), 99.5);
        // Text that is not a number is refused with a message from the prompter, and the stored
        // price stays 99.5.
        QVERIFY(!model.setData(price, QStringLiteral("cheap"), Qt::EditRole));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Not a valid entry"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("Please enter a Valid number"));
        QCOMPARE(connection.scalar(QStringLiteral("SELECT Price FROM Parts WHERE ID = 2"))->toDouble(), 99.5);
        // ListNo is flagged editable for an admin, yet this edit is refused and the shown value
        // stays the same.
        QVERIFY(model.flags(listNo) & Qt::ItemIsEditable);
        QVERIFY(!model.setData(listNo, QStringLiteral("12345"), Qt::EditRole));
        QCOMPARE(model.data(listNo, Qt::DisplayRole).toString(), storedListNo);
        // Abbr stays read-only even for an admin.
        QVERIFY(!(model.flags(model.index(row, int(PartsColumn::Abbr))) & Qt::ItemIsEditable));
        // A doubled plus sign is still read as 10.
        QVERIFY(model.setData(model.index(row, int(PartsColumn::Multiplier)), QStringLiteral("++10"), Qt::EditRole));
        QCOMPARE(connection.scalar(QStringLiteral("SELECT Multiplier FROM Parts WHERE ID = 2"))->toDouble(), 10.0);

        // A category code is two characters: a longer one is refused and the stored code stays.
        const QModelIndex category = model.index(row, int(PartsColumn::CatNo));
        QVERIFY(model.setData(category, QStringLiteral("7B"), Qt::EditRole));
        // Cleared here, so the captions checked below come only from the refused edit.
        env.prompter().clear();
        QVERIFY(!model.setData(category, QStringLiteral("7BX"), Qt::EditRole));
        QCOMPARE(env.prompter().captions(), QStringList{QStringLiteral("Invalid Input")});
        // The message quotes the refused text.
        QVERIFY(env.prompter().last().text.contains(QLatin1String("\"7BX\"")));
        QCOMPARE(connection.scalar(QStringLiteral("SELECT CatNo FROM Parts WHERE ID = 2"))->toString(),
                 QStringLiteral("7B"));
    }

    // A price editor opens with the price as the cell shows it, not the float noise of the file.
    void numberCellsEditAsShown() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        Connection connection;
        QVERIFY(connection.open(book, password));
        // Stores a price with float noise, as a single-precision value would leave it in the file.
        QVERIFY(connection.exec(QStringLiteral("UPDATE Parts SET Price = 2.7100000381469727 WHERE ID = 2")));
        DataSet parts(&connection);
        QVERIFY(parts.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")));
        PartsTableModel model(parts);
        model.reset();
        const QModelIndex price = model.index(model.rowOfId(2), int(PartsColumn::Price));
        // The editor text is rounded like the display, to two decimals, and to three once that
        // setting is on.
        QCOMPARE(model.data(price, PartsTableModel::EditTextRole).toString(), QStringLiteral("2.71"));
        model.setPricesToThreeDecimals(true);
        QCOMPARE(model.data(price, PartsTableModel::EditTextRole).toString(), QStringLiteral("2.710"));
    }

    // A query opened with its first rows shows them at once; the rest comes from the event loop
    // as rows appended to the grid, at once as far as a look-up or the scrolled grid needs, and
    // the grid ends with every row of the query in its order.
    void firstRowsFirstThenTheRest() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        Connection connection;
        QVERIFY(connection.open(book, password));
        // The query is already in ListNo order, so the grid can show rows before all of them are
        // read; the last test shows the other case.
        const QString sql = QStringLiteral("SELECT * FROM Parts ORDER BY Listno, PentracPartName");
        DataSet all(&connection);
        QVERIFY(all.open(sql));
        // A fully opened copy of the same query gives the id of the last row and the row order the
        // grid must end with.
        const int lastId = int(all.valueAt(TestBookParts - 1, all.fieldIndex(QStringLiteral("ID"))).toLongLong());

        DataSet parts(&connection);
        parts.setSql(sql);
        PartsTableModel model(parts);
        // The spies are set up before the query opens, so they catch every insert and every
        // allRowsRead.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy complete(&model, &PartsTableModel::allRowsRead);
        QVERIFY(parts.openFirstRows(2));
        model.reset();
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.readingRows());
        QVERIFY(model.canFetchMore(QModelIndex()));
        // Looking up the last part reads rows at once until that part is found, which here reads
        // every row.
        QCOMPARE(model.rowOfId(lastId), TestBookParts - 1); // read as far as the part
        QCOMPARE(model.rowCount(), TestBookParts);
        // QTRY_COMPARE runs the event loop until reading ends with exactly one allRowsRead.
        QTRY_COMPARE(complete.size(), 1);
        QVERIFY(!model.readingRows());
        QVERIFY(!inserted.isEmpty());
        // The rows read later must keep the query's order.
        for (int row = 0; row < TestBookParts; ++row)
            QCOMPARE(model.idAt(row), all.valueAt(row, all.fieldIndex(QStringLiteral("ID"))).toLongLong());

        // Without look-ups the event loop reads the rest; the scrolled grid asks for more itself.
        QVERIFY(parts.openFirstRows(3));
        model.reset();
        QCOMPARE(model.rowCount(), 3);
        // Asking the model for more rows, as a scrolled view does, reads the rest at once.
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), TestBookParts);
        QVERIFY(parts.openFirstRows(1));
        model.reset();
        // With no look-up and no fetchMore, the event loop alone reads the rest.
        QTRY_COMPARE(model.rowCount(), TestBookParts);
        // One allRowsRead for each of the three times the query was opened.
        QCOMPARE(complete.size(), 3);
    }

    // A query in another order than ListNo is sorted by the grid, which needs every row first.
    void otherOrderReadsEveryRowFirst() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        Connection connection;
        QVERIFY(connection.open(book, password));
        DataSet parts(&connection);
        // This order is not by ListNo, so the grid has to sort the rows itself.
        parts.setSql(QStringLiteral("SELECT * FROM Parts ORDER BY ID DESC"));
        QVERIFY(parts.openFirstRows(2));
        PartsTableModel model(parts);
        model.reset();
        // Although only two rows were opened, reset() reads all of them before sorting, so nothing
        // is left to read.
        QCOMPARE(model.rowCount(), TestBookParts);
        QVERIFY(!model.readingRows());
        for (int row = 1; row < model.rowCount(); ++row)
            QVERIFY(model.fieldValue(row - 1, QStringLiteral("ListNo")).toString() <=
                    model.fieldValue(row, QStringLiteral("ListNo")).toString());
    }
};

// Runs the tests without a GUI application, which the model needs only as QObject signals and the
// event loop.
QTEST_GUILESS_MAIN(TestPartsGrid)
#include "tst_PartsGrid.moc"
