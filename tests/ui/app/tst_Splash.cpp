#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/StartUp.h"
#include "app/TFrmSplash.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestSplash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The title takes the window's width at most; a long mount path in the low-space notice is
    // shortened in its middle, and the whole notice is in the tooltip.
    void titleAndDiskNoticeFitTheWindow() {
        TestEnvironment env;
        InitProgramState(App(), env.programFolder(), QStringLiteral("2.2.2"));
        TFrmSplash splash;
        splash.show();
        auto* title = splash.findChild<QLabel*>(QStringLiteral("lblTitle"));
        QCOMPARE(title->text(), QStringLiteral("Halvorn Pricing"));
        QCOMPARE(title->font().pointSize(), 40);
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->contentsRect().width());

        const QString volume = QStringLiteral("/media/a-user-with-a-long-name/External Backup Drive 2TB/") +
                               QString(QLatin1Char('x')).repeated(80);
        const QString notice = QStringLiteral("Please free up some disk space on ") + volume +
                               QStringLiteral(": (Click here to close this screen)");
        splash.showDiskWarning(notice, volume);
        auto* button = splash.findChild<QPushButton*>(QStringLiteral("btnWarning"));
        QVERIFY(button->isVisible());
        QCOMPARE(button->toolTip(), notice);
        const QStringList shown = button->text().split(QLatin1Char('\n'));
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.at(0).startsWith(QStringLiteral("Please free up some disk space on /media/")));
        QVERIFY(shown.at(0).endsWith(QStringLiteral("xxx:")));
        QVERIFY(shown.at(0).contains(QChar(0x2026)));
        QCOMPARE(shown.at(1), QStringLiteral("(Click here to close this screen)"));
        for (const QString& line : shown)
            QVERIFY(button->fontMetrics().horizontalAdvance(line) < button->width());

        // A short path is shown whole.
        splash.showDiskWarning(QStringLiteral("Please free up some disk space on /: (Click here to close this screen)"),
                               QStringLiteral("/"));
        QCOMPARE(button->text(), button->toolTip());
        // "Click here to close this screen" does what it says.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!splash.isVisible());
    }
};

QTEST_MAIN(TestSplash)
#include "tst_Splash.moc"
