#include "PartsGridDelegate.h"

#include "book/DisplayStyles.h"
#include "view/PartsTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <optional>

namespace {

bool isGroupCell(const QModelIndex& index) {
    return index.column() == int(PartsColumn::PNGroupName);
}

// The text a number cell's editor opens with: the value as the cell shows it.
QString numberEditText(const QModelIndex& index) {
    const QVariant shown = index.data(PartsTableModel::EditTextRole);
    return shown.isValid() ? shown.toString() : index.data(Qt::EditRole).toString();
}

} // namespace

void PartsGridDelegate::setNextEditorText(const QModelIndex& index, const QString& text) {
    m_nextIndex = index;
    m_nextText = text;
}

QString PartsGridDelegate::cellStyleName(const QModelIndex& index, bool selected) {
    const QString name = index.data(PartsTableModel::StyleRole).toString();
    // A column's own rule (focused row, blue description, old price) wins over the selection;
    // the selection wins over the row styles.
    if (selected && (name.isEmpty() || name == QLatin1String(Style::LightGoldBlack)))
        return QString::fromUtf8(Style::LightBlueBlack);
    return name.isEmpty() ? QString::fromUtf8(Style::WhiteBlack) : name;
}

void PartsGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    const bool selected = option->state & QStyle::State_Selected;
    QStyledItemDelegate::initStyleOption(option, index);
    // The cell is painted in its style only: no highlight brush or focus frame of the toolkit.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const DisplayStyle& style = FindDisplayStyle(cellStyleName(index, selected));
    option->backgroundBrush = QColor(QRgb(style.background));
    option->palette.setColor(QPalette::Text, QColor(QRgb(style.text)));
    option->palette.setColor(QPalette::HighlightedText, QColor(QRgb(style.text)));
    if (style.bold)
        option->font.setBold(true);
    if (style.font)
        option->font.setFamily(QString::fromUtf8(style.font));
}

QRect PartsGridDelegate::checkBoxRect(const QStyleOptionViewItem& option) {
    // At the grid's default font the style's own size; at any other size the cell's height less
    // 6 pixels, so that the box grows with the rows.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    if (option.font.pointSize() != 8)
        side = std::max(side, option.rect.height() - 6);
    side = std::max(4, std::min(side, std::min(option.rect.width(), option.rect.height()) - 2));
    return QRect(option.rect.left() + (option.rect.width() - side) / 2,
                 option.rect.top() + (option.rect.height() - side) / 2, side, side);
}

void PartsGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    painter->fillRect(cell.rect, cell.backgroundBrush);
    const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    if (index.column() != int(PartsColumn::Print) || !(cell.features & QStyleOptionViewItem::HasCheckIndicator)) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        return;
    }
    QStyleOptionViewItem box(cell);
    box.rect = checkBoxRect(cell);
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, cell.widget);
}

bool PartsGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (index.column() != int(PartsColumn::Print))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !checkBoxRect(cell).contains(mouse->position().toPoint()))
            return false;
        // The mark changes once, when the button comes up over the box; a double click is eaten.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* PartsGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // Number cells are typed as text: the model cleans what was typed ("+" signs, "-" for none),
    // and a spin box would round prices of three decimals or refuse those characters.
    if (IsNumberColumn(PartsColumn(index.column()))) {
        auto* text = new QLineEdit(parent);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setFrame(false);
        m_editor = text;
        return text;
    }
    if (!isGroupCell(index)) {
        m_editor = QStyledItemDelegate::createEditor(parent, option, index);
        return m_editor;
    }
    // The list shows code and name; the cell shows and stores the code.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cboGroupCell"));
    auto* groups = new QStandardItemModel(0, 2, combo);
    groups->setHorizontalHeaderLabels({QStringLiteral("Grp"), QStringLiteral("Group Name")});
    for (const auto& [code, name] : m_groups)
        groups->appendRow({new QStandardItem(code), new QStandardItem(name)});
    auto* list = new QTableView(combo);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->setWordWrap(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setShowGrid(false);
    combo->setModel(groups);
    combo->setView(list);
    combo->setModelColumn(0);
    combo->setMaxVisibleItems(32);
    list->setColumnWidth(0, 40);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setMinimumWidth(260);
    m_editor = combo;
    return combo;
}

void PartsGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // The view closes the editor here; it is deleted later, so it no longer counts as open.
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void PartsGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    std::optional<QString> given;
    if (m_nextIndex.isValid() && m_nextIndex == index) {
        given = m_nextText;
        m_nextIndex = QPersistentModelIndex();
        m_nextText.clear();
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo != nullptr && isGroupCell(index)) {
        combo->setCurrentIndex(combo->findText(given.value_or(index.data(Qt::EditRole).toString())));
        return;
    }
    if (auto* text = qobject_cast<QLineEdit*>(editor); text != nullptr && IsNumberColumn(PartsColumn(index.column()))) {
        text->setText(given.value_or(numberEditText(index)));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
    if (given) {
        const QByteArray property = editor->metaObject()->userProperty().name();
        editor->setProperty(property.isEmpty() ? "text" : property.constData(), *given);
    }
}

void PartsGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo != nullptr && isGroupCell(index)) {
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    if (auto* text = qobject_cast<QLineEdit*>(editor); text != nullptr && IsNumberColumn(PartsColumn(index.column()))) {
        // A number left as the cell shows it is no change: writing the shown text back would cut
        // a stored price to the decimals on screen.
        if (text->text() != numberEditText(index))
            model->setData(index, text->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
