#include "TestBooks.h"
#include "TestEnvironment.h"

#include "book/RepairDatabase.h"
#include "shared/TfrmUpdating.h"

#include <QFileInfo>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class TestUpdating : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(640, 480);
        m_owner->show();
        m_view.setOwner(m_owner.get());
        SetUpdatingView(&m_view);
        SetClosingForMaintenance(false);
        SetUpdatingAbortRequested(false);
    }
    void cleanup() {
        CloseUpdating();
        SetUpdatingView(nullptr);
        m_owner.reset();
    }

    void linesBeforeShowingOrAfterClosingChangeNothing() {
        SetUpdatingLine1(QStringLiteral("early"));
        QVERIFY(!m_view.window());
        ShowUpdating(QStringLiteral("Repairing file"));
        QVERIFY(m_view.isShown());
        SetUpdatingLine1(QStringLiteral("File compacting . ."));
        QCOMPARE(label(QStringLiteral("lblStatus")), QStringLiteral("File compacting . ."));
        CloseUpdating();
        SetUpdatingLine1(QStringLiteral("late"));
        SetUpdatingWarning(QStringLiteral("late"));
        QVERIFY(!m_view.isShown());
    }

    void secondShowKeepsTheWindowAndClearsTheLines() {
        ShowUpdating(QStringLiteral("First"));
        TfrmUpdating* window = m_view.window();
        SetUpdatingLine1(QStringLiteral("one"));
        SetUpdatingLine2(QStringLiteral("two"));
        ShowUpdating(QString());
        QCOMPARE(label(QStringLiteral("lblStatus")), QStringLiteral("one")); // empty caption keeps lines
        ShowUpdating(QStringLiteral("Second"));
        QCOMPARE(m_view.window(), window);
        QCOMPARE(label(QStringLiteral("lblCaption")), QStringLiteral("Second"));
        QCOMPARE(label(QStringLiteral("lblStatus")), QString());
        QCOMPARE(label(QStringLiteral("lblStatus2")), QString());
    }

    void warningProgressAndAbort() {
        ShowUpdating(QStringLiteral("Downloading"));
        SetUpdatingWarning(QStringLiteral("Slow connection"));
        ShowUpdatingProgress(true);
        SetUpdatingProgress(40);
        ShowUpdatingAbort(true);
        TfrmUpdating* window = m_view.window();
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("lblWarn"))->isVisible());
        QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("cxProgressBar"))->value(), 40);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnAbort")), Qt::LeftButton);
        QVERIFY(UpdatingAbortRequested());
        if (const QString dir = qEnvironmentVariable("HALVORN_SHOT_DIR"); !dir.isEmpty())
            window->grab().save(dir + QStringLiteral("/updating.png"));
    }

    void nothingWhileClosingForMaintenance() {
        SetClosingForMaintenance(true);
        ShowUpdating(QStringLiteral("Repairing file"));
        QVERIFY(!m_view.window());
        SetClosingForMaintenance(false);
    }

    // The window is drawn while a repair works, not only mapped: every step is painted in the
    // order the repair takes them.
    void repairDrawsItsStepsWhileItWorks() {
        TestEnvironment env;
        const QString book = MakeLargeTestBook(env.root() + QStringLiteral("Book.prb"), 3000);
        QVERIFY(!book.isEmpty());
        QVERIFY(DamagePage(book, QFileInfo(book).size() / 1024 / 2));
        PaintedTexts painted;
        qApp->installEventFilter(&painted);
        const RepairReport report = RepairDatabaseWithReport(book, QStringLiteral("qzj"));
        qApp->removeEventFilter(&painted);
        QVERIFY(report.replaced);
        QVERIFY(report.salvaged);
        const QStringList expected{
            QStringLiteral("lblCaption: Repairing file"), QStringLiteral("lblStatus: File compacting . ."),
            QStringLiteral("lblStatus: Damaged pages: saving the readable rows . ."),
            QStringLiteral("lblStatus2: Parts . ."), QStringLiteral("lblStatus: Replacing the file . .")};
        qsizetype at = -1;
        for (const QString& step : expected) {
            const qsizetype found = painted.texts.indexOf(step, at + 1);
            QVERIFY2(found > at, qPrintable(step + QStringLiteral(" in ") + painted.texts.join(QStringLiteral(" | "))));
            at = found;
        }
        QVERIFY(!m_view.isShown());
    }

private:
    // The texts of the window's labels each time one is painted.
    class PaintedTexts : public QObject {
    public:
        QStringList texts;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && watched->objectName().startsWith(QLatin1String("lbl"))) {
                if (const auto* label = qobject_cast<QLabel*>(watched); label && !label->text().isEmpty())
                    texts << label->objectName() + QStringLiteral(": ") + label->text();
            }
            return false;
        }
    };

    QString label(const QString& name) const { return m_view.window()->findChild<QLabel*>(name)->text(); }

    std::unique_ptr<QWidget> m_owner;
    UpdatingWindowView m_view;
};

QTEST_MAIN(TestUpdating)
#include "tst_Updating.moc"
