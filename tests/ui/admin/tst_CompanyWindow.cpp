#include "TestBooks.h"
#include "TestEnvironment.h"

#include "admin/Companies.h"
#include "admin/CompanyTableModel.h"
#include "admin/TfrmCompany.h"
#include "admin/TfrmSaveAs.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "engine/SchemaFiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

struct CompanyDb {
    TestEnvironment env;
    TDBmod db;
    CompanyDb() {
        const QString path = env.root() + QStringLiteral("PrbComp.mdb");
        (void)CreateDatabaseFromSchema(path, QStringLiteral("XPrbComp"), DatabasePassword());
        (void)db.aconCompany.open(path, DatabasePassword());
        (void)db.aconCompany.exec(QStringLiteral("INSERT INTO Company (Company, Warehouse, UsePRP, UseXLS) VALUES "
                                                 "('Alpha Fire', 'W1', 1, 0), ('Beta Sprinkler', 'W2', 1, 0)"));
        (void)db.adsCompany.open(CompanyListSql);
    }
};

} // namespace

class TestCompanyWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modesShowTheirColumnsAndButtons() {
        CompanyDb c;
        TfrmCompany chooser(c.db, TfrmCompany::Mode::Chooser, QStringLiteral("/data/"),
                            QStringLiteral("Beta Sprinkler"));
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Company Selection"));
        QVERIFY(chooser.grid()->isColumnHidden(CompanyTableModel::columnOf(QStringLiteral("Selected"))));
        QVERIFY(!chooser.grid()->isColumnHidden(CompanyTableModel::columnOf(QStringLiteral("PRPfile"))));
        QCOMPARE(chooser.grid()->currentIndex().row(), 1);
        chooser.selectCompany();
        QCOMPARE(CurrentCompanyRecord().company, QStringLiteral("Beta Sprinkler"));
        QCOMPARE(CurrentCompanyRecord().xlsDir, QStringLiteral("/data/"));

        TfrmCompany generation(c.db, TfrmCompany::Mode::Generation, QStringLiteral("/data/"));
        QCOMPARE(generation.windowTitle(), QStringLiteral("Generate PRB files"));
        QVERIFY(!generation.grid()->isColumnHidden(CompanyTableModel::columnOf(QStringLiteral("Selected"))));
        QVERIFY(generation.grid()->isColumnHidden(CompanyTableModel::columnOf(QStringLiteral("BurdenRate"))));
        QVERIFY(generation.findChild<QPushButton*>(QStringLiteral("btnSelect"))->isHidden());
        // Until the main window hands over its generation run, the button cannot start anything.
        QVERIFY(!generation.findChild<QPushButton*>(QStringLiteral("btnCreate"))->isEnabled());

        TfrmCompany sheet(c.db, TfrmCompany::Mode::ChooserSpreadsheet, QStringLiteral("/data/"));
        QVERIFY(sheet.grid()->isColumnHidden(CompanyTableModel::columnOf(QStringLiteral("UsePRP"))));
        QVERIFY(!sheet.findChild<QWidget*>(QStringLiteral("lblHint"))->isHidden());
    }

    void checkBoxEditFollowsTheRule() {
        CompanyDb c;
        TfrmCompany window(c.db, TfrmCompany::Mode::Generation, QStringLiteral("/data/"));
        CompanyTableModel* model = window.model();
        QSignalSpy written(model, &CompanyTableModel::rowWritten);
        const QModelIndex useXls = model->index(0, CompanyTableModel::columnOf(QStringLiteral("UseXLS")));
        QVERIFY(model->setData(useXls, Qt::Checked, Qt::CheckStateRole));
        QCoreApplication::processEvents();
        QCOMPARE(written.count(), 1);
        QCOMPARE(model->index(0, CompanyTableModel::columnOf(QStringLiteral("UsePRP"))).data(Qt::CheckStateRole),
                 QVariant(Qt::Unchecked));
        QCOMPARE(window.grid()->currentIndex().row(), 0);
    }

    // Enter in the group box selects the group and nothing else (no company is added); Enter on
    // a row of the chooser chooses it.
    void enterSelectsTheGroupOrTheCompany() {
        CompanyDb c;
        (void)c.db.aconCompany.exec(
            QStringLiteral("UPDATE Company SET SelGroup = 'B' WHERE Company = 'Beta Sprinkler'"));
        TfrmCompany window(c.db, TfrmCompany::Mode::Generation, QStringLiteral("/data/"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* group = window.findChild<QLineEdit*>(QStringLiteral("edtSelGroup"));
        group->setFocus();
        QTest::keyClicks(group, QStringLiteral("b"));
        c.env.prompter().script({QStringLiteral("ok")});
        QTest::keyClick(group, Qt::Key_Return);
        QCOMPARE(c.env.prompter().last().text, QStringLiteral("1 selected"));
        QCOMPARE(window.model()->rowCount(), 2);
        window.grid()->setFocus();
        QTest::keyClick(window.grid(), Qt::Key_Return);
        QCOMPARE(window.model()->rowCount(), 2);
        QVERIFY(window.isVisible());

        TfrmCompany chooser(c.db, TfrmCompany::Mode::Chooser, QStringLiteral("/data/"),
                            QStringLiteral("Beta Sprinkler"));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        chooser.grid()->setFocus();
        QTest::keyClick(chooser.grid(), Qt::Key_Return);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentCompanyRecord().company, QStringLiteral("Beta Sprinkler"));
    }

    // The list is read again after an edit: the grid keeps its cell and does not scroll away.
    void editKeepsTheGridWhereItWas() {
        CompanyDb c;
        TfrmCompany window(c.db, TfrmCompany::Mode::Generation, QStringLiteral("/data/"));
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView* grid = window.grid();
        const QModelIndex labor = window.model()->index(1, CompanyTableModel::columnOf(QStringLiteral("LaborFactor")));
        grid->setCurrentIndex(labor);
        grid->scrollTo(labor);
        const int scrolled = grid->horizontalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QSignalSpy written(window.model(), &CompanyTableModel::rowWritten);
        QVERIFY(window.model()->setData(labor, QStringLiteral("1.3"), Qt::EditRole));
        QVERIFY(written.wait());
        QCoreApplication::processEvents();
        QCOMPARE(grid->currentIndex().column(), labor.column());
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("1.3"));
        QCOMPARE(grid->horizontalScrollBar()->value(), scrolled);
    }

    void saveAsButtonOnlyForAnotherFile() {
        TestEnvironment env;
        const QString book = InstallProgramWithBook(env);
        TfrmSaveAs window(book);
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("edtNewName"));
        auto* save = window.findChild<QPushButton*>(QStringLiteral("btnSave"));
        QVERIFY(!save->isEnabled());
        name->setText(QStringLiteral("DEFPRICES.PRB"));
        QVERIFY(!save->isEnabled());
        name->setText(QStringLiteral("Copy"));
        QVERIFY(save->isEnabled());
        bool closed = false;
        window.setBeforeCopy([&closed] { closed = true; });
        // An existing file is asked about while the book is still open; No leaves both alone.
        QFile existing(App().prbFolder + QStringLiteral("Copy.prb"));
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("older") == 5);
        existing.close();
        env.prompter().script({QStringLiteral("no")});
        window.save();
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Over Write"));
        QVERIFY(!closed);
        QCOMPARE(QFileInfo(existing).size(), qint64(5));
        env.prompter().script({QStringLiteral("yes")});
        window.save();
        QVERIFY(closed);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.fileName(), QStringLiteral("Copy.prb"));
        QVERIFY(QFile::exists(App().prbFolder + QStringLiteral("Copy.prb")));
    }
};

QTEST_MAIN(TestCompanyWindow)
#include "tst_CompanyWindow.moc"
