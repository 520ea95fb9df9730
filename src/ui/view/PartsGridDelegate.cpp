#include "PartsGridDelegate.h"

#include "book/DisplayStyles.h"
#include "view/PartsTableModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace {

bool isGroupCell(const QModelIndex& index) {
    return index.column() == int(PartsColumn::PNGroupName);
}

} // namespace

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
        return text;
    }
    if (!isGroupCell(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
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
    return combo;
}

void PartsGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo != nullptr && isGroupCell(index)) {
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void PartsGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo != nullptr && isGroupCell(index)) {
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
