// The main window's filter box and display options.
#include "TfrmPriceView.h"

#include "app/AppState.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "shared/FixedPitchFont.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"
#include "view/PartsGridDelegate.h"
#include "view/PartsTableModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

// Row 0 holds the labels and row 1 the controls, and column 0 (the search) takes the spare width.
// The Imported box starts hidden; the Show Imported administrator option shows it.
QWidget* TfrmPriceView::createFilterBox(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Filter"), parent);
    box->setObjectName(QStringLiteral("grbFilter"));
    box->setStyleSheet(QStringLiteral("#grbFilter { background-color: #C0DCC0; }"));
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setVerticalSpacing(1);

    layout->addWidget(new QLabel(QStringLiteral("Words in Description:"), box), 0, 0);
    m_imported = new QCheckBox(QStringLiteral("Imported"), box);
    m_imported->setObjectName(QStringLiteral("chkImportedDescription"));
    m_imported->hide();
    layout->addWidget(m_imported, 0, 1);
    m_search = new QLineEdit(box);
    m_search->setObjectName(QStringLiteral("edtLocate"));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background-color: #D9D391; }"));
    m_search->setToolTip(QStringLiteral("Enter words to search (e.g. PIPE GAL DOM) and press Enter"));
    layout->addWidget(m_search, 1, 0, 1, 2);
    auto* go = new QPushButton(QStringLiteral("Go"), box);
    go->setObjectName(QStringLiteral("btnGo"));
    go->setToolTip(QStringLiteral("Press here to search for criteria in Filter box"));
    layout->addWidget(go, 1, 2);

    m_categoriesLabel = new QLabel(QStringLiteral("Category to display:"), box);
    layout->addWidget(m_categoriesLabel, 0, 3);
    m_categories = new QComboBox(box);
    m_categories->setObjectName(QStringLiteral("cb_Categories"));
    m_categories->setMaxVisibleItems(30);
    // The lists show at most their row count and scroll, whatever the style's own popup would do.
    m_categories->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_categories->setToolTip(QStringLiteral("You can limit searched items by Group here."));
    m_categories->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_categories->setMinimumContentsLength(24);
    layout->addWidget(m_categories, 1, 3);

    m_groupsLabel = new QLabel(QStringLiteral("Group to Display"), box);
    layout->addWidget(m_groupsLabel, 0, 4);
    m_groups = new QComboBox(box);
    m_groups->setObjectName(QStringLiteral("cb_Groups"));
    m_groups->setMaxVisibleItems(32);
    m_groups->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_groups->setFont(FixedPitchFont(9));
    m_groups->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_groups->setMinimumContentsLength(24);
    layout->addWidget(m_groups, 1, 4);
    layout->setColumnStretch(0, 3);

    // Enter, Go and toggling Imported all run the search. The lists react to activated, which only
    // user choices emit, so filling them in fillFilterLists refreshes nothing.
    connect(m_search, &QLineEdit::returnPressed, this, &TfrmPriceView::runSearch);
    connect(go, &QPushButton::clicked, this, &TfrmPriceView::runSearch);
    connect(m_imported, &QCheckBox::toggled, this, &TfrmPriceView::runSearch);
    connect(m_categories, &QComboBox::activated, this, &TfrmPriceView::categoryChosen);
    connect(m_groups, &QComboBox::activated, this, &TfrmPriceView::groupChosen);
    return box;
}

// The Imported choice counts only while its box is visible. When SearchLimitMessage refuses the
// condition, the filters and the grid are left unchanged. setBusy(false) is called on both paths
// to keep the busy count balanced.
void TfrmPriceView::runSearch() {
    setBusy(true);
    const BookState& book = m_opener->book();
    SearchChoices choices;
    choices.words = m_search->text();
    choices.imported = m_imported->isVisible() && m_imported->isChecked();
    choices.spanish = m_menus.action(OptionKey::ShowSpanish)->isChecked();
    choices.bookHasSpanish = book.hasDescSpanish;
    choices.includeZeroPriced = m_menus.action(QStringLiteral("mnuOptionsIncludeZero"))->isChecked();
    const SqlCondition description = DescriptionFilter(*m_dbmod, choices);
    if (const QString refused = SearchLimitMessage(description); !refused.isEmpty()) {
        setBusy(false);
        ShowMessageBox(refused, QStringLiteral("Search"), MessageStyle::IconWarning);
        m_search->setFocus();
        return;
    }
    m_filters.description = description;
    m_opener->RefreshParts();
    m_search->setFocus();
    setBusy(false);
}

// The filter is stored even while the opener suspends refreshing, and the next RefreshParts uses
// it.
void TfrmPriceView::categoryChosen() {
    m_filters.category = CategoryFilter(m_categories->currentText(), m_opener->book().formatVersion);
    if (!m_opener->refreshSuspended())
        m_opener->RefreshParts();
    m_grid->setFocus();
}

// The group filter is built from the entry text and whether the book has group names; like the
// category, it waits while refreshing is suspended.
void TfrmPriceView::groupChosen() {
    m_filters.group = GroupFilter(m_groups->currentText(), m_opener->book().hasPNGroupName);
    if (!m_opener->refreshSuspended())
        m_opener->RefreshParts();
    m_grid->setFocus();
}

// Categories are listed as "CatNo : CatName", with the first selected, or none when the table is
// empty or closed. Groups always begin with "All", so index 0 is valid, and they are read only
// when the table has a PN field.
void TfrmPriceView::fillFilterLists() {
    m_categories->clear();
    DataSet& categories = m_dbmod->adsCategories;
    if (categories.isOpen()) {
        const int number = categories.fieldIndex(QStringLiteral("CatNo"));
        const int name = categories.fieldIndex(QStringLiteral("CatName"));
        for (qsizetype row = 0; row < categories.recordCount(); ++row)
            m_categories->addItem(categories.valueAt(row, number).toString() + QStringLiteral(" : ") +
                                  categories.valueAt(row, name).toString());
    }
    m_categories->setCurrentIndex(m_categories->count() > 0 ? 0 : -1);

    m_groups->clear();
    m_groups->addItem(QStringLiteral("All"));
    DataSet& groups = m_dbmod->adsGroups;
    QList<QPair<QString, QString>> groupCells;
    if (groups.isOpen() && groups.hasField(QStringLiteral("PN"))) {
        const int code = groups.fieldIndex(QStringLiteral("PN"));
        const int name = groups.fieldIndex(QStringLiteral("GroupName"));
        for (qsizetype row = 0; row < groups.recordCount(); ++row) {
            groupCells.append({groups.valueAt(row, code).toString(), groups.valueAt(row, name).toString()});
            m_groups->addItem(groupCells.last().first + QStringLiteral(" : ") + groupCells.last().second);
        }
    }
    // The look-up list of the Grp cell goes by group code.
    std::stable_sort(groupCells.begin(), groupCells.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_delegate->setGroups(groupCells);
    m_groups->setCurrentIndex(0);
    // Each list is as wide as its longest entry, within what the filter box can give it; the open
    // list shows every entry whole, however narrow the box had to be. Measured in the list's own
    // font, which the open list takes only when it is first shown.
    for (QComboBox* list : {m_categories, m_groups}) {
        // Example: a 40-character longest entry gives a minimum contents length of 26, and a
        // 10-character one gives 16. The open list is the widest entry in pixels plus the
        // scrollbar's width plus 16 pixels.
        int longest = 0;
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) {
            longest = std::max(longest, int(list->itemText(i).size()));
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
        }
        list->setMinimumContentsLength(std::clamp(longest, 16, 26));
        list->view()->setMinimumWidth(widest + list->view()->verticalScrollBar()->sizeHint().width() + 16);
    }
    // Both filters are cleared, so after a fill no category or group restricts the parts, while
    // the lists show their first entries.
    m_filters.category = {};
    m_filters.group = {};
    const bool groupsShown = m_opener->book().hasPNGroupName;
    m_groups->setVisible(groupsShown);
    m_groupsLabel->setVisible(groupsShown);
}

// Most options react to triggered, which only user actions emit. The three-decimal option uses
// toggled, so a programmatic setChecked also reaches the model. The two lines at the end apply its
// stored state once, because toggled is not emitted for the initial value.
void TfrmPriceView::connectDisplayOptions() {
    using namespace OptionKey;
    for (const QString& name : {ShowZorvan, ShowPentrac, ShowSprindleAbbr, ShowListNo, ShowPipeMaxLength,
                                ShowMultiplier, QStringLiteral("mnuPurchaseOrderShow")})
        connect(m_menus.action(name), &QAction::triggered, this, &TfrmPriceView::displayOptionChanged);
    // The category and group options stand in two menus and follow each other.
    connect(m_menus.action(ShowCategory), &QAction::triggered, this, &TfrmPriceView::mnuOptionsShowCategoryClick);
    connect(m_menus.action(QStringLiteral("mnuAdminShowCategory")), &QAction::triggered, this, [this](bool checked) {
        m_menus.action(OptionKey::ShowCategory)->setChecked(checked);
        mnuOptionsShowCategoryClick();
    });
    connect(m_menus.action(ShowGroup), &QAction::triggered, this, &TfrmPriceView::mnuOptionsShowGroupClick);
    connect(m_menus.action(QStringLiteral("mnuAdminShowGroup")), &QAction::triggered, this, [this](bool checked) {
        m_menus.action(OptionKey::ShowGroup)->setChecked(checked);
        mnuOptionsShowGroupClick();
    });
    // Only typed words are searched again, because the description filter depends on the Spanish
    // choice.
    connect(m_menus.action(ShowSpanish), &QAction::triggered, this, [this] {
        displayOptionChanged();
        if (!m_search->text().trimmed().isEmpty())
            runSearch();
    });
    connect(m_menus.action(PricesTo3Decimals), &QAction::toggled, this, [this](bool checked) {
        SetPricesToThreeDecimals(checked);
        m_partsModel->setPricesToThreeDecimals(checked);
        contentWidthsChanged();
    });
    connect(m_menus.action(EveryOtherInColor), &QAction::triggered, this,
            &TfrmPriceView::mnuOptionsShoweveryotherrecordincolorClick);
    connect(m_menus.action(RequireTwoClicks), &QAction::triggered, this,
            &TfrmPriceView::mnuAdminRequiretwomouseclickstoeditacellClick);
    // The search rebuilds the description filter, which adds or drops the price condition from
    // this option.
    connect(m_menus.action(QStringLiteral("mnuOptionsIncludeZero")), &QAction::triggered, this, [this] {
        runSearch();
        m_grid->setFocus();
    });
    // The box is shown and checked together. A change of its check emits toggled, which runs the
    // search before the columns are applied.
    connect(m_menus.action(QStringLiteral("mnuAdminShowImportedDesc")), &QAction::triggered, this,
            [this](bool checked) {
                m_imported->setVisible(checked);
                m_imported->setChecked(checked);
                displayOptionChanged();
            });
    connect(m_menus.action(QStringLiteral("mnuAdminViewAsCustomer")), &QAction::triggered, this,
            &TfrmPriceView::viewAsCustomerChanged);
    for (const char* name : {"mnuAdminIncludeNoZorvan", "mnuAdminOnlyNoZorvan"}) {
        QAction* action = m_menus.action(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, [this, action] { zorvanOptionChanged(action); });
    }
    connect(m_menus.action(QStringLiteral("mnuOptionsIncreaseFontSize")), &QAction::triggered, this,
            [this] { stepFontSize(true); });
    connect(m_menus.action(QStringLiteral("mnuOptionsDecreaseFontSize")), &QAction::triggered, this,
            [this] { stepFontSize(false); });
    SetPricesToThreeDecimals(m_menus.action(PricesTo3Decimals)->isChecked());
    m_partsModel->setPricesToThreeDecimals(m_menus.action(PricesTo3Decimals)->isChecked());
}

void TfrmPriceView::displayOptionChanged() {
    applyColumnVisibility(m_opener->book());
    m_grid->setFocus();
}

// Customer view resets the No Zorvan options to include and not only, applies the columns, and
// posts DefineDB so the book opens again for that view.
void TfrmPriceView::viewAsCustomerChanged(bool checked) {
    App().viewAsCustomer = checked;
    m_menus.action(QStringLiteral("mnuAdminIncludeNoZorvan"))->setChecked(true);
    m_menus.action(QStringLiteral("mnuAdminOnlyNoZorvan"))->setChecked(false);
    applyColumnVisibility(m_opener->book());
    postDefineDB();
}

// Keeps "only" implying "include": customer view forces include on and only off, unchecking
// include clears only, and checking only checks include. Example: checking Only while Include is
// off turns Include on, then the search runs with both.
void TfrmPriceView::zorvanOptionChanged(QAction* changed) {
    QAction* include = m_menus.action(QStringLiteral("mnuAdminIncludeNoZorvan"));
    QAction* only = m_menus.action(QStringLiteral("mnuAdminOnlyNoZorvan"));
    if (App().viewAsCustomer) {
        include->setChecked(true);
        only->setChecked(false);
    } else if (changed == include && !include->isChecked()) {
        only->setChecked(false);
    } else if (changed == only && only->isChecked()) {
        include->setChecked(true);
    }
    runSearch();
    m_grid->setFocus();
}

// The row height is the font height plus 6 pixels. The size is kept in the settings, and the
// column widths are measured again for the new font.
void TfrmPriceView::setGridFont(const GridFont& font) {
    m_gridFont = font;
    QFont gridFont = m_grid->font();
    gridFont.setFamily(font.family);
    gridFont.setPointSize(font.size);
    m_grid->setFont(gridFont);
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 6);
    // The header style is the grid's font in bold; the columns widen with the font.
    QFont headerFont = gridFont;
    headerFont.setBold(true);
    m_grid->horizontalHeader()->setFont(headerFont);
    m_settings.fontSize = font.size;
    contentWidthsChanged();
}

// The step starts from the stored m_gridFont, not the grid's current font, and goes through
// setGridFont so that the settings and widths follow.
void TfrmPriceView::stepFontSize(bool increase) {
    setGridFont(increase ? IncreaseFontSize(m_gridFont) : DecreaseFontSize(m_gridFont));
}
