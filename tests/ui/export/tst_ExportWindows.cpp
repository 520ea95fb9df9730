/*
 * Tests the price view's old-price comparison and the export window. The helpers install a book
 * into a TestEnvironment, copy it into an older book with some prices lowered, send right-button
 * drags and build an ExportRequest for a given mode. The comparison test opens the price view
 * twice on the same book, so that it also checks the chosen old book is remembered after the first
 * window closes. The export tests build TfrmExport over a book opened directly and check which
 * controls each mode shows, the exact file written and the reordering of columns.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "engine/Connection.h"
#include "export/OldPricesMenu.h"
#include "export/TfrmExport.h"
#include "view/PartsColumns.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Stores the installed program's book folder under Settings/PRBFolder and returns the path of the
// installed book.
QString InstallDefaultBook(TestEnvironment& env) {
    const QString book = InstallProgramWithBook(env);
    Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
    return book;
}

// The data folder is set before show; the window is treated as ready once App().logging turns
// false, and the result is false if qWaitFor times out first.
bool ShowWithDefaultBook(TfrmPriceView& window, const TestEnvironment& env) {
    App().dataFolder = env.root() + QStringLiteral("data/");
    window.show();
    return QTest::qWaitFor([] { return !App().logging; });
}

// The same parts half a year earlier: every other part cost one dollar less.
QString MakeOldBook(const QString& current, const QString& path) {
    // Returns an empty path on any failure, including an existing file at path, since QFile::copy
    // does not overwrite.
    if (!QFile::copy(current, path))
        return {};
    Connection book;
    // Only even IDs priced above 2 lose a dollar, e.g. ID 4 at 10.00 becomes 9.00 while ID 3 and
    // an even ID at 2.00 stay put, so some rows differ and some do not; the price date set here is
    // what the comparison header later shows as 07/04/26.
    if (!book.open(path, DatabasePassword()) ||
        !book.exec(QStringLiteral("UPDATE Parts SET Price = Price - 1 WHERE ID % 2 = 0 AND Price > 2")) ||
        !book.exec(QStringLiteral("UPDATE System SET PriceDate = '2026-07-04'")))
        return {};
    return path;
}

// Press, move and release go straight to the widget through sendEvent, so they are handled
// synchronously; the move carries the right button in its buttons state as a real drag would, and
// dy is the vertical distance from the widget's centre.
void RightDrag(QWidget* box, int dy) {
    const QPointF start(box->width() / 2.0, box->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, start, box->mapToGlobal(start), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    const QPointF end = start + QPointF(0, dy);
    QMouseEvent move(QEvent::MouseMove, end, box->mapToGlobal(end), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, box->mapToGlobal(end), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(box, &release);
}

// The format version and description filter flag are the same for every request; the connection is
// kept only as a pointer, so the Connection must outlive the window built from this request.
ExportRequest Request(ExportMode mode, Connection& connection, const QString& dataFolder) {
    ExportRequest request;
    request.context.mode = mode;
    request.context.formatVersion = 11300;
    request.context.hasDescriptionFilter = true;
    request.connection = &connection;
    request.dataFolder = dataFolder;
    return request;
}

} // namespace

class TestExportWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fixed US English locale makes dates and prices format the same on any machine, as the
    // expected texts assume.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void comparisonShowsOldPricesAndSurvivesReopening() {
        TestEnvironment env;
        const QString current = InstallDefaultBook(env);
        const QString old = MakeOldBook(current, App().prbFolder + QStringLiteral("old.prb"));
        QVERIFY(!old.isEmpty());
        {
            Connection book;
            QVERIFY(book.open(current, DatabasePassword()));
            // Clearing OldPrb and OldPRBdate makes the book start as never compared, whatever the
            // installed copy held.
            QVERIFY(book.exec(QStringLiteral("UPDATE System SET OldPrb = NULL, OldPRBdate = NULL")));
        }
        // PriceOther is the column that carries old prices; it is expected to be hidden whenever
        // no comparison is shown.
        const int hidden = int(PartsColumn::PriceOther);
        {
            TfrmPriceView window;
            QVERIFY(ShowWithDefaultBook(window, env));
            QAction* show = window.menus().action(QStringLiteral("mnuOldPricesShow"));
            QAction* filter = window.menus().action(QStringLiteral("mnuOldPricesFilter"));
            auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
            auto* label = window.findChild<QLabel*>(QStringLiteral("lblOldPRB"));
            // Never compared: nothing to show yet.
            QVERIFY(!show->isEnabled() && !filter->isEnabled());
            QVERIFY(grid->isColumnHidden(hidden));

            // The chooser is replaced so selecting a book returns old without opening a file
            // dialog.
            window.findChild<OldPricesMenu*>()->setBookChooser([old] { return old; });
            window.menus().action(QStringLiteral("mnuOldPricesSelect"))->trigger();
            QVERIFY(show->isChecked() && show->isEnabled() && filter->isEnabled());
            QVERIFY(!grid->isColumnHidden(hidden));
            // The header text comes from the old book's PriceDate written by MakeOldBook.
            QCOMPARE(grid->model()->headerData(hidden, Qt::Horizontal).toString(), QStringLiteral("07/04/26 Price"));
            QVERIFY(label->isVisible());
            QCOMPARE(label->text(), QStringLiteral("Old PRB: old.prb"));
            QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCompany"))->text(),
                     QStringLiteral("Acme Sprinkler Co"));

            // Filtering keeps only rows whose price changed, so the count must drop below all yet
            // stay above zero, since only some prices were lowered.
            const int all = grid->model()->rowCount();
            filter->trigger();
            const int changed = grid->model()->rowCount();
            QVERIFY(changed > 0 && changed < all);
            // Hiding the comparison takes its filter away.
            show->trigger();
            QVERIFY(!filter->isChecked() && !filter->isEnabled());
            QCOMPARE(grid->model()->rowCount(), all);
            QVERIFY(grid->isColumnHidden(hidden));
            QVERIFY(!label->isVisible());
            window.close();
        }
        // A new window on the same book must find the comparison again: Show is enabled at once,
        // so the chosen old book was kept after the first window closed.
        TfrmPriceView reopened;
        QVERIFY(ShowWithDefaultBook(reopened, env));
        QAction* show = reopened.menus().action(QStringLiteral("mnuOldPricesShow"));
        QVERIFY(show->isEnabled());
        show->trigger();
        auto* grid = reopened.findChild<QTableView*>(QStringLiteral("tvParts"));
        QVERIFY(!grid->isColumnHidden(hidden));
        QCOMPARE(grid->model()->headerData(hidden, Qt::Horizontal).toString(), QStringLiteral("07/04/26 Price"));
        QCOMPARE(reopened.findChild<QLabel*>(QStringLiteral("lblOldPRB"))->text(), QStringLiteral("Old PRB: old.prb"));
        int coloured = 0;
        // Every row must show an old price, and at least one cell must carry cxLtRedBlk under
        // Qt::UserRole + 1.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex cell = grid->model()->index(row, hidden);
            QVERIFY(!cell.data().toString().isEmpty());
            coloured += cell.data(Qt::UserRole + 1).toString() == QLatin1String("cxLtRedBlk") ? 1 : 0;
        }
        QVERIFY(coloured > 0);
    }

    void mepWindowOffersOnlyTheFileAndFolder() {
        TestEnvironment env;
        // One part is enough to check the exact bytes of the CSV written.
        const QString path =
            MakeBookWithParts(env.root() + QStringLiteral("book.prb"),
                              {{QStringLiteral("P1"), {}, QStringLiteral("A"), QStringLiteral("LN1"), 2.5}});
        Connection book;
        QVERIFY(book.open(path, DatabasePassword()));
        TfrmExport window(Request(ExportMode::Mep, book, env.root()));
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("MepCad CSV File Creation"));
        // QVERIFY2 reports the control's name when one of them is unexpectedly visible.
        for (const char* hidden : {"chkTextFilter", "chkSelectedCategory", "chkSelectedGroup", "chkQuotes"})
            QVERIFY2(!window.findChild<QWidget*>(QString::fromUtf8(hidden))->isVisible(), hidden);
        auto* title = window.findChild<QCheckBox*>(QStringLiteral("chkTitle"));
        // In this mode the title row is forced on and locked, and the order group is disabled with
        // only Listno ticked, so the column order is fixed.
        QVERIFY(title->isVisible() && title->isChecked() && !title->isEnabled());
        QVERIFY(!window.findChild<QGroupBox*>(QStringLiteral("grbOrder"))->isEnabled());
        QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("chkOrderListno"))->isChecked());
        QVERIFY(!window.findChild<QCheckBox*>(QStringLiteral("chkOrderDesc"))->isChecked());
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("edtPrintFile"))->text(),
                 QStringLiteral("HalvMEPCSV.CSV"));
        // Focus starts on btnExit, not on btnCreate.
        QCOMPARE(window.focusWidget(), window.findChild<QPushButton*>(QStringLiteral("btnExit")));

        window.findChild<QPushButton*>(QStringLiteral("btnCreate"))->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QFile file(env.root() + QStringLiteral("HalvMEPCSV.CSV"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // The file holds a title row and one part row with CRLF ends, the price written with a
        // dollar sign and two decimals.
        QCOMPARE(file.readAll(), QByteArray("Listno,Price\r\nLN1,$2.50\r\n"));
    }

    void columnBoxesRearrangeByRightDrag() {
        TestEnvironment env;
        // An empty book is enough here, since only the controls are exercised.
        const QString path = MakeBookWithParts(env.root() + QStringLiteral("book.prb"), {});
        Connection book;
        QVERIFY(book.open(path, DatabasePassword()));
        TfrmExport window(Request(ExportMode::Csv, book, env.root()));
        window.show();
        auto* price = window.findChild<QCheckBox*>(QStringLiteral("chkOrderPrice"));
        auto* zorvan = window.findChild<QCheckBox*>(QStringLiteral("chkOrderZorvan"));
        // Dropped a little above the first box, Price becomes the first column.
        RightDrag(price, zorvan->y() - price->y() - 4);
        // The new order shows both in choices() and in the boxes' positions, and the drag leaves
        // Price checked.
        QCOMPARE(window.choices().boxes.order().first(), ExportColumn::Price);
        QVERIFY(price->y() < zorvan->y());
        QVERIFY(price->isChecked());

        // The replacement character is not used while descriptions are quoted.
        auto* quotes = window.findChild<QCheckBox*>(QStringLiteral("chkQuotes"));
        auto* replace = window.findChild<QLineEdit*>(QStringLiteral("edtReplaceChar"));
        // Turning quoting on disables the replacement field.
        quotes->setChecked(true);
        QVERIFY(!replace->isEnabled());
        // A comma entered while quoting is on comes back as ";" once the field is enabled again.
        replace->setText(QStringLiteral(","));
        quotes->setChecked(false);
        QVERIFY(replace->isEnabled());
        QCOMPARE(replace->text(), QStringLiteral(";"));
    }
};

QTEST_MAIN(TestExportWindows)
#include "tst_ExportWindows.moc"
