// The main window's mouse on the parts grid: the data-sheet link, the right-button
// menu with the bulk Print marks; and the Help menu.
#include "TfrmPriceView.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/FormatVersion.h"
#include "book/TDBmod.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"
#include "view/PartsMenu.h"
#include "view/PartsTableModel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QUrl>

#include <algorithm>

void TfrmPriceView::createPartsMenu() {
    m_partsMenu = new QMenu(this);
    m_partsMenu->setObjectName(QStringLiteral("PopupMenuParts"));
    m_printChecked = m_partsMenu->addAction(QStringLiteral("Set selected Print to Checked"));
    m_printChecked->setObjectName(QStringLiteral("mnuSetPrintChecked"));
    m_printUnchecked = m_partsMenu->addAction(QStringLiteral("Set selected Print to Unchecked"));
    m_printUnchecked->setObjectName(QStringLiteral("mnuSetPrintUnchecked"));
    m_findPentrac = m_partsMenu->addAction(QStringLiteral("Find Pentrac value"));
    m_findPentrac->setObjectName(QStringLiteral("mnuFindPentrac"));
    m_findPentrac->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    connect(m_printChecked, &QAction::triggered, this, [this] { setSelectedPrintMarks(true); });
    connect(m_printUnchecked, &QAction::triggered, this, [this] { setSelectedPrintMarks(false); });

    // With the custom policy the grid emits customContextMenuRequested with a position in viewport
    // coordinates, which is why the popup maps it through the viewport rather than the grid.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // The cell under the menu's position: the one right-clicked, or the one the keyboard's
        // menu key names.
        const QModelIndex cell = m_grid->indexAt(position);
        // An invalid cell gives column -1 here; the isValid test below keeps that from counting as
        // a description column.
        const auto column = PartsColumn(cell.column());
        // preparePartsMenu reads this flag, so it has to be set before the menu is prepared.
        m_rightClickOnDescription =
            cell.isValid() && (column == PartsColumn::Desc || column == PartsColumn::DescSpanish);
        preparePartsMenu();
        const QList<QAction*> actions = m_partsMenu->actions();
        // When preparePartsMenu has hidden every action, no popup is shown, so an empty menu never
        // appears.
        if (std::any_of(actions.cbegin(), actions.cend(), [](const QAction* a) { return a->isVisible(); }))
            m_partsMenu->popup(m_grid->viewport()->mapToGlobal(position));
    });
    // The one filter on the viewport drives both the column fitting on resize and the right-button
    // data-sheet link in eventFilter.
    m_grid->viewport()->installEventFilter(this);
}

bool TfrmPriceView::eventFilter(QObject* watched, QEvent* event) {
    // The columns fill the grid whatever its width.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // The press is only looked at, not consumed: control still passes to the base filter, so the
    // grid's own handling and the context menu still follow.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // position() is a QPointF; toPoint rounds it to the pixel indexAt expects.
            const QModelIndex cell = m_grid->indexAt(mouse->position().toPoint());
            // Rows with a data-sheet link open it on a right click on any of their cells.
            if (cell.isValid() && FormatVersion::featuresOf(m_opener->book().formatVersion).techSpecLinks &&
                m_partsModel->fieldValue(cell.row(), QStringLiteral("TechSpecURLavail")).toLongLong() != 0)
                m_dbmod->OpenTechSpec(m_partsModel->fieldValue(cell.row(), QStringLiteral("Abbr")));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Whole-row selections come first; with none, the current row is used, and a missing current index
// (row -1) becomes row 0. An empty model gives an empty list. The result is sorted ascending.
QList<int> TfrmPriceView::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && m_partsModel->rowCount() > 0)
        rows << std::max(0, m_grid->currentIndex().row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmPriceView::preparePartsMenu() {
    const PartsMenuState state = PreparePartsMenu(m_rightClickOnDescription, int(selectedRows().size()));
    m_printChecked->setVisible(state.printCommandsVisible);
    m_printUnchecked->setVisible(state.printCommandsVisible);
    if (state.printCommandsVisible) {
        m_printChecked->setText(state.checkedCaption);
        m_printUnchecked->setText(state.uncheckedCaption);
    }
    m_findPentrac->setVisible(state.findVisible);
}

// The cell edit is committed before the rows are read so that a pending value is stored first. The
// selection and the current row are taken before clearSelection wipes them, and the current row is
// restored once the model holds the new marks.
void TfrmPriceView::setSelectedPrintMarks(bool checked) {
    setBusy(true);
    commitGridEdit();
    const QList<int> rows = selectedRows();
    const int current = m_grid->currentIndex().row();
    m_grid->clearSelection();
    // A failure has been shown through the error filter by then.
    m_partsModel->setPrintMarks(rows, checked);
    // selectRow ignores a row outside the model, such as -1 when there was no current cell.
    selectRow(current);
    setBusy(false);
}

void TfrmPriceView::connectHelpCommands() {
    connect(m_menus.action(QStringLiteral("mnuHelpContents")), &QAction::triggered, this,
            [this] { showHelpTopic(QStringLiteral("Introduction.htm")); });
    connect(m_menus.action(QStringLiteral("mnuHelpTechSupport")), &QAction::triggered, this,
            [this] { showHelpTopic(QStringLiteral("Support.htm")); });
    connect(m_menus.action(QStringLiteral("mnuHelpWebSite")), &QAction::triggered, this,
            [this] { openSettingAddress(QStringLiteral("WebSite")); });
    connect(m_menus.action(QStringLiteral("mnuHelpLocations")), &QAction::triggered, this,
            [this] { openSettingAddress(QStringLiteral("LocationsPage")); });
}

// A missing file and a failed open both end in the same warning, which names the full path.
void TfrmPriceView::showHelpTopic(const QString& topic) {
    // The help pages lie in "help" beside the program and open in the desktop's browser.
    const QString page = QDir(App().programFolder).filePath(QStringLiteral("help/") + topic);
    if (!QFileInfo(page).isFile() || !prompter().openDocument(QUrl::fromLocalFile(page).toString()))
        ShowMessageBox(QStringLiteral("The help page could not be opened:\r\n") + page, QStringLiteral("Help"),
                       MessageStyle::IconWarning);
}

// The address is read from the Settings section at each click, so a changed setting takes effect
// without a restart.
void TfrmPriceView::openSettingAddress(const QString& key) {
    if (!OpenWebAddress(Settings().text(Section::Settings, key)))
        ShowMessageBox(QStringLiteral("The address in the setting ") + key + QStringLiteral(" could not be opened."),
                       QStringLiteral("Help"), MessageStyle::IconWarning);
}
