#pragma once

#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

// Paints the cells of the parts grid itself: each cell in the display style the model names for
// it (the focused row, blue descriptions, old prices), selected rows in the selection style and
// the rest in the row styles, so that the toolkit's own highlight never covers them; the Print
// check box centred in its cell. Edits the group cell through a drop-down list of the book's
// groups. Number cells open with the text the cell shows; an unchanged number is not written
// again.
class PartsGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The groups offered in the Grp cell: (code, name) pairs, the code being what is stored.
    void setGroups(const QList<QPair<QString, QString>>& groups) { m_groups = groups; }

    // The editor open in the grid, or null.
    QWidget* openEditor() const { return m_editor; }
    // The next editor of the cell opens with this text instead of the cell's value: what the
    // user typed and the book did not take.
    void setNextEditorText(const QModelIndex& index, const QString& text);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The name of the display style a cell is painted in.
    static QString cellStyleName(const QModelIndex& index, bool selected);
    // Where the Print check box of a cell lies (and takes clicks).
    static QRect checkBoxRect(const QStyleOptionViewItem& option);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QList<QPair<QString, QString>> m_groups;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_nextIndex;
    mutable QString m_nextText;
};
