/*
 * Qt Test cases for the main price window TfrmPriceView. They cover the menus a customer and an
 * administrator see, the state with and without a book, loading and its log, grid columns and
 * colours, typing and storing quantities, switching books, window placement, a book given on the
 * command line, and the About box. Cases that need a book install the default test book, may
 * change it through ExecOnBook or MakeTestBook before the window opens, then show the window and
 * wait for the load. Modal dialogs are answered by a QTimer that polls the active modal widget
 * every 20 ms. main writes a one-screen layout for the offscreen platform before building the
 * application.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "book/TDBmod.h"
#include "book/TfrmPRBsel.h"
#include "engine/Connection.h"
#include "view/PartsColumns.h"
#include "view/PartsGridDelegate.h"
#include "view/PartsTableModel.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Sets App() up from the environment's program folder with version "2.2.2", the version that the
// title and the About text later show. Cases that install no book use this.
void startProgram(const TestEnvironment& env) {
    InitProgramState(App(), env.programFolder(), QStringLiteral("2.2.2"));
}

// The installed program's default book, with the settings naming its folder; returns its path.
QString InstallDefaultBook(TestEnvironment& env) {
    // Installs the program with its book and stores the book folder under Settings/PRBFolder, so
    // the window finds the book at start.
    const QString book = InstallProgramWithBook(env);
    Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
    return book;
}

// Shows the window and waits until it has opened the default book.
bool ShowWithDefaultBook(TfrmPriceView& window, const TestEnvironment& env) {
    // Showing the window starts the load, so the data folder must be set first. The wait returns
    // false if logging has not ended before qWaitFor gives up.
    App().dataFolder = env.root() + QStringLiteral("data/");
    window.show();
    return QTest::qWaitFor([] { return !App().logging; });
}

// Runs SQL on a book before the window opens it.
bool ExecOnBook(const QString& book, const QString& sql, const QVariantList& params = {}) {
    // A connection of its own writes the change into the file before any window has the book open.
    // Returns false if either the open or the statement fails.
    Connection connection;
    return connection.open(book, QStringLiteral("qzj")) && connection.exec(sql, params);
}

// The colour the grid paints at a point inside a cell, clear of its text.
QColor cellColour(QTableView* grid, int row, PartsColumn column) {
    // The viewport is grabbed anew on each call, so a call made after the cursor moves sees the
    // new colours.
    const QRect cell = grid->visualRect(grid->model()->index(row, int(column)));
    return grid->viewport()->grab().toImage().pixelColor(cell.topLeft() + QPoint(2, 2));
}

QLineEdit* openEditor(const QTableView& grid) {
    // Assumes the grid's delegate is a PartsGridDelegate. The result is null when no QLineEdit
    // editor is open.
    return qobject_cast<QLineEdit*>(static_cast<PartsGridDelegate*>(grid.itemDelegate())->openEditor());
}

// Parts of the grid without a quantity, by ID.
QList<qint64> unorderedParts(const QTableView& grid, int count) {
    const auto* model = static_cast<const PartsTableModel*>(grid.model());
    QList<qint64> parts;
    // Stops after count IDs or at the last row, so the list can be shorter than count; callers
    // check its size.
    for (int row = 0; row < model->rowCount() && parts.size() < count; ++row) {
        if (model->index(row, int(PartsColumn::Qty)).data().toInt() == 0)
            parts << model->idAt(row);
    }
    return parts;
}

// Opens the part's Qty cell and types the text, without leaving the cell.
QLineEdit* typeQuantity(QTableView& grid, qint64 part, const QString& text) {
    auto* model = static_cast<PartsTableModel*>(grid.model());
    // rowOfId finds the part's current row, so the helper works after the rows have been
    // reordered.
    const QModelIndex cell = model->index(model->rowOfId(part), int(PartsColumn::Qty));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QLineEdit* editor = openEditor(grid);
    // The text is set on the editor directly, without keystrokes, and the editor is left open, so
    // nothing is committed until something closes it.
    if (editor != nullptr)
        editor->setText(text);
    return editor;
}

int storedQuantity(Connection& book, qint64 part) {
    // Reads from the book rather than the model. A missing row gives an empty QVariant, which
    // reads as 0.
    return book.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ID = ?"), {part}).value_or(QVariant()).toInt();
}

QStringList menuCaptions(const TfrmPriceView& window) {
    QStringList captions;
    // Only visible top-level actions count, so a menu hidden for the user's role drops out of the
    // list.
    for (const QAction* action : window.menuBar()->actions()) {
        if (action->isVisible())
            captions << action->text();
    }
    return captions;
}

} // namespace

class TestPriceView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without the Admin marker, the menu bar shows exactly these six menus in this order.
    void customerSeesNoAdminMenu() {
        TestEnvironment env;
        startProgram(env);
        TfrmPriceView window;
        QCOMPARE(menuCaptions(window),
                 (QStringList{QStringLiteral("File"), QStringLiteral("Options"), QStringLiteral("Purchase Order"),
                              QStringLiteral("Old Prices"), QStringLiteral("Update Check"), QStringLiteral("Help")}));
        QVERIFY(window.findChild<QAction*>(QStringLiteral("mnuFileExit")));
    }

    void administratorSeesAdminOptions() {
        TestEnvironment env;
        // The Admin marker must be in place before startProgram, which reads the program's state.
        env.addMarker(Marker::Admin);
        startProgram(env);
        TfrmPriceView window;
        QVERIFY(menuCaptions(window).contains(QStringLiteral("Admin Options")));
        const QMenu* admin = window.menus().menu(QStringLiteral("mnuAdmin"));
        QStringList items;
        for (const QAction* action : admin->actions()) {
            if (!action->isSeparator() && action->isVisible())
                items << action->text();
        }
        // Separators and hidden items are skipped, so first and last are the visible ends of the
        // Admin menu.
        QCOMPARE(items.first(), QStringLiteral("View as Customer"));
        QCOMPARE(items.last(), QStringLiteral("Save book as New with only Printable items"));
        QVERIFY(!window.menus().action(QStringLiteral("mnuAdminChangePrintSettingsFile"))->isVisible());
    }

    // Without an installed book, the book-dependent menus are disabled. Exit, About and Select
    // Price Book stay enabled, so the user can still pick a book or leave.
    void noPriceBookState() {
        TestEnvironment env;
        startProgram(env);
        TfrmPriceView window;
        for (const char* menu : {"mnuPurchaseOrder", "mnuOldPrices", "mnuOptions"})
            QVERIFY(!window.menus().menu(QString::fromUtf8(menu))->menuAction()->isEnabled());
        for (const char* name : {"mnuFilePrintableFile", "mnuFileExport", "mnuFileSaveAs"})
            QVERIFY(!window.menus().action(QString::fromUtf8(name))->isEnabled());
        QVERIFY(window.menus().action(QStringLiteral("mnuFileExit"))->isEnabled());
        QVERIFY(window.menus().action(QStringLiteral("mnuHelpAbout"))->isEnabled());
        QVERIFY(window.menus().action(QStringLiteral("mnuFileSelectPriceBook"))->isEnabled());
    }

    void openingTheDefaultBookShowsItAndClosesTheLog() {
        TestEnvironment env;
        const QString book = InstallDefaultBook(env);
        Settings().setText(QStringLiteral("Settings"), QStringLiteral("DataFolder"), App().dataFolder);
        TfrmPriceView window;
        App().dataFolder = env.root() + QStringLiteral("data/");
        window.show();
        // Logging is still on right after show, so the load runs later from the event loop; QTRY
        // waits for it to finish.
        QVERIFY(App().logging);
        QTRY_VERIFY(!App().logging);
        // Title, company and price date all come from the installed test book.
        QCOMPARE(window.windowTitle(), QStringLiteral("Halvorn Fire Prices 2.2.2    Book: Defprices.prb"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCompany"))->text(), QStringLiteral("Acme Sprinkler Co"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblPriceDate"))->text(),
                 QStringLiteral("Net Price List - Effective: 01/04/27"));
        QCOMPARE(window.findChild<QTableView*>(QStringLiteral("tvParts"))->model()->rowCount(), TestBookPricedParts);
        QVERIFY(window.menus().menu(QStringLiteral("mnuOptions"))->menuAction()->isEnabled());
        QFile log(env.programFolder() + QStringLiteral("HalvornPricing.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // QVERIFY2 prints the whole log on failure. The log must end with the loaded-book line
        // followed by the closing line.
        QVERIFY(text.contains(QStringLiteral("FormShow posting DefineDB\n")));
        QVERIFY2(text.endsWith(QStringLiteral("Database successfully loaded: ") + book +
                               QStringLiteral("\nClosing logging\n")),
                 qPrintable(text));
    }

    void oldFormatBookHasNoSizeOrFinishColumn() {
        TestEnvironment env;
        // MakeTestBook rebuilds the installed book with a null version, the same value the data
        // rows below call an old book.
        MakeTestBook(InstallDefaultBook(env), QVariant());
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        const QTableView* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        QStringList captions;
        // Only the columns the grid shows are collected, in column order.
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (!grid->isColumnHidden(column))
                captions << grid->model()->headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Zorvan"), QStringLiteral("Description"), QStringLiteral("Price")}));
        QVERIFY(!window.menus().action(QStringLiteral("mnuOptionsShowPentracpartnumbers"))->isVisible());
        QVERIFY(!window.menus().menu(QStringLiteral("mnuPurchaseOrder"))->menuAction()->isVisible());
    }

    void searchCategoryAndZeroPricedItems() {
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        const QAbstractItemModel* model = window.findChild<QTableView*>(QStringLiteral("tvParts"))->model();
        QCOMPARE(model->rowCount(), TestBookPricedParts);

        auto* search = window.findChild<QLineEdit*>(QStringLiteral("edtLocate"));
        // The first word of row 0's description is sure to match at least row 0. Every row in the
        // result must contain that word, ignoring case.
        const QString firstWord =
            model->index(0, int(PartsColumn::Desc)).data().toString().section(QLatin1Char(' '), 0, 0);
        search->setText(firstWord);
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(model->rowCount() > 0);
        for (int row = 0; row < model->rowCount(); ++row)
            QVERIFY(
                model->index(row, int(PartsColumn::Desc)).data().toString().contains(firstWord, Qt::CaseInsensitive));
        search->setText(QStringLiteral("NO SUCH WORDS ANYWHERE"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(model->rowCount(), 0);

        // The box is cleared without Return. Triggering the option then reads the parts again with
        // the empty box and zero-priced items included, giving TestBookParts rows.
        search->clear();
        window.menus().action(QStringLiteral("mnuOptionsIncludeZero"))->trigger();
        QCOMPARE(model->rowCount(), TestBookParts);

        auto* categories = window.findChild<QComboBox*>(QStringLiteral("cb_Categories"));
        QVERIFY(categories->count() > 1);
        // The first category entry begins with the code "00" followed by " : ".
        QVERIFY(categories->itemText(0).startsWith(QLatin1String("00 : ")));
    }

    // Quantities typed in the grid: the totals line follows, "Show only items with a PO Qty"
    // lists the ordered rows, and a row set to 0 leaves it with the cursor on its neighbour.
    void orderedItemsAndTheirTotals() {
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        QAbstractItemModel* model = grid->model();
        auto* totals = window.findChild<QLabel*>(QStringLiteral("lblPOTotal"));
        QVERIFY(!grid->isColumnHidden(int(PartsColumn::Qty)));
        // The test book holds one ordered part (Qty 3) when it is opened; leave it as it is.
        QTRY_VERIFY(totals->isVisible());
        QVERIFY(totals->text().startsWith(QLatin1String("PO Items: 1  Tot.Qty: 3  Tot.Price: $")));

        int ordered = 0;
        // Orders the first three rows that have Qty 0, setting each to "+2". Together with the
        // book's one part at 3 this gives 4 items and 3 + 3 × 2 = 9.
        for (int row = 0; row < model->rowCount() && ordered < 3; ++row) {
            const QModelIndex qty = model->index(row, int(PartsColumn::Qty));
            // The increment sits after &&, and ordered is at least 1 after it, so the condition
            // both counts the row and lets setData run.
            if (qty.data().toInt() == 0 && ++ordered)
                QVERIFY(model->setData(qty, QStringLiteral("+2"), Qt::EditRole));
        }
        QTRY_VERIFY(totals->text().startsWith(QLatin1String("PO Items: 4  Tot.Qty: 9  Tot.Price: $")));

        // The option leaves only the ordered rows: the book's one plus the three just set.
        window.menus().action(QStringLiteral("mnuPurchaseOrderShowPOQty"))->trigger();
        QCOMPARE(model->rowCount(), 4);
        // The part-number text of row 2 identifies the row that should move up into row 1.
        const QString following = model->index(2, int(PartsColumn::Pentrac)).data().toString();
        grid->setCurrentIndex(model->index(1, int(PartsColumn::Qty)));
        // "-" takes row 1 out of the order, so it leaves the list. The totals fall to 3 items and
        // 7, so the row removed held 2.
        QVERIFY(model->setData(model->index(1, int(PartsColumn::Qty)), QStringLiteral("-"), Qt::EditRole));
        QTRY_COMPARE(model->rowCount(), 3);
        // The cursor stays at row 1, which now holds the former row 2.
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(model->index(1, int(PartsColumn::Pentrac)).data().toString(), following);
        QTRY_VERIFY(totals->text().startsWith(QLatin1String("PO Items: 3  Tot.Qty: 7  Tot.Price: $")));

        // The last row leaves the cursor on the one before it.
        const QString before = model->index(1, int(PartsColumn::Pentrac)).data().toString();
        // Row 2 is the last of three. Setting it to 0 leaves the cursor on the row before it,
        // which is checked by its part-number text.
        QVERIFY(model->setData(model->index(2, int(PartsColumn::Qty)), QStringLiteral("0"), Qt::EditRole));
        QTRY_COMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(grid->currentIndex().row(), int(PartsColumn::Pentrac)).data().toString(), before);
    }

    // Administrators pick a part's group from the book's groups; the cell stores its code.
    void groupCellOffersTheBooksGroups() {
        // The delegate is tried on its own, over a QStandardItemModel with the grid's column count
        // and no window.
        PartsGridDelegate delegate;
        // Each group is a code and a name. The combo shows both, with the code in column 0.
        delegate.setGroups({{QStringLiteral("AB"), QStringLiteral("Alarm Bells")},
                            {QStringLiteral("GV"), QStringLiteral("Gate Valves")}});
        QStandardItemModel cells(1, PartsColumnCount);
        const QModelIndex group = cells.index(0, int(PartsColumn::PNGroupName));
        cells.setData(group, QStringLiteral("GV"));
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, {}, group));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->model()->columnCount(), 2);
        QCOMPARE(combo->model()->index(0, 1).data().toString(), QStringLiteral("Alarm Bells"));
        // The cell's "GV" selects the matching code in the combo.
        delegate.setEditorData(combo, group);
        QCOMPARE(combo->currentText(), QStringLiteral("GV"));
        combo->setCurrentIndex(0);
        // Picking the first entry writes its code "AB" into the cell.
        delegate.setModelData(combo, &cells, group);
        QCOMPARE(cells.data(group).toString(), QStringLiteral("AB"));
        // Number cells are typed as text, so that "+" and three decimals reach the model as typed.
        // They open with the price as the cell shows it, and a price left as shown is not written
        // back (which would cut it to the decimals on screen).
        const QModelIndex price = cells.index(0, int(PartsColumn::Price));
        // The cell holds its value and its edit text in separate roles, the value carrying more
        // digits than the text.
        cells.setData(price, 2.7100000381469727);
        cells.setData(price, QStringLiteral("2.71"), PartsTableModel::EditTextRole);
        std::unique_ptr<QWidget> other(delegate.createEditor(&parent, {}, price));
        auto* text = qobject_cast<QLineEdit*>(other.get());
        QVERIFY(text != nullptr);
        delegate.setEditorData(text, price);
        QCOMPARE(text->text(), QStringLiteral("2.71"));
        delegate.setModelData(text, &cells, price);
        // The exact double is still there, so the unchanged text wrote nothing.
        QCOMPARE(cells.data(price).toDouble(), 2.7100000381469727);
        text->setText(QStringLiteral("+13.5"));
        delegate.setModelData(text, &cells, price);
        // Changed text reaches the model as typed, with its leading "+".
        QCOMPARE(cells.data(price).toString(), QStringLiteral("+13.5"));
    }

    // A new book starts without the old one's ordered-items view and selection panel, and the
    // empty-grid text shows whenever the list is empty.
    void viewResetWhenAnotherBookIsOpened() {
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        QAbstractItemModel* model = grid->model();
        auto* emptyText = window.findChild<QLabel*>(QStringLiteral("lblEmptyGrid"));
        auto* panel = window.findChild<QGroupBox*>(QStringLiteral("grbSelect"));
        QAction* selectMode = window.menus().action(QStringLiteral("mnuPurchaseOrderAddviaSelectmode"));
        QAction* onlyOrdered = window.menus().action(QStringLiteral("mnuPurchaseOrderShowPOQty"));
        QVERIFY(!emptyText->isVisible());

        // Select mode also turns on the ordered-only view and shows the selection panel. The book
        // has one ordered part, hence one row.
        selectMode->trigger();
        QVERIFY(onlyOrdered->isChecked());
        QVERIFY(panel->isVisible());
        QCOMPARE(model->rowCount(), 1);
        // The last ordered item set to 0 leaves an empty list that says why.
        QVERIFY(model->setData(model->index(0, int(PartsColumn::Qty)), QStringLiteral("0"), Qt::EditRole));
        QTRY_COMPARE(model->rowCount(), 0);
        QVERIFY(emptyText->isVisible());
        QCOMPARE(emptyText->text(), QStringLiteral("No quantities entered for a P.O. with prices"));

        // Selecting a book opens the picker modally, so trigger does not return until the picker
        // closes. The polling timer must therefore run before trigger, and it chooses the book in
        // the picker.
        QTimer picker;
        QObject::connect(&picker, &QTimer::timeout, [] {
            if (auto* modal = qobject_cast<TfrmPRBsel*>(QApplication::activeModalWidget()))
                modal->select();
        });
        picker.start(20);
        window.menus().action(QStringLiteral("mnuFileSelectPriceBook"))->trigger();
        QTRY_COMPARE(model->rowCount(), TestBookPricedParts);
        // Stopped so that it cannot act on a later modal.
        picker.stop();
        QVERIFY(!onlyOrdered->isChecked());
        QVERIFY(!selectMode->isChecked());
        QVERIFY(selectMode->isVisible()); // the new book allows item selection
        QVERIFY(!panel->isVisible());
        QVERIFY(!emptyText->isVisible());

        auto* search = window.findChild<QLineEdit*>(QStringLiteral("edtLocate"));
        // An empty search result shows a text of its own, different from the one for an empty
        // ordered list.
        search->setText(QStringLiteral("NO SUCH WORDS ANYWHERE"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(emptyText->isVisible());
        QCOMPARE(emptyText->text(), QStringLiteral("No Data to display with prices"));
    }

    // The saved "Require two mouse clicks to edit a cell" sets the grid up at the next start.
    void twoClickEditingComesBackAfterARestart_data() {
        QTest::addColumn<bool>("twoClicks");
        QTest::newRow("two clicks") << true;
        QTest::newRow("one click") << false;
    }
    void twoClickEditingComesBackAfterARestart() {
        QFETCH(bool, twoClicks);
        TestEnvironment env;
        env.addMarker(Marker::Admin);
        InstallDefaultBook(env);
        const QString key = QStringLiteral("mnuAdminRequiretwomouseclickstoeditacell");
        {
            TfrmPriceView window;
            QVERIFY(ShowWithDefaultBook(window, env));
            QAction* option = window.menus().action(key);
            // The trigger fires only when the state differs, so each row ends at its wanted
            // setting whatever the default was.
            if (option->isChecked() != twoClicks)
                option->trigger();
            window.close();
        }
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        QCOMPARE(window.menus().action(key)->isChecked(), twoClicks);
        const auto triggers = window.findChild<QTableView*>(QStringLiteral("tvParts"))->editTriggers();
        // One-click editing opens the editor when the current cell changes; two-click editing does
        // not. Both modes open it on a click on a selected cell.
        QCOMPARE(bool(triggers & QAbstractItemView::CurrentChanged), !twoClicks);
        QVERIFY(triggers & QAbstractItemView::SelectedClicked);
    }

    // The grid paints its styles itself: the focused row gold, other selected rows light blue,
    // a description with a data sheet blue on any row, alternate rows light gold, headers blue.
    void gridColours() {
        TestEnvironment env;
        env.addMarker(Marker::Admin);
        const QString book = InstallDefaultBook(env);
        // Exactly one part gets the data-sheet flag: the first priced part by ListNo and part
        // name, which the test expects at row 0. Every other part gets 0.
        QVERIFY(ExecOnBook(book, QStringLiteral("UPDATE Parts SET TechSpecURLavail = (ID = (SELECT ID FROM Parts WHERE "
                                                "Price > 0.005 ORDER BY ListNo, PentracPartName LIMIT 1))")));
        // The alternate-row colour option is written before the window is built, so the window
        // reads it at start.
        Settings().setTruth(QStringLiteral("Settings"), QStringLiteral("mnuOptionsShoweveryotherrecordincolor"), true);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        QAbstractItemModel* model = grid->model();
        QVERIFY(model->rowCount() >= 6);
        // Only the flagged description carries a tooltip, and it begins with "Blue".
        QVERIFY(model->index(0, int(PartsColumn::Desc)).data(Qt::ToolTipRole).toString().startsWith("Blue"));
        QVERIFY(model->index(1, int(PartsColumn::Desc)).data(Qt::ToolTipRole).isNull());
        // Row 0 is current; rows 2 and 3 are selected as well.
        grid->setCurrentIndex(model->index(0, int(PartsColumn::Price)));
        grid->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->select(model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        const QColor gold(0xE8, 0xB7, 0x0D), lightBlue(0xD6, 0xD9, 0xAA), skyBlue(0xA6, 0xCA, 0xF0);
        const QColor evenRows(0xD9, 0xD3, 0x91);
        // Row 0 is current: gold, except its data-sheet description. Rows 2 and 3 are selected,
        // row 4 is plain white, and row 5 has the alternate-row colour.
        QCOMPARE(cellColour(grid, 0, PartsColumn::Price), gold);
        QCOMPARE(cellColour(grid, 0, PartsColumn::Sizes), gold);
        QCOMPARE(cellColour(grid, 0, PartsColumn::Desc), skyBlue); // stays readable as the link it is
        QCOMPARE(cellColour(grid, 2, PartsColumn::Desc), lightBlue);
        QCOMPARE(cellColour(grid, 3, PartsColumn::Price), lightBlue);
        QCOMPARE(cellColour(grid, 4, PartsColumn::Price), QColor(Qt::white));
        QCOMPARE(cellColour(grid, 5, PartsColumn::Price), evenRows);
        // Moving the cursor takes the gold along.
        grid->setCurrentIndex(model->index(4, int(PartsColumn::Price)));
        QCOMPARE(cellColour(grid, 4, PartsColumn::Desc), gold);
        QCOMPARE(cellColour(grid, 0, PartsColumn::Price), QColor(Qt::white));

        QHeaderView* header = grid->horizontalHeader();
        const QImage headers = header->grab().toImage();
        // Samples 2 pixels into the Description section of the header.
        QCOMPARE(headers.pixelColor(header->sectionViewportPosition(int(PartsColumn::Desc)) + 2, 2),
                 QColor(0, 0, 0xFF));
        // The Print column's caption is centred horizontally and sits at the bottom.
        QCOMPARE(model->headerData(int(PartsColumn::Print), Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignHCenter | Qt::AlignBottom));
    }

    // The customer's columns fill the grid at the window's first size, whatever the font; an
    // administrator's imported descriptions keep Description readable, and long captions wrap.
    void columnsFitTheGrid_data() {
        // admin adds the Admin marker and turns every optional column on; fontSize is the saved
        // font size.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("fontSize");
        QTest::newRow("customer, 8 points") << false << 8;
        QTest::newRow("customer, 12 points") << false << 12;
        QTest::newRow("customer, 24 points") << false << 24;
        QTest::newRow("administrator, every column") << true << 8;
    }
    void columnsFitTheGrid() {
        QFETCH(bool, admin);
        QFETCH(int, fontSize);
        TestEnvironment env;
        if (admin)
            env.addMarker(Marker::Admin);
        InstallDefaultBook(env);
        const QString section = QStringLiteral("Settings");
        Settings().setText(section, QStringLiteral("FontSize"), QString::number(fontSize));
        // The optional columns follow the row's role: off for a customer, on for an administrator.
        for (const char* option : {"mnuOptionsShowZorvanpartnumbers", "mnuOptionsShowSprindleAbbr",
                                   "mnuOptionsShowCategory", "mnuOptionsShowPipeMaxLength", "mnuOptionsShowMultiplier"})
            Settings().setTruth(section, QString::fromUtf8(option), admin);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        if (admin)
            window.menus().action(QStringLiteral("mnuAdminShowImportedDesc"))->trigger();
        // The window opens at its minimum width, the first size the columns must fill.
        QCOMPARE(window.width(), window.minimumWidth());
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        QHeaderView* header = grid->horizontalHeader();
        // Column sizing finishes after show, so the check polls until the header spans the
        // viewport exactly. The scroll bar's maximum of 0 then confirms there is no horizontal
        // overflow.
        QTRY_COMPARE(header->length(), grid->viewport()->width());
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        QVERIFY(header->sectionSize(int(PartsColumn::Desc)) >= 70);
        const QFontMetrics values(grid->font());
        // Every cell text in every visible column except the description columns must be narrower
        // than its section, using the grid's own font.
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->isColumnHidden(column) || column == int(PartsColumn::Desc) ||
                column == int(PartsColumn::ImportedDesc))
                continue;
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                const QString text = grid->model()->index(row, column).data().toString();
                QVERIFY2(values.horizontalAdvance(text) < header->sectionSize(column), qPrintable(text));
            }
        }
        if (admin) {
            QVERIFY(!grid->isColumnHidden(int(PartsColumn::ImportedDesc)));
            QCOMPARE(grid->model()->headerData(int(PartsColumn::ImportedDesc), Qt::Horizontal).toString(),
                     QStringLiteral("Imported Pentrac Description")); // the test book's part numbers
            QVERIFY(!grid->isColumnHidden(int(PartsColumn::Multiplier)));
            // "Rod Multi- plier" takes more than one line.
            QVERIFY(header->height() > 2 * QFontMetrics(header->font()).height());
        }
    }

    void groupLookUpGoesByCode() {
        TestEnvironment env;
        env.addMarker(Marker::Admin);
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        auto* delegate = qobject_cast<PartsGridDelegate*>(grid->itemDelegate());
        QWidget parent;
        // Asks the window's own delegate for the group editor of row 0.
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(&parent, {}, grid->model()->index(0, int(PartsColumn::PNGroupName))));
        const QAbstractItemModel* groups = qobject_cast<QComboBox*>(editor.get())->model();
        QVERIFY(groups->rowCount() > 2);
        // Each code must sort strictly after the one before it, so the list is ascending with no
        // repeats.
        for (int row = 1; row < groups->rowCount(); ++row)
            QVERIFY(groups->index(row - 1, 0).data().toString() < groups->index(row, 0).data().toString());

        // The filter box's group list opens wide enough to show every entry whole.
        auto* filterGroups = window.findChild<QComboBox*>(QStringLiteral("cb_Groups"));
        QVERIFY(filterGroups->count() > 2);
        // Each entry's text must be narrower than the popup's minimum width.
        for (int row = 0; row < filterGroups->count(); ++row)
            QVERIFY2(filterGroups->fontMetrics().horizontalAdvance(filterGroups->itemText(row)) <
                         filterGroups->view()->minimumWidth(),
                     qPrintable(filterGroups->itemText(row)));
    }

    // The oldest books of the Pentrac system have no category list; the imported description
    // column is named after the book's part numbers.
    void bookSystemShapesCategoryListAndCaptions_data() {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<bool>("pentrac");
        QTest::addColumn<bool>("categories");
        QTest::addColumn<QString>("caption");
        // A null version makes an old book. pentrac sets the System flag, categories is whether
        // the category list shows, and caption is the expected header of the imported description
        // column.
        QTest::newRow("old Pentrac book") << QVariant() << true << false << "Imported Pentrac Description";
        QTest::newRow("old Zorvan book") << QVariant() << false << true << "Imported Zorvan Description";
        QTest::newRow("Pentrac book") << QVariant(11300) << true << true << "Imported Pentrac Description";
    }
    void bookSystemShapesCategoryListAndCaptions() {
        QFETCH(QVariant, version);
        QFETCH(bool, pentrac);
        QFETCH(bool, categories);
        QFETCH(QString, caption);
        TestEnvironment env;
        const QString book = InstallDefaultBook(env);
        // The book is rebuilt with the row's version, then its System flag is set, all before the
        // window opens it.
        MakeTestBook(book, version);
        QVERIFY(ExecOnBook(book, QStringLiteral("UPDATE System SET Pentrac = ?"), {pentrac ? 1 : 0}));
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("cb_Categories"))->isVisible(), categories);
        QCOMPARE(window.findChild<QTableView*>(QStringLiteral("tvParts"))
                     ->model()
                     ->headerData(int(PartsColumn::ImportedDesc), Qt::Horizontal)
                     .toString(),
                 caption);
    }

    // A position saved on a monitor that is no longer there comes back onto the screen, and
    // "Include zero priced items" leaves the keyboard in the grid.
    void windowStaysOnTheScreen() {
        TestEnvironment env;
        InstallDefaultBook(env);
        // A saved position far outside the 1400 by 1000 screen that main sets up.
        Settings().setText(QStringLiteral("Settings"), QStringLiteral("Left"), QStringLiteral("9000"));
        Settings().setText(QStringLiteral("Settings"), QStringLiteral("Top"), QStringLiteral("7000"));
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // On failure the message prints the window's x position.
        QVERIFY2(screen.contains(window.frameGeometry().topLeft()), qPrintable(QString::number(window.x())));
        window.menus().action(QStringLiteral("mnuOptionsIncludeZero"))->trigger();
        QCOMPARE(window.focusWidget(), window.findChild<QTableView*>(QStringLiteral("tvParts")));
    }

    // A quantity being typed is stored on every way out of its cell: the File menu, a search
    // that reads the parts again, closing the window.
    void typedQuantityIsStoredOnEveryWayOut() {
        TestEnvironment env;
        const QString book = InstallDefaultBook(env);
        // Held by unique_ptr so that the window can be destroyed mid-test and the book opened
        // afresh afterwards.
        auto window = std::make_unique<TfrmPriceView>();
        QVERIFY(ShowWithDefaultBook(*window, env));
        auto* grid = window->findChild<QTableView*>(QStringLiteral("tvParts"));
        const QList<qint64> parts = unorderedParts(*grid, 3);
        QCOMPARE(parts.size(), 3);

        typeQuantity(*grid, parts.at(0), QStringLiteral("5"));
        // aboutToShow is emitted directly instead of opening the menu. It must close the editor
        // and store its value.
        Q_EMIT window->menus().menu(QStringLiteral("mnuFile"))->aboutToShow();
        QVERIFY(openEditor(*grid) == nullptr);
        QCOMPARE(storedQuantity(window->dbmod().aconParts, parts.at(0)), 5);

        typeQuantity(*grid, parts.at(1), QStringLiteral("6"));
        // Return in the search box reads the parts again, and the typed 6 is stored first.
        QTest::keyClick(window->findChild<QLineEdit*>(QStringLiteral("edtLocate")), Qt::Key_Return);
        QCOMPARE(storedQuantity(window->dbmod().aconParts, parts.at(1)), 6);

        typeQuantity(*grid, parts.at(2), QStringLiteral("7"));
        // close must succeed with the 7 still being typed. Destroying the window and opening a new
        // Connection then shows what reached the file.
        QVERIFY(window->close());
        window.reset();
        Connection reopened;
        QVERIFY(reopened.open(book, QStringLiteral("qzj")));
        QCOMPARE(storedQuantity(reopened, parts.at(2)), 7);
    }

    // A book that refuses the write: the error filter's message, and the typed value back in its
    // cell until the user decides; closing the window does not throw it away either.
    void refusedWriteKeepsWhatWasTyped() {
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        const qint64 part = unorderedParts(*grid, 1).value(0);
        QVERIFY(window.dbmod().aconParts.exec(QStringLiteral("PRAGMA query_only = 1")));

        QLineEdit* editor = typeQuantity(*grid, part, QStringLiteral("7"));
        QVERIFY(editor != nullptr);
        // The grid posts a value confirmed with Return once control is back in the event loop.
        QTest::keyClick(editor, Qt::Key_Return);
        // The prompt follows the posted write, so it is polled for.
        QTRY_COMPARE(env.prompter().last().caption, QStringLiteral("File Write access denied"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("Please check the Security Permissions for this User"));
        // The editor reopens with "7" on the same part and on the Qty column.
        QTRY_VERIFY(openEditor(*grid) != nullptr);
        QCOMPARE(openEditor(*grid)->text(), QStringLiteral("7"));
        const auto* model = static_cast<const PartsTableModel*>(grid->model());
        QCOMPARE(model->idAt(grid->currentIndex().row()), part);
        QCOMPARE(grid->currentIndex().column(), int(PartsColumn::Qty));

        env.prompter().clear();
        // With the write still refused, close returns false, the window stays up, the prompt
        // appears again, and the editor comes back.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(env.prompter().last().caption, QStringLiteral("File Write access denied"));
        QTRY_VERIFY(openEditor(*grid) != nullptr);
        QCOMPARE(openEditor(*grid)->text(), QStringLiteral("7"));

        // Escape abandons the value; then the window closes.
        QTest::keyClick(openEditor(*grid), Qt::Key_Escape);
        QVERIFY(openEditor(*grid) == nullptr);
        QVERIFY(window.dbmod().aconParts.exec(QStringLiteral("PRAGMA query_only = 0")));
        QCOMPARE(storedQuantity(window.dbmod().aconParts, part), 0);
        QVERIFY(window.close());
    }

    void missingBookOpensThePicker() {
        TestEnvironment env;
        // The settings still name the book, but its file is gone.
        QFile::remove(InstallDefaultBook(env));
        TfrmPriceView window;
        App().dataFolder = env.root() + QStringLiteral("data/");
        QString pickerTitle;
        QTimer closer;
        // The timer records the picker's title and closes the picker without choosing a book.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == "frmPRBsel") {
                pickerTitle = modal->windowTitle();
                modal->close();
            }
        });
        closer.start(20);
        window.show();
        QTRY_COMPARE(pickerTitle, QStringLiteral("Price Book selection"));
        // The title shows that no book is open.
        QCOMPARE(window.windowTitle(), QStringLiteral("Halvorn Fire Prices   No Book Selected"));
        // An empty folder tells a customer how to get a book.
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Price Book File missing"));
        QVERIFY(!window.menus().menu(QStringLiteral("mnuPurchaseOrder"))->menuAction()->isEnabled());
    }

    // A book without Parts.ID is no price book: that is told, the splash goes, the picker comes, and
    // the window keeps the menus of no open book.
    void bookWithoutPartsIdGivesTheMessageAndThePicker() {
        TestEnvironment env;
        // Removes the ID column from the book's Parts table before the window opens the book.
        QVERIFY(DropBookColumn(InstallDefaultBook(env), QStringLiteral("Parts"), QStringLiteral("ID")));
        bool splashClosed = false;
        // The hook records that the splash was asked to close.
        SetSplashCloser([&splashClosed] { splashClosed = true; });
        TfrmPriceView window;
        App().dataFolder = env.root() + QStringLiteral("data/");
        bool pickerShown = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == "frmPRBsel") {
                pickerShown = true;
                modal->close();
            }
        });
        closer.start(20);
        window.show();
        QTRY_VERIFY(pickerShown);
        QVERIFY(splashClosed);
        // The first prompt of the run is the not-a-price-book message.
        QCOMPARE(env.prompter().captions().first(), QStringLiteral("Not a price book"));
        QVERIFY(!window.menus().menu(QStringLiteral("mnuPurchaseOrder"))->menuAction()->isEnabled());
        QVERIFY(!window.menus().action(QStringLiteral("mnuFileExport"))->isEnabled());
        QVERIFY(window.menus().action(QStringLiteral("mnuFileSelectPriceBook"))->isEnabled());
        // No book is open, so the grid is empty and its text asks for a PRB file.
        QCOMPARE(window.findChild<QTableView*>(QStringLiteral("tvParts"))->model()->rowCount(), 0);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblEmptyGrid"))->text(),
                 QStringLiteral("Please select a PRB file"));
    }

    // Choosing a book anew resets the filters, and the search box with them.
    void selectPriceBookEmptiesTheSearchBox() {
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("edtLocate"));
        search->setText(QStringLiteral("NO SUCH WORDS ANYWHERE"));
        QTest::keyClick(search, Qt::Key_Return);
        const QAbstractItemModel* model = window.findChild<QTableView*>(QStringLiteral("tvParts"))->model();
        QCOMPARE(model->rowCount(), 0);
        QTimer chooser;
        // The timer presses the picker's Select button once the picker is up.
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == "frmPRBsel")
                modal->findChild<QPushButton*>(QStringLiteral("btnSelect"))->click();
        });
        chooser.start(20);
        window.menus().action(QStringLiteral("mnuFileSelectPriceBook"))->trigger();
        // trigger returns only after the picker has closed, and the search box is already empty by
        // then.
        QVERIFY(search->text().isEmpty());
        QTRY_COMPARE(model->rowCount(), TestBookPricedParts);
    }

    void bookOnTheCommandLine() {
        TestEnvironment env;
        // With this marker the window reports its parameter in a "Test message" prompt, as checked
        // below.
        env.addMarker(Marker::OrvinShow);
        startProgram(env);
        // Writes a file under mail/ and hands its path to the window's constructor.
        const QString book = env.writeFile(QStringLiteral("mail/Acme.prb"));
        TfrmPriceView window(book);
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Test message"));
        QVERIFY(env.prompter().last().text.startsWith(QStringLiteral("Parameter Dir:\r\n")));
        // The constructor splits the path into the default book's file name and its folder.
        QCOMPARE(App().defaultPrb, QStringLiteral("Acme.prb"));
        QCOMPARE(App().prbFolder, env.root() + QStringLiteral("mail/"));
        // Closing saves the settings. A fresh SettingsStore reads them back from disk.
        window.close();
        SettingsStore reread(env.settingsPath());
        QCOMPARE(reread.text(QStringLiteral("Settings"), QStringLiteral("DefaultPrb")), QStringLiteral("Acme.prb"));
        QCOMPARE(reread.text(QStringLiteral("Settings"), QStringLiteral("PRBFolder")),
                 env.root() + QStringLiteral("mail/"));
    }

    void about() {
        TestEnvironment env;
        startProgram(env);
        TfrmPriceView window;
        // About reports the version through the prompter.
        window.menus().action(QStringLiteral("mnuHelpAbout"))->trigger();
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Version"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("Halvorn Fire Prices version: 2.2.2"));
    }
};

// The window is tried on a screen of 1400 by 1000 pixels, wider than the window's first size, so
// that a window that needs to grow can.
int main(int argc, char** argv) {
    // The temporary folder lives until main returns, so the screen file exists while the
    // application runs.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    // main returns 1 if the screen file cannot be opened or written.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1400, "height": 1000,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    // The configfile option is added only when the offscreen platform was chosen; other platforms
    // keep their real screens.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    // The application reads QT_QPA_PLATFORM when it is built, so the variable must be set first.
    QApplication app(argc, argv);
    TestPriceView test;
    // QTEST_SET_MAIN_SOURCE_PATH records the source folder for QTest, then qExec runs every
    // private slot of the test object.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PriceView.moc"
