#include "../../core/print/PrintFixture.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "po/OtherInformation.h"
#include "po/TfrmPrintPO.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr)
        qFatal("no control %s", name);
    return found;
}

void rightButton(QWidget* widget, QEvent::Type type, QPoint at) {
    const QPointF local(at);
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::RightButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestPrintPoWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Purchase Order > Print items in PO: the job of the order names the file, a column box
    // dragged to the top leads the columns, Create writes the PDF in a new folder and opens it,
    // and the choices are kept.
    void printFromTheMenu() {
        TestEnvironment env;
        InstallProgramWithBook(env);
        Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
        const QString folder = env.root() + QStringLiteral("orders/new/");
        Settings().setText(QStringLiteral("PrintPO"), QStringLiteral("FolderDir"), folder);
        StoreJobInfo(Settings(), QStringLiteral("Riverside Clinic"), QStringLiteral("PO-4471"));
        TfrmPriceView window;
        App().dataFolder = env.root() + QStringLiteral("data/");
        window.show();
        QTRY_VERIFY(!App().logging);
        QAction* print = window.menus().action(QStringLiteral("mnuPurchaseOrderPrint"));
        QVERIFY(print->isEnabled());

        QString fileName;
        bool priceBoxHidden = false;
        bool exitFocused = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* po = qobject_cast<TfrmPrintPO*>(QApplication::activeModalWidget());
            // Focus is known only once the window is active (late on a busy machine).
            if (po == nullptr || !fileName.isEmpty() || !po->isActiveWindow())
                return;
            fileName = child<QLineEdit>(*po, "edtPrintFile")->text();
            priceBoxHidden = !child<QCheckBox>(*po, "chkOrderPrice")->isVisible();
            exitFocused = child<QPushButton>(*po, "btnAbort")->hasFocus();
            // Finish, dragged above Zorvan with the right button, takes the first rank.
            auto* finish = child<QCheckBox>(*po, "chkOrderFinish");
            auto* zorvan = child<QCheckBox>(*po, "chkOrderZorvan");
            const QPoint grip(4, finish->height() / 2);
            rightButton(finish, QEvent::MouseButtonPress, grip);
            rightButton(finish, QEvent::MouseMove, finish->mapFrom(po, zorvan->mapTo(po, grip)) - QPoint(0, 3));
            rightButton(finish, QEvent::MouseButtonRelease, grip);
            child<QRadioButton>(*po, "rdoMarkTxt")->click();
            child<QLineEdit>(*po, "edtMarkUpAmount")->setText(QStringLiteral("1.5"));
            child<QPushButton>(*po, "btnCreate")->click();
        });
        driver.start(20);
        print->trigger();
        driver.stop();

        QCOMPARE(fileName, QStringLiteral("Riverside Clinic.PDF"));
        QVERIFY(priceBoxHidden);
        QVERIFY(exitFocused);
        const QString path = folder + fileName;
        QVERIFY(QFile::exists(path));
        QCOMPARE(env.prompter().last().kind, QStringLiteral("open"));
        QCOMPARE(env.prompter().last().text, path);
        const QString text = PdfText(path);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Price Book +Price List"))), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Job Name: Riverside Clinic +PO Number: PO-4471"))));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Finish +Zorvan +Pentrac +Abbr +Size +Description"))),
                 qPrintable(text));

        SettingsStore reread(env.settingsPath());
        QCOMPARE(reread.text(QStringLiteral("PrintPO"), QStringLiteral("FinishTop")), QStringLiteral("16"));
        QCOMPARE(reread.text(QStringLiteral("PrintPO"), QStringLiteral("ZorvanTop")), QStringLiteral("32"));
        QCOMPARE(reread.text(QStringLiteral("PrintPO"), QStringLiteral("POMarkup")), QStringLiteral("1.5"));
        QCOMPARE(reread.text(QStringLiteral("PrintPO"), QStringLiteral("rdoMarkup")), QStringLiteral("MarkTxt"));
    }
};

QTEST_MAIN(TestPrintPoWindow)
#include "tst_PrintPoWindow.moc"
