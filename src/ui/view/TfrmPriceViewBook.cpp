// The main window's side of opening a price book: the requests, the picker, and what the
// opening logic shows in the window.
#include "TfrmPriceView.h"

#include "ItemSelectionBox.h"
#include "admin/AdminMenuCommands.h"
#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/ProgramLog.h"
#include "app/SettingsStore.h"
#include "book/FormatVersion.h"
#include "book/PriceBookPicker.h"
#include "book/TDBmod.h"
#include "book/TfrmPRBsel.h"
#include "export/OldPricesMenu.h"
#include "shared/BackgroundWork.h"
#include "shared/Prompter.h"
#include "shared/WindowPlacement.h"
#include "view/PartsTableModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>

namespace {

// A function-local static, so the hook exists before any window does and is shared by every
// window; it stays empty until SetSplashCloser stores a closer, and closeSplash empties it again.
std::function<void()>& splashCloser() {
    static std::function<void()> closer;
    return closer;
}

// Administrator commands that follow the open book, in the order the menus hold them.
const QStringList adminBookCommands{
    QStringLiteral("mnuAdminViewAsCustomer"),      QStringLiteral("mnuAdminIncludeNoZorvan"),
    QStringLiteral("mnuAdminOnlyNoZorvan"),        QStringLiteral("mnuAdminCheckPrint"),
    QStringLiteral("mnuAdminUnCheckPrint"),        QStringLiteral("mnuAdminPrintCheckForLocation"),
    QStringLiteral("mnuAdminSavePrintSettings"),   QStringLiteral("mnuAdminRestorePrintSettings"),
    QStringLiteral("mnuAdminAddPrintFromXLS"),     QStringLiteral("mnuAdminChangeCompanyName"),
    QStringLiteral("mnuAdminChangeEffectiveDate"), QStringLiteral("mnuAdminSaveAsNew"),
};

} // namespace

// Replaces any closer stored earlier; the one stored is run at most once, by the first closeSplash
// that finds it.
void SetSplashCloser(std::function<void()> closer) {
    splashCloser() = std::move(closer);
}

// While background work runs, the request reschedules itself every 100 ms on this window's event
// loop. bookDefined is emitted only after the opener's DefineDB has returned, so a listener never
// sees it before the book was tried.
void TfrmPriceView::DefineDB() {
    // A repair or conversion in progress draws its window; the book is opened after it.
    if (BackgroundWorkRunning()) {
        QTimer::singleShot(100, this, &TfrmPriceView::DefineDB);
        return;
    }
    m_opener->DefineDB();
    Q_EMIT bookDefined();
}

void TfrmPriceView::OpenSynonyms() {
    m_opener->OpenSynonyms();
}

// Runs from the event loop through postSelectPriceBook. Like DefineDB, it waits in 100 ms steps
// for background work. The order is: post the typed value, close the splash, then show the picker,
// so the splash never covers the picker.
void TfrmPriceView::SelectPriceBook() {
    if (BackgroundWorkRunning()) {
        QTimer::singleShot(100, this, &TfrmPriceView::SelectPriceBook);
        return;
    }
    // Another book closes this one: a value the book refused stays in its cell instead.
    if (!commitGridEdit())
        return;
    closeSplash();
    TfrmPRBsel picker(this);
    // With no books in the folder the message is shown, but the picker still opens afterwards. A
    // non-administrator loses the Options menu until a book is chosen.
    if (picker.list().files.isEmpty()) {
        const NoPriceBooksMessage message = NoPriceBooks(App().admin, picker.list().folder);
        if (!App().admin)
            m_menus.menu(QStringLiteral("mnuOptions"))->menuAction()->setVisible(false);
        ShowMessageBox(message.text, message.caption, MessageStyle::IconInformation);
    }
    CentreOverForm(&picker, this);
    // On cancel the current book stays as it was. applyBookState sets the menus again from whether
    // the parts connection is still open, which empties the grid when no book was open.
    if (picker.exec() != QDialog::Accepted) {
        applyBookState(m_dbmod->aconParts.isOpen());
        return;
    }
    // After a choice the Options menu comes back, and the search text, filters and select modes
    // are reset. The parts connection and model are emptied. DefineDB is posted last, so the new
    // book opens from the event loop once this method has returned.
    m_menus.menu(QStringLiteral("mnuOptions"))->menuAction()->setVisible(true);
    setBusy(true);
    m_opener->setCheckLeftoverQuantities(true);
    m_search->clear();
    const bool includeZero = m_menus.action(QStringLiteral("mnuOptionsIncludeZero"))->isChecked();
    // Zero-priced items are left out by restarting the description filter as the price condition;
    // an empty condition means no description filter at all.
    m_filters.description = includeZero ? SqlCondition{} : SqlCondition{QStringLiteral("price>0.005"), {}};
    resetView();
    m_filters.onlyWithQty = false;
    m_dbmod->aconParts.close();
    m_partsModel->reset();
    m_poTotal->hide();
    setBusy(false);
    postDefineDB();
}

// Only the folder of the chosen file is kept. The path is rebuilt as that folder plus "/Matl.mdb",
// so any file picked in the right folder works. Synonyms are posted only when Matl.mdb exists
// there.
void TfrmPriceView::chooseMatlLocation() {
    const QString chosen = prompter().chooseFile(QStringLiteral("Set location of Sprindle Matl.mdb"),
                                                 QFileInfo(App().matlPath).absolutePath(),
                                                 QStringLiteral("Sprindle matl file (Matl.mdb)"), false);
    if (chosen.isEmpty())
        return;
    App().matlPath = QFileInfo(chosen).absolutePath() + QStringLiteral("/Matl.mdb");
    if (QFileInfo::exists(App().matlPath))
        postSynonyms();
    else
        ShowMessageBox(QStringLiteral("Matl.mdb file not set"), QStringLiteral("INVALID"), MessageStyle::IconWarning);
}

void TfrmPriceView::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TfrmPriceView::setEmptyGridText(const QString& text) {
    m_emptyText = text;
    updateEmptyGridText();
}

void TfrmPriceView::keepOnMonitor() {
    KeepOnMonitor(this);
}

// Calls are counted so that nested busy sections set the wait cursor once. Example: true, true,
// false keeps the cursor, and the second false restores it. A false at depth 0 is ignored, so an
// extra call cannot unbalance Qt's override cursor stack.
void TfrmPriceView::setBusy(bool busy) {
    if (busy) {
        if (m_busyDepth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0 && --m_busyDepth == 0) {
        QApplication::restoreOverrideCursor();
    }
}

// The closer is moved out and the hook cleared before it runs, so the splash is closed once even
// if the closer calls closeSplash again.
void TfrmPriceView::closeSplash() {
    if (splashCloser()) {
        auto closer = std::move(splashCloser());
        splashCloser() = nullptr;
        closer();
    }
}

// With a zero delay the exit is queued on the application, so the caller returns first and the
// event loop then ends with code 1.
void TfrmPriceView::endProgram() {
    // The program cannot go on without its files: it ends without writing the settings.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
}

// Queued by name through the meta-object system, so SelectPriceBook must stay a slot. It runs
// after the current event has finished.
void TfrmPriceView::postSelectPriceBook() {
    QMetaObject::invokeMethod(this, "SelectPriceBook", Qt::QueuedConnection);
}

// Does nothing when the window has no AdminMenuCommands child.
void TfrmPriceView::postCompanyUpdate() {
    if (auto* commands = findChild<AdminMenuCommands*>())
        commands->postCompanyUpgrade();
}

void TfrmPriceView::setItemSelectionGroups(const QStringList& entries) {
    m_itemSelection->setGroups(entries);
}

// The Purchase Order and Old Prices menus follow enabled alone. Each administrator command also
// needs adminCommands and PriceViewMenus::isBuilt(name).
void TfrmPriceView::setBookCommandsEnabled(bool enabled, bool adminCommands) {
    m_menus.menu(QStringLiteral("mnuPurchaseOrder"))->menuAction()->setEnabled(enabled);
    m_menus.menu(QStringLiteral("mnuOldPrices"))->menuAction()->setEnabled(enabled);
    for (const QString& name : adminBookCommands)
        m_menus.action(name)->setEnabled(enabled && adminCommands && PriceViewMenus::isBuilt(name));
}

// With no book the grid model empties, the PO total, company, date and notice are cleared or
// hidden, and the empty-grid text goes back to the picker prompt.
void TfrmPriceView::applyBookState(bool bookOpen) {
    m_menus.applyBookState(bookOpen, App().admin);
    if (!bookOpen) {
        m_emptyText = QStringLiteral("Please select a PRB file");
        m_partsModel->reset();
        m_poTotal->hide();
        m_companyLabel->clear();
        m_dateLabel->clear();
        m_noticeLabel->hide();
    }
    updateEmptyGridText();
}

// Legacy layouts hide the newer column options, force the Zorvan column on and the others off, and
// hide and uncheck the Imported box. The pipe length and multiplier options also need
// administrator rights. Nothing here shows the Imported box again; the Show Imported administrator
// option does that.
void TfrmPriceView::applyFormatVersionOptions(const BookState& state) {
    const FormatVersion::Features features = FormatVersion::featuresOf(state.formatVersion);
    const bool admin = App().admin;
    for (const QString& name : {OptionKey::ShowZorvan, OptionKey::ShowPentrac, OptionKey::ShowListNo,
                                OptionKey::ShowSprindleAbbr, QStringLiteral("mnuAdminShowImportedDesc")})
        m_menus.action(name)->setVisible(!features.legacyLayout());
    m_menus.action(OptionKey::ShowPipeMaxLength)->setVisible(!features.legacyLayout() && admin);
    m_menus.action(OptionKey::ShowMultiplier)->setVisible(!features.legacyLayout() && admin);
    if (features.legacyLayout()) {
        m_menus.action(OptionKey::ShowZorvan)->setChecked(true);
        for (const QString& name : {OptionKey::ShowPentrac, OptionKey::ShowListNo, OptionKey::ShowSprindleAbbr})
            m_menus.action(name)->setChecked(false);
        m_menus.action(QStringLiteral("mnuAdminShowImportedDesc"))->setChecked(false);
        m_imported->setChecked(false);
        m_imported->hide();
    }
    // The oldest books of the Pentrac system have no categories of their own to choose from.
    const bool categories = !(features.legacyLayout() && state.pentrac);
    m_categories->setVisible(categories);
    m_categoriesLabel->setVisible(categories);
    m_menus.action(OptionKey::PricesTo3Decimals)->setVisible(features.pricesTo3Decimals);
    m_menus.menu(QStringLiteral("mnuPurchaseOrder"))->menuAction()->setVisible(features.purchaseOrders);
    m_menus.action(OptionKey::ShowGroup)->setVisible(state.hasPNGroupName);
    m_menus.action(QStringLiteral("mnuAdminShowGroup"))->setVisible(state.hasPNGroupName && admin);
    m_menus.action(OptionKey::ShowSpanish)->setVisible(state.hasDescSpanish);
    const QString system = state.pentrac ? QStringLiteral("Pentrac") : QStringLiteral("Zorvan");
    m_menus.action(QStringLiteral("mnuAdminShowImportedDesc"))
        ->setText(QStringLiteral("Show Imported ") + system + QStringLiteral(" Description"));
    m_partsModel->setImportedDescCaption(QStringLiteral("Imported ") + system + QStringLiteral(" Description"));
}

// The order matters. The option menus are set from the format version first, then the model is
// reset with that version's part number field, then the columns are applied, which read those menu
// checks and the fields of the new model.
void TfrmPriceView::bookRefreshed(const BookState& state) {
    m_companyLabel->setText(state.companyCaption);
    m_dateLabel->setText(state.dateLabel);
    m_noticeLabel->setVisible(state.showNotice);
    applyFormatVersionOptions(state);
    const FormatVersion::Features features = FormatVersion::featuresOf(state.formatVersion);
    m_partsModel->reset(features.partNumberField());
    applyColumnVisibility(state);
    // The PO e-mail goes to the branch the book names unless the user set the recipients.
    for (const auto& [key, address] : {std::pair{QStringLiteral("EmailSendTo"), state.email},
                                       std::pair{QStringLiteral("EmailSendToCC"), state.emailCC}}) {
        // Only empty recipients are filled from the book. A recipient the user set is kept, while
        // an empty EmailSendTo takes state.email.
        if (m_settings.email.value(key).isEmpty())
            m_settings.email.insert(key, address);
    }
    // When the marker exists, EmailSendTo is replaced whatever the user or the book set.
    if (MarkerExists(Marker::OrvinShow))
        m_settings.email.insert(QStringLiteral("EmailSendTo"),
                                Settings().text(QStringLiteral("Settings"), QStringLiteral("DeveloperEmail")));
    m_emptyText = emptyGridText();
    updateEmptyGridText();
    // The query keeps its current part: the grid shows that row.
    DataSet& parts = m_dbmod->adsParts;
    if (parts.isOpen() && !parts.eof() && parts.recNo() >= 0)
        selectRow(m_partsModel->rowOfId(parts.integer(QStringLiteral("ID"))));
}

void TfrmPriceView::showFirstRows() {
    // Painted now: the opening goes on with the company and groups databases meanwhile.
    closeSplash();
    // Pending layout requests are handled first so the synchronous repaint draws the final
    // geometry. An update() would wait for the event loop, which the opening keeps busy.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    repaint();
}

// A column shows only when VisibleColumns allows it and the current model has its field. Example:
// Spanish checked on a book without a Spanish field stays hidden.
void TfrmPriceView::applyColumnVisibility(const BookState& state) {
    const FormatVersion::Features features = FormatVersion::featuresOf(state.formatVersion);
    const auto checked = [this](const QString& name) { return m_menus.action(name)->isChecked(); };
    ColumnOptions options;
    options.admin = App().admin;
    options.viewAsCustomer = App().viewAsCustomer;
    options.legacyLayout = features.legacyLayout();
    options.showZorvan = checked(OptionKey::ShowZorvan);
    options.showPentrac = checked(OptionKey::ShowPentrac);
    options.showAbbr = checked(OptionKey::ShowSprindleAbbr);
    options.showListNo = checked(OptionKey::ShowListNo);
    options.showCategory = checked(OptionKey::ShowCategory);
    options.showGroup = checked(OptionKey::ShowGroup);
    options.showPipeMaxLength = checked(OptionKey::ShowPipeMaxLength);
    options.showMultiplier = checked(OptionKey::ShowMultiplier);
    options.showSpanish = checked(OptionKey::ShowSpanish);
    options.showImported = checked(QStringLiteral("mnuAdminShowImportedDesc"));
    // Quantities belong to the purchase order commands, which older books do not have.
    options.showQty = checked(QStringLiteral("mnuPurchaseOrderShow")) && features.purchaseOrders;
    options.bookHasGroups = state.hasPNGroupName;
    options.bookHasSpanish = state.hasDescSpanish;
    // Called on every column refresh, so the Old Prices menu applies its comparison to the book
    // each time and reports whether its column shows.
    options.showOldPrice = m_oldPrices->apply(state);
    const ColumnVisibility visible = VisibleColumns(options);
    for (int column = 0; column < PartsColumnCount; ++column)
        m_grid->setColumnHidden(column, !visible[size_t(column)] || !m_partsModel->hasField(PartsColumn(column)));
    fitColumns();
    m_filters.onlyWithQty = false;
    m_partsModel->setViewAsCustomer(App().viewAsCustomer);
    m_partsModel->setAdmin(App().admin);
    // Spanish descriptions are read only when the option is checked and the book has them.
    m_dbmod->setSpanishDescriptions(options.showSpanish && options.bookHasSpanish);
}

// Turns the company label into the status line; endStatus must follow to restore its colour,
// centring and the company caption.
void TfrmPriceView::startStatus() {
    m_companyLabel->clear();
    m_companyLabel->setStyleSheet(QStringLiteral("background-color: yellow;"));
    m_companyLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TfrmPriceView::showStatus(const QString& text) {
    m_companyLabel->setText(text);
    // Painted at once, because the long operation keeps the event loop from painting.
    m_companyLabel->repaint();
}

void TfrmPriceView::endStatus() {
    m_companyLabel->setStyleSheet(QStringLiteral("background-color: #A6CAF0;"));
    m_companyLabel->setAlignment(Qt::AlignCenter);
    m_companyLabel->setText(m_opener->book().companyCaption);
}

// Returns a copy of m_filters whose customer view and the three menu-driven flags are read fresh,
// so those menus win over whatever m_filters holds for them.
PartsFilters TfrmPriceView::currentFilters() const {
    PartsFilters filters = m_filters;
    filters.viewAsCustomer = App().viewAsCustomer;
    filters.includeNoZorvan = m_menus.action(QStringLiteral("mnuAdminIncludeNoZorvan"))->isChecked();
    filters.onlyNoZorvan = m_menus.action(QStringLiteral("mnuAdminOnlyNoZorvan"))->isChecked();
    filters.onlyWithQty = m_menus.action(QStringLiteral("mnuPurchaseOrderShowPOQty"))->isChecked();
    return filters;
}

void TfrmPriceView::uncheckOnlyItemsWithQty() {
    m_menus.action(QStringLiteral("mnuPurchaseOrderShowPOQty"))->setChecked(false);
}
