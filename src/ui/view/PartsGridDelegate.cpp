#include "PartsGridDelegate.h"

#include "book/DisplayStyles.h"
#include "view/PartsTableModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaProperty>
#include <QStandardItemModel>
#include <QTableView>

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

void PartsGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QString name = index.data(PartsTableModel::StyleRole).toString();
    if (name.isEmpty())
        return;
    const DisplayStyle& style = FindDisplayStyle(name);
    option->backgroundBrush = QColor(QRgb(style.background));
    option->palette.setColor(QPalette::Text, QColor(QRgb(style.text)));
    option->palette.setColor(QPalette::HighlightedText, QColor(QRgb(style.text)));
    if (style.bold)
        option->font.setBold(true);
    if (style.font)
        option->font.setFamily(QString::fromUtf8(style.font));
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
