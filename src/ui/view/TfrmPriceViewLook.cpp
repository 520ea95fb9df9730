// What the main window shows the customer: the information panel, the display options applied at
// the first showing, the columns fitted to the grid's width, the empty-grid text and the reset of
// the view when another book is opened.
#include "TfrmPriceView.h"

#include "ItemSelectionBox.h"
#include "PartsGridHeader.h"
#include "app/AppState.h"
#include "app/ProgramLog.h"
#include "book/TDBmod.h"
#include "export/OldPricesMenu.h"
#include "view/ColumnFit.h"
#include "view/PartsGridDelegate.h"
#include "view/PartsTableModel.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The information panel's colour, and the company label's outside a status text.
const QString skyBlue = QStringLiteral("#A6CAF0");

// The widths of the columns are those of the grid's default font; a larger font widens them by
// the ratio of its text to this reference text.
const QString referenceText = QStringLiteral("0123456789 ABCDEFGHIJ abcdefghij");

// Rows measured for the widest value of a column: spread over the whole list, so that a long
// book is measured as fast as a short one.
constexpr int measuredRows = 300;
// Room beside a cell's text: the delegate's text margins and the grid line.
constexpr int cellPadding = 10;
constexpr int descriptionMinimum = 70;

bool isDescription(PartsColumn column) {
    return column == PartsColumn::Desc || column == PartsColumn::DescSpanish || column == PartsColumn::ImportedDesc;
}

} // namespace

QWidget* TfrmPriceView::createInfoPanel(QWidget* parent) {
    auto* info = new QWidget(parent);
    info->setObjectName(QStringLiteral("pnlInfo"));
    info->setAttribute(Qt::WA_StyledBackground, true);
    info->setStyleSheet(QStringLiteral("#pnlInfo { background-color: %1; }").arg(skyBlue));
    info->setMinimumHeight(32);
    auto* lines = new QVBoxLayout(info);
    lines->setContentsMargins(6, 1, 6, 1);
    lines->setSpacing(0);

    auto* first = new QHBoxLayout;
    m_dateLabel = new QLabel(info);
    m_dateLabel->setObjectName(QStringLiteral("lblPriceDate"));
    m_noticeLabel = new QLabel(QStringLiteral("Prices Subject to Change Without Notice."), info);
    m_noticeLabel->setObjectName(QStringLiteral("lblSubject"));
    m_noticeLabel->setFont(QFont(QStringLiteral("Arial"), 7));
    m_noticeLabel->hide();
    m_oldPrbLabel = new QLabel(QStringLiteral("Old PRB:"), info);
    m_oldPrbLabel->setObjectName(QStringLiteral("lblOldPRB"));
    m_oldPrbLabel->setFont(QFont(QStringLiteral("Arial"), 7));
    m_oldPrbLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shown with the old price comparison only.
    m_oldPrbLabel->hide();
    first->addWidget(m_dateLabel);
    first->addStretch();
    first->addWidget(m_noticeLabel);
    first->addStretch();
    first->addWidget(m_oldPrbLabel);
    lines->addLayout(first);

    // The company on a line of its own, centred; it doubles as the status line of long work.
    m_companyLabel = new QLabel(info);
    m_companyLabel->setObjectName(QStringLiteral("lblCompany"));
    m_companyLabel->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
    m_companyLabel->setAlignment(Qt::AlignCenter);
    m_companyLabel->setAutoFillBackground(false);
    lines->addWidget(m_companyLabel);
    return info;
}

void TfrmPriceView::applySavedDisplayOptions() {
    // The saved states go through the commands' own handlers, in this order, so that the grid is
    // set up exactly as when the user picks them.
    const std::pair<const char*, void (TfrmPriceView::*)()> handlers[] = {
        {"mnuAdminRequiretwomouseclickstoeditacellClick",
         &TfrmPriceView::mnuAdminRequiretwomouseclickstoeditacellClick},
        {"mnuOptionsShoweveryotherrecordincolorClick", &TfrmPriceView::mnuOptionsShoweveryotherrecordincolorClick},
        {"mnuOptionsShowCategoryClick", &TfrmPriceView::mnuOptionsShowCategoryClick},
        {"mnuOptionsShowGroupClick", &TfrmPriceView::mnuOptionsShowGroupClick},
    };
    for (const auto& [name, handler] : handlers) {
        (this->*handler)();
        TraceLine(QStringLiteral("FormShow \"") + QString::fromUtf8(name) + QStringLiteral("\" done"));
    }
    setGridFont(FontFromSavedSize(m_settings.fontSize));
    TraceLine(QStringLiteral("FormShow \"tvParts.Styles\" done"));
    // The header and the cell styles take the grid's font as it is set.
    TraceLine(QStringLiteral("FormShow \"SetFontNames\" done"));
}

void TfrmPriceView::mnuAdminRequiretwomouseclickstoeditacellClick() {
    const bool twoClicks = m_menus.action(OptionKey::RequireTwoClicks)->isChecked();
    m_grid->setEditTriggers(twoClicks ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                      : QAbstractItemView::AllEditTriggers);
}

void TfrmPriceView::mnuOptionsShoweveryotherrecordincolorClick() {
    m_partsModel->setAlternateRows(m_menus.action(OptionKey::EveryOtherInColor)->isChecked());
}

void TfrmPriceView::mnuOptionsShowCategoryClick() {
    // The Admin Options copy follows the Options item.
    m_menus.action(QStringLiteral("mnuAdminShowCategory"))
        ->setChecked(m_menus.action(OptionKey::ShowCategory)->isChecked());
    displayOptionChanged();
}

void TfrmPriceView::mnuOptionsShowGroupClick() {
    m_menus.action(QStringLiteral("mnuAdminShowGroup"))->setChecked(m_menus.action(OptionKey::ShowGroup)->isChecked());
    displayOptionChanged();
}

void TfrmPriceView::contentWidthsChanged() {
    m_contentWidths.clear();
    fitColumns();
}

void TfrmPriceView::fitColumns() {
    if (m_fitting || m_grid == nullptr || m_partsModel == nullptr)
        return;
    m_fitting = true;
    auto* header = static_cast<PartsGridHeader*>(m_grid->horizontalHeader());
    const QFontMetricsF cells(m_grid->font());
    const QFontMetricsF reference(QFont(QStringLiteral("MS Sans Serif"), 8));
    const double scale = std::max(1.0, cells.horizontalAdvance(referenceText) /
                                           std::max(1.0, reference.horizontalAdvance(referenceText)));

    if (m_contentWidths.empty()) {
        // The widest value of each column on a spread of its rows.
        m_contentWidths.assign(PartsColumnCount, 0);
        const int rows = m_partsModel->rowCount();
        const int step = std::max(1, rows / measuredRows);
        for (int column = 0; column < PartsColumnCount; ++column) {
            const auto id = PartsColumn(column);
            if (isDescription(id) || id == PartsColumn::Print || !m_partsModel->hasField(id))
                continue;
            qreal widest = 0;
            for (int row = 0; row < rows; row += step)
                widest = std::max(widest, cells.horizontalAdvance(m_partsModel->displayText(row, id)));
            m_contentWidths[size_t(column)] = int(std::ceil(widest)) + cellPadding;
        }
    }

    std::vector<int> shown;
    std::vector<FitColumn> columns;
    for (int column = 0; column < PartsColumnCount; ++column) {
        const auto id = PartsColumn(column);
        if (m_grid->isColumnHidden(column) || !m_partsModel->hasField(id))
            continue;
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        FitColumn fit;
        fit.width = int(std::lround(ColumnSpec(id).width * scale));
        if (isDescription(id)) {
            // Descriptions keep their width while other columns have blank space to give, then
            // give way down to their least width whatever the font: at the largest fonts the
            // other columns' values (part numbers, sizes, prices) are shown whole instead.
            fit.minimum = std::max(descriptionMinimum, header->captionWordWidth(column));
            fit.yieldsLast = true;
        } else {
            const int check = id == PartsColumn::Print ? m_grid->verticalHeader()->defaultSectionSize() : 0;
            fit.minimum = std::max({header->captionWordWidth(column), m_contentWidths[size_t(column)], check});
        }
        shown.push_back(column);
        columns.push_back(fit);
    }
    const int available = m_grid->viewport()->width();
    const std::vector<int> widths = FitColumnWidths(columns, available);
    for (size_t i = 0; i < shown.size(); ++i)
        header->resizeSection(shown[i], widths[i]);
    // When the columns cannot all show their values whole (a large font, many columns), the
    // window widens as far as the screen allows rather than cut them or hide them behind a
    // scroll bar; the grid fits itself again once the window has its new size.
    int needed = 0;
    for (const FitColumn& column : columns)
        needed += column.minimum;
    if (needed > available && isVisible() &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        const int screenWidth = screen() ? screen()->availableGeometry().width() : width();
        const int frame = frameGeometry().width() - width();
        const int wanted = std::min(width() + needed - available, screenWidth - frame);
        if (wanted > width())
            resize(wanted, height());
    }
    m_fitting = false;
}

void TfrmPriceView::updateEmptyGridText() {
    m_emptyGridText->setText(m_emptyText);
    m_emptyGridText->setVisible(m_partsModel == nullptr || m_partsModel->rowCount() == 0);
}

void TfrmPriceView::resetView() {
    // The old price comparison of the book before is off.
    m_oldPrices->reset();
    // Every group again, without a refresh: the book is about to close.
    m_opener->setSuspendRefresh(true);
    if (m_groups->count() > 0)
        m_groups->setCurrentIndex(0);
    groupChosen();
    m_opener->setSuspendRefresh(false);
    // Only ordered items and the selection panel belong to the book before; the saved option
    // brings the panel back when the next book allows it.
    m_menus.action(QStringLiteral("mnuPurchaseOrderShowPOQty"))->setChecked(false);
    QAction* selectMode = m_menus.action(OptionKey::AddViaSelectMode);
    if (selectMode->isChecked()) {
        selectMode->setChecked(false);
        applySelectMode(false);
    }
    selectMode->setVisible(false);
}
