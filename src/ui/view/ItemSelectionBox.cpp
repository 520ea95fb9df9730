#include "ItemSelectionBox.h"

#include "shared/FixedPitchFont.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const QColor boxColour(0xFA, 0xEE, 0xC5);
const QColor listColour(0xE4, 0xE2, 0xDA);
constexpr int listRows = 30;
constexpr int boxHeight = 83;
constexpr int itemSelectionWidth = 277;
constexpr int sizesMinimumWidth = 240;
constexpr int minimumPopupWidth = 120;

// The hourglass for as long as an event of the panel runs, errors included.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QComboBox* makeList(const QString& name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->setMaxVisibleItems(listRows);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(4);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Button, listColour);
    palette.setColor(QPalette::Base, listColour);
    list->setPalette(palette);
    // A list shows at most its row count and scrolls, whatever the style's own popup would do.
    list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    list->view()->setMinimumWidth(minimumPopupWidth);
    return list;
}

QLabel* makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void compact(QLayout* layout) {
    layout->setContentsMargins(3, 1, 3, 2);
    layout->setSpacing(3);
}

// Shows a list of the panel; the box's own signals stay quiet while it is filled.
void showList(QComboBox* box, const ItemSelection::List& list) {
    const QSignalBlocker blocker(box);
    QStringList current;
    current.reserve(box->count());
    for (int i = 0; i < box->count(); ++i)
        current << box->itemText(i);
    if (current != list.entries) {
        box->clear();
        box->addItems(list.entries);
        // The open list is as wide as its longest entry, however narrow the box.
        const int widest = box->view()->sizeHintForColumn(0) + box->view()->verticalScrollBar()->sizeHint().width() + 8;
        box->view()->setMinimumWidth(std::max(minimumPopupWidth, widest));
    }
    box->setCurrentIndex(list.index);
}

} // namespace

ItemSelectionBox::ItemSelectionBox(TDBmod& dbmod, ItemSelectionHost& host, QWidget* parent)
    : QGroupBox(QStringLiteral("Select"), parent)
    , m_selection(dbmod, host) {
    setObjectName(QStringLiteral("grbSelect"));
    build();
    connectEvents();
}

void ItemSelectionBox::build() {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, boxColour);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    QFont boxFont = font();
    boxFont.setPointSize(9);

    auto* selectionBox = new QGroupBox(QStringLiteral("Item selection"), this);
    selectionBox->setObjectName(QStringLiteral("grbItemSelection"));
    selectionBox->setFont(boxFont);
    selectionBox->setMinimumWidth(itemSelectionWidth);
    m_group = makeList(QStringLiteral("cboGroup"), selectionBox);
    m_kind = makeList(QStringLiteral("cboKind"), selectionBox);
    m_type = makeList(QStringLiteral("cboType"), selectionBox);
    m_finish = makeList(QStringLiteral("cboFinish"), selectionBox);
    m_defaults = new QPushButton(QStringLiteral("Defaults"), selectionBox);
    m_defaults->setObjectName(QStringLiteral("btnDefaults"));
    m_defaults->setToolTip(QStringLiteral("Press here to add a new item with this Abbreviation and Sizes(s)"));
    // The group list, whose names are the longest, spans two columns and takes the room the
    // window leaves; kind, type and finish are short words.
    m_group->setMinimumContentsLength(12);
    m_group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_kind->setMinimumContentsLength(7);
    m_type->setMinimumContentsLength(9);
    m_finish->setMinimumContentsLength(5);
    auto* selectionGrid = new QGridLayout(selectionBox);
    compact(selectionGrid);
    selectionGrid->addWidget(makeLabel(QStringLiteral("Group"), selectionBox), 0, 0);
    selectionGrid->addWidget(m_group, 0, 1, 1, 3);
    selectionGrid->addWidget(makeLabel(QStringLiteral("Finish"), selectionBox), 0, 4);
    selectionGrid->addWidget(m_finish, 0, 5);
    selectionGrid->addWidget(makeLabel(QStringLiteral("Kind"), selectionBox), 1, 0);
    selectionGrid->addWidget(m_kind, 1, 1);
    selectionGrid->addWidget(makeLabel(QStringLiteral("Type"), selectionBox), 1, 2);
    selectionGrid->addWidget(m_type, 1, 3);
    selectionGrid->addWidget(m_defaults, 1, 4, 1, 2);
    selectionGrid->setColumnStretch(1, 1);
    selectionGrid->setColumnStretch(3, 1);

    auto* resultsBox = new QGroupBox(QStringLiteral("Selection results"), this);
    resultsBox->setObjectName(QStringLiteral("grbSelectionResults"));
    resultsBox->setFont(boxFont);
    m_item = makeList(QStringLiteral("cboMatl"), resultsBox);
    m_sizes = makeList(QStringLiteral("cboSizes"), resultsBox);
    // The item and sizes entries are padded to line up: a fixed-pitch font keeps them so.
    m_item->setFont(FixedPitchFont(9));
    m_sizes->setFont(FixedPitchFont(9));
    m_sizes->setMinimumWidth(sizesMinimumWidth);
    m_quantity = new QLineEdit(QStringLiteral("1"), resultsBox);
    m_quantity->setObjectName(QStringLiteral("edtQtyDefault"));
    m_quantity->setAlignment(Qt::AlignRight);
    m_quantity->setMaximumWidth(50);
    m_add = new QPushButton(QStringLiteral("Add"), resultsBox);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    QFont bold = m_add->font();
    bold.setBold(true);
    m_add->setFont(bold);
    m_add->setToolTip(QStringLiteral(
        "Click here to add a new item with this Abbreviation and Sizes(s); Right click to pick Qty as well"));
    m_pipeLengths = new QLabel(QStringLiteral("Lengths of pipe"), resultsBox);
    m_pipeLengths->setObjectName(QStringLiteral("lblLengthsOfPipe"));
    m_pipeLengths->setFont(QFont(QStringLiteral("Times New Roman"), 7));
    m_pipeLengths->hide();
    auto* qtyLabel = makeLabel(QStringLiteral("Qty"), resultsBox);
    qtyLabel->setObjectName(QStringLiteral("lblQty"));
    // "Add" is as wide as its word; "Lengths of pipe" goes beside the item, whose long text
    // gives way, so that it never pushes the sizes list over the quantity.
    m_add->setMaximumWidth(QFontMetrics(bold).horizontalAdvance(m_add->text()) + 28);
    auto* resultsGrid = new QGridLayout(resultsBox);
    compact(resultsGrid);
    resultsGrid->addWidget(makeLabel(QStringLiteral("Item"), resultsBox), 0, 0);
    resultsGrid->addWidget(m_item, 0, 1, 1, 4);
    resultsGrid->addWidget(m_pipeLengths, 0, 5);
    resultsGrid->addWidget(makeLabel(QStringLiteral("Sizes"), resultsBox), 1, 0);
    resultsGrid->addWidget(m_sizes, 1, 1);
    resultsGrid->addWidget(qtyLabel, 1, 2);
    resultsGrid->addWidget(m_quantity, 1, 3);
    resultsGrid->addWidget(m_add, 1, 4);
    resultsGrid->setColumnStretch(1, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 1);
    row->setSpacing(4);
    row->addWidget(selectionBox, 2);
    row->addWidget(resultsBox, 3);
    setFixedHeight(std::max(boxHeight, sizeHint().height()));
    hide();
}

void ItemSelectionBox::connectEvents() {
    // Group and kind react to a change; type, finish and item to every pick, as a click does.
    connect(m_group, &QComboBox::currentIndexChanged, this,
            [this](int index) { run([&] { m_selection.groupChanged(index); }); });
    connect(m_kind, &QComboBox::currentIndexChanged, this,
            [this](int index) { run([&] { m_selection.kindChanged(index); }); });
    connect(m_type, &QComboBox::activated, this, [this](int index) { run([&] { m_selection.typeClicked(index); }); });
    connect(m_finish, &QComboBox::activated, this,
            [this](int index) { run([&] { m_selection.finishClicked(index); }); });
    connect(m_item, &QComboBox::activated, this, [this](int index) { run([&] { m_selection.itemClicked(index); }); });
    connect(m_sizes, &QComboBox::currentIndexChanged, this, [this](int index) { m_selection.sizesChosen(index); });
    connect(m_add, &QPushButton::clicked, this, &ItemSelectionBox::addQuantity);
    connect(m_defaults, &QPushButton::clicked, this, &ItemSelectionBox::defaults);
}

template <typename Event> void ItemSelectionBox::run(Event&& event) {
    {
        const WaitCursor wait;
        event();
    }
    showState();
    switch (m_selection.takeFocusRequest()) {
    case ItemSelection::Focus::Add:
        if (m_add->isVisible() && m_add->isEnabled())
            m_add->setFocus();
        break;
    case ItemSelection::Focus::Group:
        m_group->setFocus();
        break;
    case ItemSelection::Focus::None:
        break;
    }
}

void ItemSelectionBox::showState() {
    showList(m_group, m_selection.groups());
    showList(m_kind, m_selection.kinds());
    showList(m_type, m_selection.types());
    showList(m_finish, m_selection.finishes());
    showList(m_item, m_selection.items());
    showList(m_sizes, m_selection.sizes());
    m_pipeLengths->setVisible(m_selection.pipeLengthsVisible());
}

void ItemSelectionBox::addQuantity() {
    m_selection.sizesChosen(m_sizes->currentIndex());
    const QString quantity = m_quantity->text();
    run([&] { m_selection.add(quantity); });
}

void ItemSelectionBox::defaults() {
    run([&] { m_selection.defaults(); });
}

void ItemSelectionBox::setGroups(const QStringList& entries) {
    m_selection.setGroups(entries);
    showList(m_group, m_selection.groups());
}

void ItemSelectionBox::setSelectionPossible(bool possible) {
    m_selection.setSelectionPossible(possible);
}

void ItemSelectionBox::setSpanish(bool spanish, bool bookHasSpanish) {
    const bool before = m_selection.spanishShown();
    m_selection.setSpanish(spanish, bookHasSpanish);
    // The item list follows the language at once while the panel is in use.
    if (m_selection.spanishShown() != before && isVisible() && !m_selection.items().entries.isEmpty())
        run([&] { m_selection.refreshItems(); });
}

void ItemSelectionBox::refreshLists() {
    run([&] { m_selection.refreshLists(ItemSelection::Sender::Group); });
}
