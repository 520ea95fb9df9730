// The main window's quantities: the Qty cell's follow-up, the PO totals line, the commands that
// show ordered items, and the item selection panel that adds them.
#include "TfrmPriceView.h"

#include "ItemSelectionBox.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/FormatVersion.h"
#include "book/TDBmod.h"
#include "po/PoTotals.h"
#include "shared/NumberText.h"
#include "view/PartsTableModel.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>

void TfrmPriceView::connectOrderCommands() {
    connect(m_partsModel, &PartsTableModel::quantityConfirmed, this, &TfrmPriceView::quantityConfirmed);
    connect(m_menus.action(QStringLiteral("mnuPurchaseOrderShowPOQty")), &QAction::triggered, this,
            &TfrmPriceView::onlyItemsWithQtyChanged);
    connect(m_menus.action(OptionKey::AddViaSelectMode), &QAction::triggered, this, &TfrmPriceView::applySelectMode);
    // The panel gets both the option and whether the open book has Spanish descriptions.
    connect(m_menus.action(OptionKey::ShowSpanish), &QAction::triggered, this,
            [this](bool checked) { m_itemSelection->setSpanish(checked, m_opener->book().hasDescSpanish); });
}

// With only ordered items shown, a quantity whose leading number is 0 takes the row out of the
// list on refresh. The neighbour's id is taken now so the cursor can land near it. The PO totals
// are reposted for every confirmed quantity.
void TfrmPriceView::quantityConfirmed(int row, const QString& quantity) {
    if (m_menus.action(QStringLiteral("mnuPurchaseOrderShowPOQty"))->isChecked() && LeadingInt(quantity) == 0)
        postRefreshKeepPosition(m_partsModel->neighbourId(row));
    postPoTotals();
}

// singleShot with 0 defers the refresh to the event loop, after the current editor handling has
// finished.
void TfrmPriceView::postRefreshKeepPosition(qint64 neighbourId) {
    // Runs once the grid has closed its editor; the neighbour was taken while the rows were those
    // the user saw.
    QTimer::singleShot(0, this, [this, neighbourId] { refreshKeepPosition(neighbourId); });
}

// A neighbour id of 0 means none, and the cursor is left where the refresh puts it.
void TfrmPriceView::refreshKeepPosition(qint64 neighbourId) {
    m_opener->RefreshParts();
    if (neighbourId != 0)
        selectRow(m_partsModel->rowOfId(neighbourId));
}

// The call is queued, so the totals are computed after the current event; the lookup by name needs
// refreshPoTotals to be callable through the meta-object system.
void TfrmPriceView::postPoTotals() {
    QMetaObject::invokeMethod(this, "refreshPoTotals", Qt::QueuedConnection);
}

void TfrmPriceView::refreshPoTotals() {
    // The line is hidden first, so each early return (closed query, no totals, zero items) leaves
    // it hidden.
    m_poTotal->hide();
    if (!m_dbmod->aconParts.isOpen())
        return;
    // Only stored quantities count: an editor opened meanwhile stays open.
    const SettingsStore& store = Settings();
    // Both markup values are passed on as the stored text of the PrintPO settings.
    PoMarkup markup;
    markup.mode = store.text(Section::PrintPO, QStringLiteral("rdoMarkup"));
    markup.factor = store.text(Section::PrintPO, QStringLiteral("POMarkup"));
    const std::optional<PoTotals> totals = ComputePoTotals(*m_dbmod, markup, m_opener->book().hasPNGroupName);
    if (!totals || totals->items == 0)
        return;
    m_poTotal->setText(PoTotalsText(*totals));
    m_poTotal->show();
}

// The search, category and group filters are cleared so that only the quantity and price
// conditions limit the list. Zero-priced items are dropped unless Include Zero is checked.
void TfrmPriceView::onlyItemsWithQtyChanged() {
    setBusy(true);
    commitGridEdit();
    m_search->clear();
    m_filters.description = includeZeroPriced() ? SqlCondition{} : SqlCondition{QStringLiteral("price>0.005"), {}};
    if (m_categories->count() > 0)
        m_categories->setCurrentIndex(0);
    m_groups->setCurrentIndex(0);
    m_filters.category = {};
    m_filters.group = {};
    m_opener->RefreshParts();
    m_search->setFocus();
    setBusy(false);
}

// For example, with Show PO Qty checked and zero prices excluded, the text is "No quantities
// entered for a P.O. with prices".
QString TfrmPriceView::emptyGridText() const {
    QString text = m_menus.action(QStringLiteral("mnuPurchaseOrderShowPOQty"))->isChecked()
                       ? QStringLiteral("No quantities entered for a P.O.")
                       : QStringLiteral("No Data to display");
    if (!includeZeroPriced())
        text += QStringLiteral(" with prices");
    return text;
}

// Entering select mode turns on both ordered-item commands, reapplies the columns and resets the
// filters before the panel shows its lists. Leaving it only hides the panel.
void TfrmPriceView::applySelectMode(bool selectMode) {
    if (selectMode) {
        for (const char* name : {"mnuPurchaseOrderShow", "mnuPurchaseOrderShowPOQty"})
            m_menus.action(QString::fromUtf8(name))->setChecked(true);
        applyColumnVisibility(m_opener->book());
        onlyItemsWithQtyChanged();
        m_itemSelection->show();
        m_itemSelection->refreshLists();
    } else {
        m_itemSelection->hide();
    }
}

void TfrmPriceView::restoreSelectMode(const BookState& state) {
    QAction* selectMode = m_menus.action(OptionKey::AddViaSelectMode);
    const bool possible = FormatVersion::featuresOf(state.formatVersion).itemSelection;
    selectMode->setVisible(possible);
    m_itemSelection->setSelectionPossible(state.itemSelectionPossible);
    m_itemSelection->setSpanish(m_menus.action(OptionKey::ShowSpanish)->isChecked(), state.hasDescSpanish);
    // The panel stays hidden when the book's format lacks item selection or the Purchase Order
    // menu is hidden.
    if (!possible || !m_menus.menu(QStringLiteral("mnuPurchaseOrder"))->menuAction()->isVisible()) {
        m_itemSelection->hide();
        return;
    }
    // The option saved at the last exit brings the panel back with every book that allows it;
    // a panel the user opened meanwhile stays and shows the new book's lists.
    if (m_settings.options.value(OptionKey::AddViaSelectMode)) {
        selectMode->setChecked(true);
        applySelectMode(true);
    } else if (m_itemSelection->isVisible()) {
        m_itemSelection->refreshLists();
    }
}

void TfrmPriceView::selectRow(int row) {
    if (row < 0 || row >= m_partsModel->rowCount())
        return;
    int column = 0;
    // The cursor goes to the first visible column; when every column is hidden, the loop stops at
    // the last column.
    while (column < PartsColumnCount - 1 && m_grid->isColumnHidden(column))
        ++column;
    const QModelIndex index = m_partsModel->index(row, column);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

// The item selection panel closes the grid's query while it writes a quantity.
void TfrmPriceView::closeParts() {
    // closeParts must be paired with reopenParts. The current part's id is kept so the cursor can
    // return to it after the query is reopened.
    commitGridEdit();
    m_keptPartId = m_partsModel->idAt(m_grid->currentIndex().row());
    m_dbmod->adsParts.close();
    m_partsModel->reset();
}

void TfrmPriceView::reopenParts() {
    m_opener->RefreshParts();
    selectRow(m_partsModel->rowOfId(m_keptPartId));
    postPoTotals();
}

bool TfrmPriceView::includeZeroPriced() const {
    return m_menus.action(QStringLiteral("mnuOptionsIncludeZero"))->isChecked();
}

// Turning the option on and rerunning the search brings zero-priced items back into the list.
void TfrmPriceView::includeZeroPricedItems() {
    m_menus.action(QStringLiteral("mnuOptionsIncludeZero"))->setChecked(true);
    runSearch();
}
