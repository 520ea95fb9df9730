#pragma once

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

// Paints the cells of the parts grid in the display style the model names for each cell, and
// edits the group cell through a drop-down list of the book's groups.
class PartsGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The groups offered in the Grp cell: (code, name) pairs, the code being what is stored.
    void setGroups(const QList<QPair<QString, QString>>& groups) { m_groups = groups; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QList<QPair<QString, QString>> m_groups;
};
