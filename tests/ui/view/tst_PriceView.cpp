#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "view/PartsColumns.h"
#include "view/PartsGridDelegate.h"
#include "view/PartsTableModel.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

void startProgram(const TestEnvironment& env) {
    InitProgramState(App(), env.programFolder(), QStringLiteral("2.2.2"));
}

// The installed program's default book, with the settings naming its folder; returns its path.
QString InstallDefaultBook(TestEnvironment& env) {
    const QString book = InstallProgramWithBook(env);
    Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
    return book;
}

// Shows the window and waits until it has opened the default book.
bool ShowWithDefaultBook(TfrmPriceView& window, const TestEnvironment& env) {
    App().dataFolder = env.root() + QStringLiteral("data/");
    window.show();
    return QTest::qWaitFor([] { return !App().logging; });
}

QLineEdit* openEditor(const QTableView& grid) {
    return qobject_cast<QLineEdit*>(static_cast<PartsGridDelegate*>(grid.itemDelegate())->openEditor());
}

// Parts of the grid without a quantity, by ID.
QList<qint64> unorderedParts(const QTableView& grid, int count) {
    const auto* model = static_cast<const PartsTableModel*>(grid.model());
    QList<qint64> parts;
    for (int row = 0; row < model->rowCount() && parts.size() < count; ++row) {
        if (model->index(row, int(PartsColumn::Qty)).data().toInt() == 0)
            parts << model->idAt(row);
    }
    return parts;
}

// Opens the part's Qty cell and types the text, without leaving the cell.
QLineEdit* typeQuantity(QTableView& grid, qint64 part, const QString& text) {
    const auto* model = static_cast<const PartsTableModel*>(grid.model());
    const QModelIndex cell = model->index(model->rowOfId(part), int(PartsColumn::Qty));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QLineEdit* editor = openEditor(grid);
    if (editor != nullptr)
        editor->setText(text);
    return editor;
}

int storedQuantity(Connection& book, qint64 part) {
    return book.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ID = ?"), {part}).value_or(QVariant()).toInt();
}

QStringList menuCaptions(const TfrmPriceView& window) {
    QStringList captions;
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
        QCOMPARE(items.first(), QStringLiteral("View as Customer"));
        QCOMPARE(items.last(), QStringLiteral("Save book as New with only Printable items"));
        QVERIFY(!window.menus().action(QStringLiteral("mnuAdminChangePrintSettingsFile"))->isVisible());
    }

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
        QVERIFY(App().logging);
        QTRY_VERIFY(!App().logging);
        QCOMPARE(window.windowTitle(), QStringLiteral("Halvorn Fire Prices 2.2.2    Book: Defprices.prb"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCompany"))->text(), QStringLiteral("Acme Sprinkler Co"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblPriceDate"))->text(),
                 QStringLiteral("Net Price List - Effective: 01/04/27"));
        QCOMPARE(window.findChild<QTableView*>(QStringLiteral("tvParts"))->model()->rowCount(), TestBookPricedParts);
        QVERIFY(window.menus().menu(QStringLiteral("mnuOptions"))->menuAction()->isEnabled());
        QFile log(env.programFolder() + QStringLiteral("HalvornPricing.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral("FormShow posting DefineDB\n")));
        QVERIFY2(text.endsWith(QStringLiteral("Database successfully loaded: ") + book +
                               QStringLiteral("\nClosing logging\n")),
                 qPrintable(text));
    }

    void oldFormatBookHasNoSizeOrFinishColumn() {
        TestEnvironment env;
        MakeTestBook(InstallDefaultBook(env), QVariant());
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        const QTableView* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        QStringList captions;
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

        search->clear();
        window.menus().action(QStringLiteral("mnuOptionsIncludeZero"))->trigger();
        QCOMPARE(model->rowCount(), TestBookParts);

        auto* categories = window.findChild<QComboBox*>(QStringLiteral("cb_Categories"));
        QVERIFY(categories->count() > 1);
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
        for (int row = 0; row < model->rowCount() && ordered < 3; ++row) {
            const QModelIndex qty = model->index(row, int(PartsColumn::Qty));
            if (qty.data().toInt() == 0 && ++ordered)
                QVERIFY(model->setData(qty, QStringLiteral("+2"), Qt::EditRole));
        }
        QTRY_VERIFY(totals->text().startsWith(QLatin1String("PO Items: 4  Tot.Qty: 9  Tot.Price: $")));

        window.menus().action(QStringLiteral("mnuPurchaseOrderShowPOQty"))->trigger();
        QCOMPARE(model->rowCount(), 4);
        const QString following = model->index(2, int(PartsColumn::Pentrac)).data().toString();
        grid->setCurrentIndex(model->index(1, int(PartsColumn::Qty)));
        QVERIFY(model->setData(model->index(1, int(PartsColumn::Qty)), QStringLiteral("-"), Qt::EditRole));
        QTRY_COMPARE(model->rowCount(), 3);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(model->index(1, int(PartsColumn::Pentrac)).data().toString(), following);
        QTRY_VERIFY(totals->text().startsWith(QLatin1String("PO Items: 3  Tot.Qty: 7  Tot.Price: $")));

        // The last row leaves the cursor on the one before it.
        const QString before = model->index(1, int(PartsColumn::Pentrac)).data().toString();
        QVERIFY(model->setData(model->index(2, int(PartsColumn::Qty)), QStringLiteral("0"), Qt::EditRole));
        QTRY_COMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(grid->currentIndex().row(), int(PartsColumn::Pentrac)).data().toString(), before);
    }

    // Administrators pick a part's group from the book's groups; the cell stores its code.
    void groupCellOffersTheBooksGroups() {
        PartsGridDelegate delegate;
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
        delegate.setEditorData(combo, group);
        QCOMPARE(combo->currentText(), QStringLiteral("GV"));
        combo->setCurrentIndex(0);
        delegate.setModelData(combo, &cells, group);
        QCOMPARE(cells.data(group).toString(), QStringLiteral("AB"));
        // Number cells are typed as text, so that "+" and three decimals reach the model as typed.
        // They open with the price as the cell shows it, and a price left as shown is not written
        // back (which would cut it to the decimals on screen).
        const QModelIndex price = cells.index(0, int(PartsColumn::Price));
        cells.setData(price, 2.7100000381469727);
        cells.setData(price, QStringLiteral("2.71"), PartsTableModel::EditTextRole);
        std::unique_ptr<QWidget> other(delegate.createEditor(&parent, {}, price));
        auto* text = qobject_cast<QLineEdit*>(other.get());
        QVERIFY(text != nullptr);
        delegate.setEditorData(text, price);
        QCOMPARE(text->text(), QStringLiteral("2.71"));
        delegate.setModelData(text, &cells, price);
        QCOMPARE(cells.data(price).toDouble(), 2.7100000381469727);
        text->setText(QStringLiteral("+13.5"));
        delegate.setModelData(text, &cells, price);
        QCOMPARE(cells.data(price).toString(), QStringLiteral("+13.5"));
    }

    // A quantity being typed is stored on every way out of its cell: the File menu, a search
    // that reads the parts again, closing the window.
    void typedQuantityIsStoredOnEveryWayOut() {
        TestEnvironment env;
        const QString book = InstallDefaultBook(env);
        auto window = std::make_unique<TfrmPriceView>();
        QVERIFY(ShowWithDefaultBook(*window, env));
        auto* grid = window->findChild<QTableView*>(QStringLiteral("tvParts"));
        const QList<qint64> parts = unorderedParts(*grid, 3);
        QCOMPARE(parts.size(), 3);

        typeQuantity(*grid, parts.at(0), QStringLiteral("5"));
        Q_EMIT window->menus().menu(QStringLiteral("mnuFile"))->aboutToShow();
        QVERIFY(openEditor(*grid) == nullptr);
        QCOMPARE(storedQuantity(window->dbmod().aconParts, parts.at(0)), 5);

        typeQuantity(*grid, parts.at(1), QStringLiteral("6"));
        QTest::keyClick(window->findChild<QLineEdit*>(QStringLiteral("edtLocate")), Qt::Key_Return);
        QCOMPARE(storedQuantity(window->dbmod().aconParts, parts.at(1)), 6);

        typeQuantity(*grid, parts.at(2), QStringLiteral("7"));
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
        QTRY_COMPARE(env.prompter().last().caption, QStringLiteral("File Write access denied"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("Please check the Security Permissions for this User"));
        QTRY_VERIFY(openEditor(*grid) != nullptr);
        QCOMPARE(openEditor(*grid)->text(), QStringLiteral("7"));
        const auto* model = static_cast<const PartsTableModel*>(grid->model());
        QCOMPARE(model->idAt(grid->currentIndex().row()), part);
        QCOMPARE(grid->currentIndex().column(), int(PartsColumn::Qty));

        env.prompter().clear();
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
        QFile::remove(InstallDefaultBook(env));
        TfrmPriceView window;
        App().dataFolder = env.root() + QStringLiteral("data/");
        QString pickerTitle;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == "frmPRBsel") {
                pickerTitle = modal->windowTitle();
                modal->close();
            }
        });
        closer.start(20);
        window.show();
        QTRY_COMPARE(pickerTitle, QStringLiteral("Price Book selection"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Halvorn Fire Prices   No Book Selected"));
        // An empty folder tells a customer how to get a book.
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Price Book File missing"));
        QVERIFY(!window.menus().menu(QStringLiteral("mnuPurchaseOrder"))->menuAction()->isEnabled());
    }

    void bookOnTheCommandLine() {
        TestEnvironment env;
        env.addMarker(Marker::OrvinShow);
        startProgram(env);
        const QString book = env.writeFile(QStringLiteral("mail/Acme.prb"));
        TfrmPriceView window(book);
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Test message"));
        QVERIFY(env.prompter().last().text.startsWith(QStringLiteral("Parameter Dir:\r\n")));
        QCOMPARE(App().defaultPrb, QStringLiteral("Acme.prb"));
        QCOMPARE(App().prbFolder, env.root() + QStringLiteral("mail/"));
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
        window.menus().action(QStringLiteral("mnuHelpAbout"))->trigger();
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Version"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("Halvorn Fire Prices version: 2.2.2"));
    }
};

QTEST_MAIN(TestPriceView)
#include "tst_PriceView.moc"
