/*
 * Hooks four maintenance actions of the main window's menus to commands that edit the open book or
 * the lists shared with it. Each command first commits any open grid edit. The category and group
 * commands run a modal window and then refresh the view's filter lists or its purchase order
 * totals. The company name and effective date commands write the book's System record and then
 * refresh the parts.
 */
#include "MaintenanceMenuCommands.h"

#include "TfrmCat.h"
#include "TfrmCompany.h"
#include "TfrmGroups.h"
#include "admin/BookHeader.h"
#include "admin/Companies.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/PriceBookOpener.h"
#include "book/TDBmod.h"
#include "print/CompanyPrintMarks.h"
#include "shared/Prompter.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QFileInfo>

MaintenanceMenuCommands::MaintenanceMenuCommands(TfrmPriceView& window)
    : QObject(&window)
    , m_window(window) {
    // Each hook looks up the action by object name and connects its triggered signal to a member
    // function pointer.
    const auto hook = [this, &window](const char* name, void (MaintenanceMenuCommands::*command)()) {
        connect(window.menus().action(QString::fromUtf8(name)), &QAction::triggered, this, command);
    };
    hook("mnuAdminAdjustCategoryList", &MaintenanceMenuCommands::adjustCategories);
    hook("mnuPurchaseOrderAdjustGroupList", &MaintenanceMenuCommands::adjustGroups);
    hook("mnuAdminChangeCompanyName", &MaintenanceMenuCommands::changeCompanyName);
    hook("mnuAdminChangeEffectiveDate", &MaintenanceMenuCommands::changeEffectiveDate);
}

void MaintenanceMenuCommands::adjustCategories() {
    m_window.commitGridEdit();
    // Without an open book's list there is nothing to give the other books.
    if (!m_window.dbmod().adsCategories.isOpen())
        return;
    TfrmCat window(m_window.dbmod(), App().prbFolder, &m_window);
    // The status line shows the books of the folder while they are done, once the window is left.
    bool statusShown = false;
    // startStatus runs once, before the first file, and endStatus runs below only if it did.
    window.setProgress([this, &statusShown](const QString& file) {
        if (!statusShown)
            m_window.startStatus();
        statusShown = true;
        m_window.showStatus(QStringLiteral("Categories: ") + file);
    });
    CentreOverForm(&window, &m_window);
    const int result = window.exec();
    if (statusShown)
        m_window.endStatus();
    // The category window returns Accepted only when the list changed, so the filter lists are
    // refilled only then.
    if (result == QDialog::Accepted)
        m_window.fillFilterLists();
}

void MaintenanceMenuCommands::adjustGroups() {
    m_window.commitGridEdit();
    {
        TfrmGroups window(m_window.dbmod(), &m_window);
        CentreOverForm(&window, &m_window);
        window.exec();
    }
    m_window.postPoTotals();
}

void MaintenanceMenuCommands::changeCompanyName() {
    m_window.commitGridEdit();
    AppState& app = App();
    TDBmod& db = m_window.dbmod();
    // With no open System set, or a set without a Company field, the chooser starts on an empty
    // name.
    const QString bookCompany = db.adsSystem.isOpen() && db.adsSystem.hasField(QStringLiteral("Company"))
                                    ? db.adsSystem.text(QStringLiteral("Company"))
                                    : QString();
    TfrmCompany chooser(db, TfrmCompany::Mode::Chooser, app.dataFolder, bookCompany, &m_window);
    CentreOverForm(&chooser, &m_window);
    // The System set is checked again after the chooser; a cancelled choice or a closed set writes
    // nothing.
    if (chooser.exec() != QDialog::Accepted || !db.adsSystem.isOpen())
        return;
    // The chosen company is read back as the current record of the company list.
    const CompanyRecord company = CurrentCompanyRecord();
    // A failed write shows the database error and stops before the print settings file is changed.
    if (auto written = SetBookCompany(db.adsSystem, company.company); !written) {
        prompter().error(DbErrorText(written.error()), QStringLiteral("Error"));
        return;
    }
    // The company's print settings file becomes both the program's current file and the stored
    // setting.
    app.prpFile = company.prpFile;
    Settings().setText(Section::Settings, QStringLiteral("PRPfile"), company.prpFile);
    CompanyPrintSource source;
    source.prpFile = company.prpFile;
    // Only the warning depends on whether the file exists; the new name is kept either way.
    if (!QFileInfo::exists(CompanyPrpPath(source, app.dataFolder)))
        ShowMessageBox(app.dataFolder + company.prpFile +
                           QStringLiteral("\r\nPrint settings file does not exist.\r\n") +
                           QStringLiteral("You will need to Save the print settings before any Restore can be "
                                          "performed."),
                       QStringLiteral("Warning"), MessageStyle::IconWarning);
    // The labels follow the header row as the refresh reads it.
    m_window.opener().RefreshParts();
}

void MaintenanceMenuCommands::changeEffectiveDate() {
    m_window.commitGridEdit();
    TDBmod& db = m_window.dbmod();
    // Nothing is changed without an open, non-empty System set.
    if (!db.adsSystem.isOpen() || db.adsSystem.isEmpty())
        return;
    const QString shown = EffectiveDateText(db.adsSystem);
    QString text = shown;
    // Cancel keeps the date that was shown.
    if (!prompter().inputText(QStringLiteral("Effective Date:"), QStringLiteral("Input Value"), text))
        text = shown;
    // The date is written even when the text is unchanged or was cancelled, after being converted
    // back through EffectiveDateFromText.
    if (auto written = SetEffectiveDate(db.adsSystem, EffectiveDateFromText(text)); !written) {
        prompter().error(DbErrorText(written.error()), QStringLiteral("Error"));
        return;
    }
    m_window.opener().RefreshParts();
}
