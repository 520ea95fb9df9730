#include "../../core/print/PrintFixture.h"
#include "TestBooks.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "print/PrintSettings.h"
#include "print/TfrmPrint.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

template <typename T> T* child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromUtf8(name));
}

void rightButton(QWidget* widget, QEvent::Type type, QPoint at) {
    const QPointF local(at);
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::RightButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestPrintWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // File > Printable File on the open book: the window, Create, the document opened, the
    // settings kept.
    void printableFileFromTheMainWindow() {
        TestEnvironment env;
        InstallProgramWithBook(env);
        Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
        const QString prints = env.root() + QStringLiteral("prints/");
        Settings().setText(QStringLiteral("Print"), QStringLiteral("FolderDir"), prints);
        TfrmPriceView window;
        App().dataFolder = env.root() + QStringLiteral("data/");
        window.show();
        QTRY_VERIFY(!App().logging);
        QAction* printable = window.menus().action(QStringLiteral("mnuFilePrintableFile"));
        QVERIFY(printable->isEnabled());

        QString title;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* print = qobject_cast<TfrmPrint*>(QApplication::activeModalWidget());
            if (!print || print->running() || !title.isEmpty())
                return;
            title = print->windowTitle();
            child<QLineEdit>(*print, "edtPrintFile")->setText(QStringLiteral("from window"));
            child<QPushButton>(*print, "btnCreate")->click();
        });
        driver.start(20);
        printable->trigger();
        driver.stop();

        QCOMPARE(title, QStringLiteral("Print File Creation"));
        const QString file = prints + QStringLiteral("from window.PDF");
        QVERIFY(QFile::exists(file));
        QCOMPARE(env.prompter().last().kind, QStringLiteral("open"));
        QVERIFY(env.prompter().last().text.endsWith(QStringLiteral("from window.PDF")));
        QVERIFY(PdfText(file).contains(QStringLiteral("Acme Sprinkler Co")));
        SettingsStore reread(env.settingsPath());
        QCOMPARE(reread.text(QStringLiteral("Print"), QStringLiteral("FolderDir")), prints);
        QCOMPARE(reread.text(QStringLiteral("Print"), QStringLiteral("PriceChecked")), QStringLiteral("1"));
    }

    void boxesFollowTheBookAndTheOutput() {
        PrintBench bench;
        QVERIFY(bench.made);
        TfrmPrint window(bench.db, bench.context);
        window.show();
        QVERIFY(!child<QCheckBox>(window, "chkSelectedCategory")->isEnabled()); // no category chosen
        QVERIFY(child<QGroupBox>(window, "grbOrdering")->isVisible());
        auto* pdf = child<QCheckBox>(window, "chkPDF");
        auto* fileName = child<QLineEdit>(window, "edtPrintFile");
        auto* lines = child<QLineEdit>(window, "edtLinesPerPage");
        QVERIFY(pdf->isVisible() && pdf->isChecked());
        QCOMPARE(fileName->text(), QStringLiteral("HalvPrices.PDF"));
        QVERIFY(!lines->isVisible());

        pdf->click();
        QCOMPARE(fileName->text(), QStringLiteral("HalvPrices.TXT"));
        QVERIFY(lines->isVisible());
        fileName->setText(QStringLiteral("my prices.v2.pdf"));
        Q_EMIT fileName->editingFinished();
        QCOMPARE(fileName->text(), QStringLiteral("my prices.TXT"));
        lines->setText(QStringLiteral("5"));
        Q_EMIT lines->editingFinished();
        QCOMPARE(lines->text(), QStringLiteral("10"));

        auto* catBreaks = child<QCheckBox>(window, "chkCatBreaks");
        auto* groupBreaks = child<QCheckBox>(window, "chkGroupBreaks");
        QVERIFY(catBreaks->isChecked() && !groupBreaks->isEnabled());
        catBreaks->click();
        QVERIFY(groupBreaks->isEnabled());
    }

    void oldestBooksHaveNoColumnsToRank() {
        PrintBench bench(10300);
        QVERIFY(bench.made);
        TfrmPrint window(bench.db, bench.context);
        window.show();
        QVERIFY(!child<QGroupBox>(window, "grbOrdering")->isVisible());
        QVERIFY(!child<QCheckBox>(window, "chkPDF")->isVisible());
        QVERIFY(child<QLineEdit>(window, "edtMargin")->isVisible());
        QCOMPARE(child<QLineEdit>(window, "edtPrintFile")->text(), QStringLiteral("HalvPrices.TXT"));
    }

    // Dragged up with the right button above Zorvan, Price becomes the first column.
    void rightDragRanksTheColumns() {
        PrintBench bench;
        QVERIFY(bench.made);
        TfrmPrint window(bench.db, bench.context);
        window.show();
        auto* price = child<QCheckBox>(window, "chkOrderPrice");
        auto* zorvan = child<QCheckBox>(window, "chkOrderZorvan");
        const int zorvanTop = zorvan->y();
        rightButton(price, QEvent::MouseButtonPress, QPoint(5, 5));
        rightButton(price, QEvent::MouseMove, QPoint(5, 5 - (price->y() - zorvanTop) - 4));
        rightButton(price, QEvent::MouseButtonRelease, QPoint(5, 5));
        QCOMPARE(price->y(), zorvanTop);
        QVERIFY(zorvan->y() > price->y());
        const QList<PrintColumn> columns = PrintedColumns(window.choices(), bench.context);
        QCOMPARE(columns.value(0), PrintColumn::Price);
        QCOMPARE(columns.value(1), PrintColumn::Zorvan);
        // A left click still checks and unchecks.
        QTest::mouseClick(zorvan, Qt::LeftButton);
        QVERIFY(!zorvan->isChecked());
    }
};

QTEST_MAIN(TestPrintWindow)
#include "tst_PrintWindow.moc"
