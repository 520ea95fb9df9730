/*
 * Wires three menu actions of the price view window to commands that copy the book or work with
 * companies, and runs the company database upgrade on request. Each command first commits any open
 * grid edit, then opens a modal window centred over the main window. When the book's files may
 * have been touched, the main window is asked to open its book again with postDefineDB. closeBook
 * is the shared step that lets go of the book's data sets and connections before a file copy or a
 * generation run, and postCompanyUpgrade defers the upgrade through the event queue.
 */
#include "AdminMenuCommands.h"

#include "GenerationWindowRun.h"
#include "TfrmCompany.h"
#include "TfrmSaveAs.h"
#include "admin/CompanyDatabase.h"
#include "admin/PrintableBook.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>

// The window owns this object as its QObject child, so the stored reference stays valid for the
// whole life of the object.
AdminMenuCommands::AdminMenuCommands(TfrmPriceView& window)
    : QObject(&window)
    , m_window(window) {
    connect(window.menus().action(QStringLiteral("mnuFileSaveAs")), &QAction::triggered, this,
            &AdminMenuCommands::saveAs);
    connect(window.menus().action(QStringLiteral("mnuAdminSaveAsNew")), &QAction::triggered, this,
            &AdminMenuCommands::saveAsNew);
    connect(window.menus().action(QStringLiteral("mnuAdminGenerate")), &QAction::triggered, this,
            &AdminMenuCommands::openGenerationWindow);
}

void AdminMenuCommands::closeBook() {
    // The file is copied whole: nothing may hold it open meanwhile.
    TDBmod& db = m_window.dbmod();
    m_window.closeParts();
    // The parts view is closed first, then the two data sets, and the two connections last.
    db.adsSystem.close();
    db.adsCategories.close();
    db.aconParts.close();
    db.aconCategories.close();
}

void AdminMenuCommands::saveAs() {
    m_window.commitGridEdit();
    AppState& app = App();
    bool closed = false;
    TfrmSaveAs window(app.prbFolder + app.defaultPrb, &m_window);
    // The copy window calls this just before it copies. closed keeps a repeated call from closing
    // the book twice, and it records that the book must be reopened even if the window is then
    // cancelled.
    window.setBeforeCopy([this, &closed] {
        if (!closed)
            closeBook();
        closed = true;
    });
    CentreOverForm(&window, &m_window);
    if (window.exec() == QDialog::Accepted) {
        // Only an accepted copy changes the remembered folder and default book name.
        app.prbFolder = window.targetFolder();
        app.defaultPrb = window.fileName();
    }
    // The copy (or the book as it was) is opened again.
    if (closed || window.result() == QDialog::Accepted)
        m_window.postDefineDB();
}

void AdminMenuCommands::saveAsNew() {
    m_window.commitGridEdit();
    AppState& app = App();
    TDBmod& db = m_window.dbmod();
    SaveAsNewOptions options;
    // Both marks are read from checkable menu items as they stand when the command runs.
    options.includeNoZorvan = m_window.menus().action(QStringLiteral("mnuAdminIncludeNoZorvan"))->isChecked();
    options.onlyNoZorvan = m_window.menus().action(QStringLiteral("mnuAdminOnlyNoZorvan"))->isChecked();
    // SaveBookAsNew calls this to let the user pick a company. The chooser starts on the company
    // stored in the book's System table, or on an empty name when the query gives no value.
    options.chooseCompany = [this, &db, &app] {
        const QString bookCompany =
            db.aconParts.scalar(QStringLiteral("SELECT Company FROM System")).value_or(QVariant()).toString();
        TfrmCompany chooser(db, TfrmCompany::Mode::Chooser, app.dataFolder, bookCompany, &m_window);
        CentreOverForm(&chooser, &m_window);
        chooser.exec();
    };
    options.progress = [this](const QString& text) { m_window.showStatus(text); };
    // The busy state and the status line cover the whole save, and both are undone before the
    // result is checked, so an empty result still restores them.
    m_window.setBusy(true);
    m_window.startStatus();
    const QString made = SaveBookAsNew(db, app, options);
    m_window.endStatus();
    m_window.setBusy(false);
    // An empty path means no new book was made; the current book is then left as it is and is not
    // reopened.
    if (made.isEmpty())
        return;
    m_window.postDefineDB();
    // Once the new book is open, "Save Print settings" records its marks in the company's print
    // settings file.
    QAction* savePrintSettings = m_window.menus().action(QStringLiteral("mnuAdminSavePrintSettings"));
    // Queued, so it runs from the event loop after this command returns. The action is triggered
    // only if the parts data set is open and the action is enabled at that moment.
    QMetaObject::invokeMethod(
        &m_window,
        [this, savePrintSettings] {
            if (m_window.dbmod().adsParts.isOpen() && savePrintSettings->isEnabled())
                savePrintSettings->trigger();
        },
        Qt::QueuedConnection);
}

void AdminMenuCommands::openGenerationWindow() {
    m_window.commitGridEdit();
    TfrmCompany window(m_window.dbmod(), TfrmCompany::Mode::Generation, App().dataFolder, QString(), &m_window);
    // The run gets closeBook so that it can release the main window's book before it writes books.
    window.setGeneration([this, &window] { RunGenerationFromWindow(m_window, window, [this] { closeBook(); }); });
    CentreOverForm(&window, &m_window);
    window.exec();
}

void AdminMenuCommands::postCompanyUpgrade() {
    // Queued on this object, so the upgrade starts from the event loop after the caller has
    // returned.
    QMetaObject::invokeMethod(
        this, [this] { companyUpgrade(); }, Qt::QueuedConnection);
}

void AdminMenuCommands::companyUpgrade() {
    const AppState& app = App();
    const CompanyUpgradeResult result =
        UpgradeCompanyDatabase(m_window.dbmod(), {app.programFolder, app.dataFolder},
                               CompanyUpgradeDefaultsFromSettings(), DatabasePassword());
    // Only an incomplete upgrade closes the main window; every other result leaves it open.
    if (result == CompanyUpgradeResult::Incomplete)
        m_window.close();
}
