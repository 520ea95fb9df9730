/*
 * Connects the Admin menu's Import to a modal import window and, when the import is accepted,
 * resets the main view and has the book opened again. The import window is given a company chooser
 * that opens the company window and returns the chosen company record. After an accepted import,
 * two display options are switched on. The book is then reopened either by turning off
 * view-as-customer or through postDefineDB.
 */
#include "ImportMenuCommand.h"

#include "TfrmCompany.h"
#include "TfrmPRBImport.h"
#include "admin/Companies.h"
#include "admin/GenerationRun.h"
#include "app/AppState.h"
#include "book/TDBmod.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QAction>

ImportMenuCommand::ImportMenuCommand(TfrmPriceView& window)
    : QObject(&window)
    , m_window(window) {
    connect(window.menus().action(QStringLiteral("mnuAdminImport")), &QAction::triggered, this,
            [this] { openImport(); });
}

void ImportMenuCommand::openImport() {
    m_window.commitGridEdit();
    // The import window lives in its own scope, so it is destroyed before the view is reset and
    // the book reopened.
    int result = QDialog::Rejected;
    {
        TfrmPRBImport window(&m_window);
        // The company window chooses the row itself, starting on the open book's company: two
        // companies may carry the same name.
        window.setCompanyChooser([this, &window]() -> std::optional<ImportCompany> {
            TDBmod& db = m_window.dbmod();
            const QString bookCompany = db.adsSystem.isOpen() && db.adsSystem.hasField(QStringLiteral("Company"))
                                            ? db.adsSystem.text(QStringLiteral("Company"))
                                            : QString();
            TfrmCompany chooser(db, TfrmCompany::Mode::Chooser, App().dataFolder, bookCompany, &window);
            CentreOverForm(&chooser, &window);
            // Cancelling the company window gives no company, and the import window is told that
            // nothing was chosen.
            if (chooser.exec() != QDialog::Accepted)
                return std::nullopt;
            // The choice is read back as the current company record, not from the chooser itself.
            return ImportCompanyOf(CurrentCompanyRecord());
        });
        CentreOverForm(&window, &m_window);
        result = window.exec();
    }
    if (result != QDialog::Accepted)
        return;
    m_window.resetView();
    // The new book shows everything an administrator checks after an import.
    for (const char* name : {"mnuOptionsShowPipeMaxLength", "mnuOptionsShowMultiplier"}) {
        // A missing action is skipped. An option that is already checked is left alone, because
        // triggering it would clear it.
        QAction* option = m_window.menus().action(QString::fromUtf8(name));
        if (option && !option->isChecked())
            option->trigger();
    }
    // Only one of the two reopen paths runs, so the book is not defined twice.
    QAction* viewAsCustomer = m_window.menus().action(QStringLiteral("mnuAdminViewAsCustomer"));
    if (viewAsCustomer && viewAsCustomer->isChecked())
        viewAsCustomer->trigger(); // opens the book again through DefineDB
    else
        m_window.postDefineDB();
}
