#include "TestBooks.h"
#include "TestEnvironment.h"

#include "admin/CategoryList.h"
#include "admin/TfrmCat.h"
#include "admin/TfrmGroups.h"
#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString password = QStringLiteral("qzj");

template <typename T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr)
        qFatal("no control %s", name);
    return found;
}

// Runs `work` on the modal window of type W once it shows.
template <typename W> void whenShown(QTimer& timer, std::function<void(W&)> work) {
    QObject::connect(&timer, &QTimer::timeout, [&timer, work] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (window == nullptr)
            return;
        timer.stop();
        work(*window);
    });
    timer.start(20);
}

// An administrator's main window on the test book, with a second book in the price book folder
// and one ordered part (2 x $10.00 in group 01).
struct AdminWindow {
    TestEnvironment env;
    QString book;
    QString second;
    std::unique_ptr<TfrmPriceView> window;

    AdminWindow() {
        env.addMarker(Marker::Admin);
        book = InstallProgramWithBook(env);
        second = MakeTestBook(App().prbFolder + QStringLiteral("Second.prb"));
        Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
        Settings().setText(QStringLiteral("PrintPO"), QStringLiteral("rdoMarkup"), QStringLiteral("MarkList"));
        {
            Connection connection;
            if (!connection.open(book, password) ||
                !connection.exec(QStringLiteral("UPDATE Parts SET Qty = 0, PipeMaxLength = 1, Multiplier = 1")) ||
                !connection.exec(
                    QStringLiteral("UPDATE Parts SET Qty = 2, Price = 10, PNGroupName = '01' WHERE ID = 2")))
                qFatal("the test book cannot be set");
        }
        window = std::make_unique<TfrmPriceView>();
        App().dataFolder = env.root() + QStringLiteral("data/");
        window->show();
        if (!QTest::qWaitFor([] { return !App().logging; }))
            qFatal("the window did not open its book");
    }
    QAction* action(const char* name) const { return window->menus().action(QString::fromUtf8(name)); }
};

} // namespace

class TestMaintenanceWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Cancel stores the shown date again; an empty text leaves the book without a date.
    void effectiveDate() {
        AdminWindow admin;
        QAction* command = admin.action("mnuAdminChangeEffectiveDate");
        QVERIFY(command->isEnabled());
        auto* label = child<QLabel>(*admin.window, "lblPriceDate");
        QCOMPARE(label->text(), QStringLiteral("Net Price List - Effective: 01/04/27"));

        command->trigger();
        QCOMPARE(admin.env.prompter().last().caption, QStringLiteral("Effective Date:"));
        QCOMPARE(admin.env.prompter().last().text, QStringLiteral("Input Value"));
        QCOMPARE(label->text(), QStringLiteral("Net Price List - Effective: 01/04/27"));

        admin.env.prompter().script({QStringLiteral("")});
        command->trigger();
        QCOMPARE(label->text(), QStringLiteral("Net Price List - Effective date not assigned"));
        QVERIFY(admin.window->dbmod().aconParts.scalar(QStringLiteral("SELECT PriceDate FROM System"))->isNull());
    }

    // A mark-up typed in the group window changes the totals line once the window is left.
    void groupWindowChangesTotals() {
        AdminWindow admin;
        auto* totals = child<QLabel>(*admin.window, "lblPOTotal");
        QTRY_COMPARE(totals->text(), QStringLiteral("PO Items: 1  Tot.Qty: 2  Tot.Price: $20.00"));
        QAction* command = admin.action("mnuPurchaseOrderAdjustGroupList");
        QVERIFY(command->isEnabled());
        int result = -1;
        QTimer timer;
        whenShown<TfrmGroups>(timer, [&result](TfrmGroups& groups) {
            QAbstractItemModel* model = groups.grid()->model();
            QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("List Mark Up"));
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->index(row, 1).data().toString() == QLatin1String("01")) {
                    QCOMPARE(model->index(row, 2).data().toString(), QStringLiteral("1"));
                    QVERIFY(model->setData(model->index(row, 2), QStringLiteral("1.5")));
                }
            }
            QTest::mouseClick(child<QPushButton>(groups, "btnExit"), Qt::LeftButton);
            result = groups.result();
        });
        command->trigger();
        QCOMPARE(result, int(QDialog::Accepted));
        QTRY_COMPARE(totals->text(), QStringLiteral("PO Items: 1  Tot.Qty: 2  Tot.Price: $30.00"));
    }

    // "Add" and leaving the window: every book of the folder gets "99", the filter list shows it.
    void categoryWindowCopiesToFolder() {
        AdminWindow admin;
        QAction* command = admin.action("mnuAdminAdjustCategoryList");
        QVERIFY(command->isEnabled());
        QTimer timer;
        whenShown<TfrmCat>(timer, [](TfrmCat& categories) {
            QCOMPARE(categories.windowTitle(), QStringLiteral("Categories"));
            QTest::mouseClick(child<QPushButton>(categories, "btnAdd"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(categories, "btnExit"), Qt::LeftButton);
        });
        command->trigger();
        auto* filter = child<QComboBox>(*admin.window, "cb_Categories");
        QVERIFY(filter->findText(QStringLiteral("99 : ")) >= 0);
        Connection second;
        QVERIFY(second.open(admin.second, password));
        const QList<CategoryRow> rows = ReadCategories(second).value_or(QList<CategoryRow>());
        QVERIFY(rows.contains(CategoryRow{QStringLiteral("99"), QString(), QString()}));
    }
};

QTEST_MAIN(TestMaintenanceWindows)
#include "tst_MaintenanceWindows.moc"
