/*
 * Qt Test cases that open the price window on the installed default test book and check the parts
 * grid's Qty editor and current cell. Each case builds a fresh TestEnvironment, installs the book,
 * shows TfrmPriceView and waits for the load, then works on the grid tvParts through its
 * PartsTableModel. Rows are tracked by part ID rather than by row number, because a refresh or a
 * write can reorder or add rows. The data slots supply either a click count or a Refresh callable,
 * which stands for one way of reading the parts again.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "view/PartsColumns.h"
#include "view/PartsGridDelegate.h"
#include "view/PartsTableModel.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// Installs the program with its book and writes the program's book folder under
// Settings/PRBFolder, so the window finds the book when it starts; returns the book's path.
QString InstallDefaultBook(TestEnvironment& env) {
    const QString book = InstallProgramWithBook(env);
    Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
    return book;
}

// The data folder must point into the test root before show, because showing starts the load. The
// wait ends when App().logging turns false, which happens once the book is open. The result is
// false if qWaitFor runs out of time first.
bool ShowWithDefaultBook(TfrmPriceView& window, const TestEnvironment& env) {
    App().dataFolder = env.root() + QStringLiteral("data/");
    window.show();
    return QTest::qWaitFor([] { return !App().logging; });
}

// The static_cast assumes that the grid's delegate is a PartsGridDelegate. The result is null when
// no editor is open or when the open editor is not a QLineEdit.
QLineEdit* openEditor(const QTableView& grid) {
    return qobject_cast<QLineEdit*>(static_cast<PartsGridDelegate*>(grid.itemDelegate())->openEditor());
}

// Reads Qty from the book itself rather than from the model, so it shows what was written. A
// missing row gives an empty QVariant, and its toInt is 0.
int storedQuantity(Connection& book, qint64 part) {
    return book.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ID = ?"), {part}).value_or(QVariant()).toInt();
}

using Refresh = std::function<void(TfrmPriceView&)>;

} // namespace

// Registers Refresh with the meta-type system so that QTest::addColumn<Refresh> and QFETCH can
// carry the callables.
Q_DECLARE_METATYPE(Refresh)

class TestGridFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // However the Qty editor opens, its whole text is selected: what is typed replaces the 0.
    void quantityEditorOpensSelected_data() {
        // 0 leaves the editor as it opened, 1 sends a single click and 2 sends a double click.
        QTest::addColumn<int>("clicks");
        QTest::newRow("opened, nothing more") << 0;
        QTest::newRow("a click that reaches the editor") << 1;
        QTest::newRow("a double click that reaches the editor") << 2;
    }

    void quantityEditorOpensSelected() {
        QFETCH(int, clicks);
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        auto* model = static_cast<PartsTableModel*>(grid->model());
        int row = 0;
        // Stops at the first row whose Qty is 0. If no row has Qty 0, row ends at rowCount, the
        // cell below is invalid, no editor opens, and the check on the editor fails.
        while (row < model->rowCount() && model->index(row, int(PartsColumn::Qty)).data().toInt() != 0)
            ++row;
        const QModelIndex cell = model->index(row, int(PartsColumn::Qty));
        // The ID is kept because storedQuantity looks the part up by ID.
        const qint64 part = model->idAt(row);
        // Makes the cell current before editing it, so the editor opens on the cell the user is
        // on.
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QLineEdit* editor = openEditor(*grid);
        QVERIFY(editor != nullptr);
        // The clicks of the opening land on the editor's left edge, where a caret would go in
        // front of the 0.
        const QPoint edge(2, editor->height() / 2);
        if (clicks == 1)
            QTest::mouseClick(editor, Qt::LeftButton, {}, edge);
        if (clicks == 2)
            QTest::mouseDClick(editor, Qt::LeftButton, {}, edge);
        // With the whole "0" selected, typing "+2" replaces it instead of inserting before or
        // after it. The stored value is therefore 2 and not, for example, "+20".
        QCOMPARE(editor->selectedText(), QStringLiteral("0"));
        QTest::keyClicks(editor, QStringLiteral("+2"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The write reaches the book only after control is back in the event loop, so the value is
        // polled.
        QTRY_COMPARE(storedQuantity(window.dbmod().aconParts, part), 2);
    }

    // Every refresh of the parts keeps the part and the column the user is on.
    void refreshKeepsTheFocusedPart_data() {
        QTest::addColumn<Refresh>("refresh");
        // Clearing the box and pressing Return runs a search with no words.
        QTest::newRow("Go with an empty box") << Refresh([](TfrmPriceView& window) {
            auto* search = window.findChild<QLineEdit*>(QStringLiteral("edtLocate"));
            search->clear();
            QTest::keyClick(search, Qt::Key_Return);
        });
        QTest::newRow("category") << Refresh([](TfrmPriceView& window) {
            auto* categories = window.findChild<QComboBox*>(QStringLiteral("cb_Categories"));
            // setCurrentIndex alone emits currentIndexChanged but not activated, so activated is
            // emitted by hand to get the category handler to run.
            categories->setCurrentIndex(0);
            Q_EMIT categories->activated(0);
        });
        // Toggling "include zero priced" reads the parts again, and zero-priced rows join the
        // list, so the focused part's row number can change.
        QTest::newRow("option") << Refresh(
            [](TfrmPriceView& window) { window.menus().action(QStringLiteral("mnuOptionsIncludeZero"))->trigger(); });
    }

    void refreshKeepsTheFocusedPart() {
        QFETCH(Refresh, refresh);
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        const auto* model = static_cast<const PartsTableModel*>(grid->model());
        // Row 6 lies away from the top, so a refresh that fell back to the first row would fail
        // the check below.
        QVERIFY(model->rowCount() > 6);
        const int column = int(PartsColumn::Desc);
        grid->setCurrentIndex(model->index(6, column));
        // The part's ID is kept rather than the row, because the row can move once the parts are
        // read again.
        const qint64 part = model->idAt(6);
        refresh(window);
        // The current index may be restored only after the refresh has passed through the event
        // loop.
        QTRY_VERIFY(grid->currentIndex().isValid());
        QCOMPARE(model->idAt(grid->currentIndex().row()), part);
        QCOMPARE(grid->currentIndex().column(), column);
    }

    // A search refused for its many words shows none of the earlier result under its text.
    void refusedSearchShowsNoOldResult() {
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        const QAbstractItemModel* model = window.findChild<QTableView*>(QStringLiteral("tvParts"))->model();
        QCOMPARE(model->rowCount(), TestBookPricedParts);
        QStringList words;
        // Builds MostSearchWords + 1 words, one more than the limit. With a limit of 3, for
        // example, the box holds "W0 W1 W2 W3".
        for (int word = 0; word <= MostSearchWords; ++word)
            words << QStringLiteral("W%1").arg(word);
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("edtLocate"));
        search->setText(words.join(QLatin1Char(' ')));
        QTest::keyClick(search, Qt::Key_Return);
        // The refusal goes through the test prompter under the caption "Search".
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Search"));
        // The refused words stay in the box, while the grid below them is empty.
        QCOMPARE(search->text(), words.join(QLatin1Char(' ')));
        QCOMPARE(model->rowCount(), 0);
        // An option change reads the parts again for the same box: still nothing.
        window.menus().action(QStringLiteral("mnuOptionsIncludeZero"))->trigger();
        QCOMPARE(model->rowCount(), 0);
        // The option toggled above now includes zero-priced items, so an empty search lists every
        // part, TestBookParts, and not only the priced ones.
        search->clear();
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(model->rowCount(), TestBookParts);
    }
};

// QTEST_MAIN creates the application and runs each private slot of TestGridFocus, feeding every
// slot that has a _data partner once for each of its rows.
QTEST_MAIN(TestGridFocus)
#include "tst_GridFocus.moc"
