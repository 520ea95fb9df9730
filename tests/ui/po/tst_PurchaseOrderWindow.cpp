#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "book/TDBmod.h"
#include "po/OtherInformation.h"
#include "po/TfrmPRBNonStock.h"
#include "view/PartsColumns.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

template <typename T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr)
        qFatal("no control %s", name);
    return found;
}

QString quantities(TfrmPriceView& window) {
    return window.dbmod()
        .aconParts
        .scalar(QStringLiteral("SELECT group_concat(ID || ':' || Qty) FROM (SELECT ID, Qty FROM Parts WHERE Qty <> 0 "
                               "ORDER BY ID)"))
        .value_or(QVariant())
        .toString();
}

// Runs `fill` on the "Other Information" window once it is shown modally.
void whenOtherInformationShows(QTimer& timer, std::function<void(TfrmPRBNonStock&)> fill) {
    QObject::connect(&timer, &QTimer::timeout, [&timer, fill] {
        auto* window = qobject_cast<TfrmPRBNonStock*>(QApplication::activeModalWidget());
        if (window == nullptr)
            return;
        timer.stop();
        fill(*window);
    });
    timer.start(20);
}

} // namespace

class TestPurchaseOrderWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void otherInformationWindow() {
        TestEnvironment env;
        StoreJobInfo(Settings(), QStringLiteral("Riverside Clinic"), QStringLiteral("PO-4471"));
        const QString saved = SavedOtherInfoPath(env.root());
        {
            TfrmPRBNonStock window(env.root(), TfrmPRBNonStock::Mode::NewOrderFile);
            window.show();
            QCOMPARE(child<QLineEdit>(window, "edtJobName")->text(), QStringLiteral("Riverside Clinic"));
            QCOMPARE(child<QLineEdit>(window, "edtPOnum")->maxLength(), 25);
            QCOMPARE(child<QLineEdit>(window, "edtJobName")->maxLength(), 30);
            QVERIFY(!child<QPushButton>(window, "btnRetrieve")->isVisible());
            QCOMPARE(window.width(), 575);
            child<QLineEdit>(window, "edtJobName")->setText(QStringLiteral("  Harbor Tower "));
            child<QPlainTextEdit>(window, "MemoNonStock")->setPlainText(QStringLiteral("2 FDCs\nhose cabinet"));
            QTest::mouseClick(child<QPushButton>(window, "btnAbort"), Qt::LeftButton);
            QCOMPARE(window.result(), int(QDialog::Accepted));
        }
        QCOMPARE(CurrentJobInfo(Settings()).jobName, QStringLiteral("Harbor Tower"));
        QCOMPARE(ReadSavedOtherInfo(saved).value(),
                 (QStringList{QStringLiteral("2 FDCs"), QStringLiteral("hose cabinet")}));

        // Retrieved twice, the saved lines come twice; emptied and closed, the saved file stays.
        {
            TfrmPRBNonStock window(env.root(), TfrmPRBNonStock::Mode::NewOrderFile);
            window.show();
            auto* retrieve = child<QPushButton>(window, "btnRetrieve");
            QVERIFY(retrieve->isVisible());
            QTest::mouseClick(retrieve, Qt::LeftButton);
            QTest::mouseClick(retrieve, Qt::LeftButton);
            QCOMPARE(window.information().lines.size(), 4);
            child<QPlainTextEdit>(window, "MemoNonStock")->clear();
            QTest::keyClick(&window, Qt::Key_Escape); // no Cancel: closing keeps what is there
            QVERIFY(window.information().lines.isEmpty());
        }
        QCOMPARE(ReadSavedOtherInfo(saved).value().size(), 2);

        TfrmPRBNonStock review(env.root(), TfrmPRBNonStock::Mode::Review);
        review.show();
        QVERIFY(!child<QGroupBox>(review, "grbJobInfo")->isVisible());
        QCOMPARE(child<QPlainTextEdit>(review, "MemoNonStock")->toPlainText(), QStringLiteral("2 FDCs\nhose cabinet"));
    }

    // A customer's order end to end: quantities, the file with its other information, the
    // totals line, clearing, and the file read back.
    void orderRoundTrip() {
        TestEnvironment env;
        InstallProgramWithBook(env);
        Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
        TfrmPriceView window;
        App().dataFolder = env.root() + QStringLiteral("data/");
        window.show();
        QVERIFY(QTest::qWaitFor([] { return !App().logging; }));
        const QString poFolder = App().poFolder;

        for (const char* name :
             {"mnuPurchaseOrderCreate", "mnuPurchaseOrderClear", "mnuPurchaseOrderAddQty", "mnuPurchaseOrderFolder",
              "mnuPurchaseOrderReviewexistingPOQPOTXT", "mnuPurchaseOrderReviewexistingPOPDF",
              "mnuPurchaseOrderReviewPO", "mnuPurchaseOrderPrint", "mnuPurchaseOrderAdjustGroupList"})
            QVERIFY2(window.menus().action(QString::fromUtf8(name))->isEnabled(), name);

        QAbstractItemModel* model = child<QTableView>(window, "tvParts")->model();
        // The test book holds one ordered part (Qty 3); two more are ordered here.
        QStringList typed{QStringLiteral("4"), QStringLiteral("7")};
        for (int row = 0; row < model->rowCount() && !typed.isEmpty(); ++row) {
            const QModelIndex qty = model->index(row, int(PartsColumn::Qty));
            if (qty.data().toInt() == 0)
                QVERIFY(model->setData(qty, typed.takeFirst(), Qt::EditRole));
        }
        auto* totals = child<QLabel>(window, "lblPOTotal");
        QTRY_VERIFY(totals->isVisible() && totals->text().startsWith(QLatin1String("PO Items: 3  Tot.Qty: 14")));
        const QString ordered = quantities(window);
        const QString totalsText = totals->text();

        env.prompter().script({QStringLiteral("Riverside")});
        QTimer filler;
        whenOtherInformationShows(filler, [](TfrmPRBNonStock& other) {
            child<QLineEdit>(other, "edtJobName")->setText(QStringLiteral("Riverside Clinic"));
            child<QLineEdit>(other, "edtPOnum")->setText(QStringLiteral("PO-4471"));
            child<QPlainTextEdit>(other, "MemoNonStock")->setPlainText(QStringLiteral("Two FDCs for the annex"));
            QTest::mouseClick(child<QPushButton>(other, "btnAbort"), Qt::LeftButton);
        });
        window.menus().action(QStringLiteral("mnuPurchaseOrderCreate"))->trigger();
        const QString path = poFolder + QStringLiteral("Riverside.QPO");
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray written = file.readAll();
        QVERIFY(written.startsWith("PO for Halvorn Fire & Fabrication   Created:"));
        QVERIFY(
            written.contains("   Company:Acme Sprinkler Co   Price Book:Defprices.prb   Prices Effective:01/04/27"));
        QVERIFY(written.contains("\r\nPO Number: PO-4471                   Job Name: Riverside Clinic"));
        QVERIFY(written.endsWith("\r\nNon-Stock\r\n" + QByteArray(135, '-') + "\r\nTwo FDCs for the annex\r\n"));
        QVERIFY(QFile::exists(SavedOtherInfoPath(poFolder)));

        window.menus().action(QStringLiteral("mnuPurchaseOrderClear"))->trigger();
        QCOMPARE(quantities(window), QString());
        QVERIFY(!QFile::exists(SavedOtherInfoPath(poFolder)));
        QTRY_VERIFY(!totals->isVisible());

        env.prompter().script({QStringLiteral("yes"), path});
        window.menus().action(QStringLiteral("mnuPurchaseOrderAddQty"))->trigger();
        QCOMPARE(quantities(window), ordered);
        QTRY_VERIFY(totals->isVisible());
        QCOMPARE(totals->text(), totalsText);

        // The job name typed in the window outlives the program.
        window.close();
        SettingsStore reread(env.settingsPath());
        QCOMPARE(reread.text(QStringLiteral("Settings"), QStringLiteral("EmailJobName")),
                 QStringLiteral("Riverside Clinic"));
        QCOMPARE(reread.text(QStringLiteral("Settings"), QStringLiteral("EmailPoNumber")), QStringLiteral("PO-4471"));
    }
};

QTEST_MAIN(TestPurchaseOrderWindow)
#include "tst_PurchaseOrderWindow.moc"
