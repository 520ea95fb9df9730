/*
 * Connects the Purchase Order menu's actions to handlers that work on the open book's parts table
 * and the PO folder. It also acts as the host that the shared PO code calls back for the
 * other-information window, the status bar and event processing. The handlers that read or change
 * parts return early unless the parts table is open. Those that change quantities also commit the
 * grid's pending edit, then refresh the parts and post the PO totals. A created PO file can be
 * handed on to the e-mail commands, which the constructor creates together with the hidden job
 * panel.
 */
#include "PurchaseOrderCommands.h"

#include "EmailCommands.h"
#include "TfrmPRBNonStock.h"
#include "TfrmPrintPO.h"
#include "app/AppState.h"
#include "app/MainSettings.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

PurchaseOrderCommands::PurchaseOrderCommands(TfrmPriceView& window)
    : QObject(&window)
    , m_window(window) {
    setObjectName(QStringLiteral("PurchaseOrderCommands"));
    // Looks up the menu action with the given object name and connects its triggered signal to a
    // member handler, so each line below pairs one menu item with one handler.
    const auto wire = [this](const char* name, void (PurchaseOrderCommands::*command)()) {
        connect(m_window.menus().action(QString::fromUtf8(name)), &QAction::triggered, this, command);
    };
    wire("mnuPurchaseOrderPrint", &PurchaseOrderCommands::printItems);
    wire("mnuPurchaseOrderCreate", &PurchaseOrderCommands::createPoFile);
    wire("mnuPurchaseOrderReviewexistingPOPDF", &PurchaseOrderCommands::reviewPdf);
    wire("mnuPurchaseOrderReviewexistingPOQPOTXT", &PurchaseOrderCommands::reviewPoFile);
    wire("mnuPurchaseOrderClear", &PurchaseOrderCommands::clearQuantities);
    wire("mnuPurchaseOrderAddQty", &PurchaseOrderCommands::addQuantities);
    wire("mnuPurchaseOrderFolder", &PurchaseOrderCommands::chooseFolder);
    m_email = new EmailCommands(window);
    // Built after the menus are wired, since the panel's button fires the existing
    // show-PO-quantity action.
    createJobPanel();
}

// The job panel below the grid, hidden until the job features use it; its button is the
// second way to "Show only items with a PO Qty".
void PurchaseOrderCommands::createJobPanel() {
    QWidget* central = m_window.centralWidget();
    auto* panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("pnlJob"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    m_showQty = new QPushButton(QStringLiteral("Show All"), panel);
    m_showQty->setObjectName(QStringLiteral("btnShowQty"));
    layout->addWidget(m_showQty);
    layout->addStretch();
    panel->hide();
    // The panel goes into the central widget's layout only when it has one; otherwise it stays a
    // hidden child without a place in any layout.
    if (central->layout() != nullptr)
        central->layout()->addWidget(panel);
    QAction* onlyOrdered = m_window.menus().action(QStringLiteral("mnuPurchaseOrderShowPOQty"));
    // The button fires the menu action itself, so both routes share that action's handler and
    // checked state.
    connect(m_showQty, &QPushButton::clicked, onlyOrdered, &QAction::trigger);
}

// An open parts table is taken to mean an open book.
bool PurchaseOrderCommands::bookOpen() const {
    return m_window.dbmod().aconParts.isOpen();
}

// Called back while a PO file is being created. Opens the other-information window in
// new-order-file mode over the main window and returns its contents after it closes, whichever way
// it was closed.
OtherInformation PurchaseOrderCommands::askOtherInformation() {
    TfrmPRBNonStock window(App().poFolder, TfrmPRBNonStock::Mode::NewOrderFile, &m_window);
    CentreOverForm(&window, &m_window);
    window.exec();
    return window.information();
}

void PurchaseOrderCommands::startStatus() {
    m_window.startStatus();
}

void PurchaseOrderCommands::showStatus(const QString& text) {
    m_window.showStatus(text);
}

void PurchaseOrderCommands::endStatus() {
    m_window.endStatus();
}

// Lets pending events run during long PO work so the window keeps repainting.
void PurchaseOrderCommands::keepResponsive() {
    QApplication::processEvents();
}

void PurchaseOrderCommands::createPoFile() {
    if (!bookOpen())
        return;
    // A quantity the book refused is back in its cell: no PO is made without it.
    if (!m_window.commitGridEdit())
        return;
    // The header is built from the open book, the application state and the time at the moment of
    // creation.
    const PoHeader header = PoHeaderOf(m_window.opener().book(), App(), QDateTime::currentDateTime());
    const bool review = m_window.menus().action(OptionKey::ReviewPO)->isChecked();
    // Only a result that exists and has sendByEmail set goes on to the e-mail commands, which
    // receive the new file's path.
    const auto created = CreatePoFile(m_window.dbmod().aconParts, header, App().poFolder, review, *this);
    if (created && created->sendByEmail)
        m_email->sendFile(created->path);
}

void PurchaseOrderCommands::printItems() {
    if (bookOpen())
        ShowPrintPoWindow(m_window);
}

void PurchaseOrderCommands::addQuantities() {
    if (!bookOpen())
        return;
    if (!m_window.commitGridEdit())
        return;
    AddQuantitiesCommand(m_window.dbmod().aconParts, App().poFolder);
    // Pending events are flushed before the parts are refreshed and the totals posted again.
    QApplication::processEvents();
    m_window.opener().RefreshParts();
    m_window.postPoTotals();
}

void PurchaseOrderCommands::clearQuantities() {
    if (!bookOpen())
        return;
    // Unlike adding, clearing goes ahead even when the grid edit is not committed; the busy state
    // covers both the clear and the refresh.
    m_window.setBusy(true);
    m_window.commitGridEdit();
    ClearQuantities(m_window.dbmod().aconParts, App().poFolder);
    QAction* onlyOrdered = m_window.menus().action(QStringLiteral("mnuPurchaseOrderShowPOQty"));
    // With the quantities cleared, the show-only-ordered filter is switched off and the job
    // button's caption is reset. setChecked emits toggled but not triggered, so the action's
    // triggered handler does not run here.
    if (onlyOrdered->isChecked()) {
        onlyOrdered->setChecked(false);
        m_showQty->setText(QStringLiteral("Show All"));
    }
    m_window.opener().RefreshParts();
    m_window.setBusy(false);
    m_window.postPoTotals();
}

void PurchaseOrderCommands::chooseFolder() {
    ChoosePoFolder(App());
}

void PurchaseOrderCommands::reviewPdf() {
    // The PDF review looks in the folder stored under the PrintPO section's FolderDir key, not in
    // the PO folder used for QPO files.
    ReviewExistingPoPdf(Settings().text(Section::PrintPO, QStringLiteral("FolderDir")));
}

void PurchaseOrderCommands::reviewPoFile() {
    ReviewExistingPoFile(App().poFolder);
}
