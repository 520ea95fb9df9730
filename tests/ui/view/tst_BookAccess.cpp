#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "view/PartsColumns.h"
#include "view/PartsGridDelegate.h"
#include "view/PartsTableModel.h"
#include "view/TfrmPriceView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

// A folder this process cannot write: a read-only bind mount where the process may mount (a
// root process writes any file), else the folder's permissions. made() is false when neither
// takes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder)
        : m_folder(folder) {
        if (geteuid() != 0) {
            m_made = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}) == 0;
        m_made = m_mounted &&
                 QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder, folder}) == 0;
    }
    ~ReadOnlyFolder() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
        else
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool made() const { return m_made; }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_made = false;
};

// A prompter that lets the other program go at the first "Price book in use" question and
// answers it with a retry; every question is recorded.
class RetryingPrompter final : public Prompter {
public:
    explicit RetryingPrompter(Connection& holder)
        : m_holder(holder) {}
    bool askYesNo(const QString& text, const QString& caption) override {
        captions << caption;
        texts << text;
        if (caption != QLatin1String("Price book in use"))
            return false;
        (void)m_holder.exec(QStringLiteral("ROLLBACK"));
        return true;
    }
    bool askOkCancel(const QString&, const QString& caption) override {
        captions << caption;
        return false;
    }
    void message(const QString&, const QString& caption, Icon) override { captions << caption; }
    void timedMessage(const QString&, const QString& caption, int) override { captions << caption; }
    bool inputText(const QString&, const QString&, QString&) override { return false; }
    QString chooseFile(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool openDocument(const QString& urlOrPath) override {
        opened << urlOrPath;
        return true;
    }
    QStringList captions;
    QStringList texts;
    QStringList opened;

private:
    Connection& m_holder;
};

QString InstallDefaultBook(TestEnvironment& env) {
    const QString book = InstallProgramWithBook(env);
    Settings().setText(QStringLiteral("Settings"), QStringLiteral("PRBFolder"), App().prbFolder);
    return book;
}

bool ShowWithDefaultBook(TfrmPriceView& window, const TestEnvironment& env) {
    App().dataFolder = env.root() + QStringLiteral("data/");
    window.show();
    return QTest::qWaitFor([] { return !App().logging; });
}

QLineEdit* openEditor(const QTableView& grid) {
    return qobject_cast<QLineEdit*>(static_cast<PartsGridDelegate*>(grid.itemDelegate())->openEditor());
}

// The first part of the grid without a quantity, and its Qty cell.
QModelIndex unorderedQtyCell(const QTableView& grid) {
    const QAbstractItemModel* model = grid.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, int(PartsColumn::Qty));
        if (cell.data().toInt() == 0)
            return cell;
    }
    return {};
}

int storedQuantity(Connection& book, qint64 part) {
    return book.scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ID = ?"), {part}).value_or(QVariant()).toInt();
}

} // namespace

class TestBookAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A book that cannot be written is said once and opened for viewing only, with the reason
    // on the status line; the window closes as any other.
    void readOnlyBookOpensForViewing() {
        TestEnvironment env;
        const QString book = InstallDefaultBook(env);
        ReadOnlyFolder readOnly(QFileInfo(book).absolutePath());
        if (!readOnly.made())
            QSKIP("no read-only folder can be made here");
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        QCOMPARE(env.prompter().captions().count(QStringLiteral("Read-only price book")), 1);
        QVERIFY(env.prompter().texts().join(QLatin1Char('\n')).contains(QStringLiteral("Defprices.prb is read-only")));
        auto* notice = window.findChild<QLabel*>(QStringLiteral("lblReadOnly"));
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().startsWith(QStringLiteral("Read-only price book: ")), qPrintable(notice->text()));

        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        QVERIFY(grid->model()->rowCount() > 0);
        const QModelIndex qty = unorderedQtyCell(*grid);
        QVERIFY(qty.isValid());
        QVERIFY(!(grid->model()->flags(qty) & Qt::ItemIsEditable));
        grid->setCurrentIndex(qty);
        grid->edit(qty);
        QVERIFY(openEditor(*grid) == nullptr);

        // Opened again (as after View as Customer), the book is not said again.
        QSignalSpy defined(&window, &TfrmPriceView::bookDefined);
        window.postDefineDB();
        QVERIFY(defined.wait());
        QCOMPARE(env.prompter().captions().count(QStringLiteral("Read-only price book")), 1);
        QVERIFY(notice->isVisible());
        QVERIFY(window.close());
    }

    // Another program holding the book: the user is told so and may retry; the value waits in
    // its cell meanwhile and is stored by the retry. No error report is written for it.
    void lockedBookOffersRetry() {
        TestEnvironment env;
        const QString book = InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        const auto* model = static_cast<const PartsTableModel*>(grid->model());
        const QModelIndex qty = unorderedQtyCell(*grid);
        QVERIFY(qty.isValid());
        const qint64 part = model->idAt(qty.row());

        Connection other;
        QVERIFY(other.open(book, QStringLiteral("qzj")));
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        env.prompter().script({QStringLiteral("no")});
        grid->setCurrentIndex(qty);
        grid->edit(qty);
        QVERIFY(openEditor(*grid) != nullptr);
        openEditor(*grid)->setText(QStringLiteral("44"));
        QTest::keyClick(openEditor(*grid), Qt::Key_Return);
        QTRY_COMPARE(env.prompter().last().caption, QStringLiteral("Price book in use"));
        QVERIFY(
            env.prompter().last().text.startsWith(QStringLiteral("Another program or user has the price book open")));
        QTRY_VERIFY(openEditor(*grid) != nullptr);
        QCOMPARE(openEditor(*grid)->text(), QStringLiteral("44"));
        QVERIFY(!QFileInfo::exists(App().dataFolder + QStringLiteral("Error.Log")));

        // The retry, once the other program let go, stores the value.
        RetryingPrompter retrying(other);
        {
            PrompterScope scope(retrying);
            QTest::keyClick(openEditor(*grid), Qt::Key_Return);
            QTRY_COMPARE(storedQuantity(window.dbmod().aconParts, part), 44);
        }
        QCOMPARE(retrying.captions, QStringList{QStringLiteral("Price book in use")});
        QVERIFY(retrying.opened.isEmpty());
        QVERIFY(!QFileInfo::exists(App().dataFolder + QStringLiteral("Error.Log")));
        QVERIFY(window.close());
    }

    // A value the book refuses keeps the window open until the user chooses to leave without it.
    void refusedValueMayBeLeftBehind() {
        TestEnvironment env;
        InstallDefaultBook(env);
        TfrmPriceView window;
        QVERIFY(ShowWithDefaultBook(window, env));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tvParts"));
        const QModelIndex qty = unorderedQtyCell(*grid);
        QVERIFY(qty.isValid());
        const qint64 part = static_cast<const PartsTableModel*>(grid->model())->idAt(qty.row());
        QVERIFY(window.dbmod().aconParts.exec(QStringLiteral("PRAGMA query_only = 1")));
        grid->setCurrentIndex(qty);
        grid->edit(qty);
        openEditor(*grid)->setText(QStringLiteral("7"));

        env.prompter().script({QStringLiteral("no")});
        QVERIFY(!window.close());
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Value not stored"));
        QTRY_VERIFY(openEditor(*grid) != nullptr);
        QCOMPARE(openEditor(*grid)->text(), QStringLiteral("7"));

        env.prompter().script({QStringLiteral("yes")});
        QVERIFY(window.close());
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Value not stored"));
        QTest::qWait(50);
        QVERIFY(openEditor(*grid) == nullptr);
        Connection reopened;
        QVERIFY(reopened.open(App().prbFolder + App().defaultPrb, QStringLiteral("qzj")));
        QCOMPARE(storedQuantity(reopened, part), 0);
    }

    // A file whose Parts is a view that never ends is no price book: said, left alone, and the
    // caption no longer names it once the picker is cancelled.
    void fileThatIsNoBookIsRefused() {
        TestEnvironment env;
        const QString book = InstallDefaultBook(env);
        {
            Connection hostile;
            QVERIFY(hostile.open(book, QStringLiteral("qzj")));
            QVERIFY(hostile.exec(QStringLiteral("DROP TABLE Parts; CREATE VIEW Parts AS WITH RECURSIVE r(n) AS "
                                                "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS ID, 'x' AS "
                                                "Desc, 1 AS Price FROM r ORDER BY n DESC")));
        }
        const QByteArray before = [&] {
            QFile file(book);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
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
        QVERIFY(env.prompter().captions().contains(QStringLiteral("Not a price book")));
        QVERIFY(env.prompter()
                    .texts()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral(
                        "The file Defprices.prb is not a price book: its Parts is a view, not a table.")));
        QCOMPARE(window.windowTitle(), QStringLiteral("Halvorn Fire Prices   No Book Selected"));
        QFile file(book);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

QTEST_MAIN(TestBookAccess)
#include "tst_BookAccess.moc"
