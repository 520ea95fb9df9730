// The main window's values typed in the grid: a value being typed is posted on every path that
// leaves its cell (the File and Admin Options menus, another book, any command that reads the
// parts again, closing the window), and a value the book refuses goes back into its cell.
#include "TfrmPriceView.h"

#include "view/PartsGridDelegate.h"
#include "view/PartsTableModel.h"

#include <QAbstractItemDelegate>
#include <QMenu>
#include <QTableView>
#include <QTimer>

void TfrmPriceView::connectGridEditing() {
    // The refusal is told while the editor is still being closed: note it now, give the text
    // back once the grid is done with the old editor.
    connect(m_partsModel, &PartsTableModel::editRefused, this, [this] { m_editRefused = true; });
    connect(m_partsModel, &PartsTableModel::editRefused, this, &TfrmPriceView::reopenRefusedEdit, Qt::QueuedConnection);
    for (const char* name : {"mnuFile", "mnuAdmin"}) {
        QMenu* menu = m_menus.menu(QString::fromUtf8(name));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // The menu does not open over a value that is back in its cell.
            if (!commitGridEdit())
                QTimer::singleShot(0, menu, [menu] { menu->close(); });
        });
    }
}

bool TfrmPriceView::commitGridEdit() {
    QWidget* editor = m_delegate->openEditor();
    // A message shown while a value is posted lets other work run; that work finds the value
    // being posted already.
    if (editor == nullptr || m_committingEdit)
        return true;
    m_committingEdit = true;
    m_editRefused = false;
    QMetaObject::invokeMethod(m_grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    if (m_delegate->openEditor() == editor)
        QMetaObject::invokeMethod(m_grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    m_committingEdit = false;
    return !m_editRefused;
}

void TfrmPriceView::postPendingEdit() {
    commitGridEdit();
}

void TfrmPriceView::reopenRefusedEdit(qint64 partId, int column, const QString& typed) {
    const int row = m_partsModel->rowOfId(partId);
    if (row < 0 || m_grid->isColumnHidden(column) || m_delegate->openEditor() != nullptr)
        return;
    const QModelIndex cell = m_partsModel->index(row, column);
    m_delegate->setNextEditorText(cell, typed);
    m_grid->setCurrentIndex(cell);
    m_grid->scrollTo(cell);
    m_grid->edit(cell);
    if (m_delegate->openEditor() == nullptr)
        m_delegate->setNextEditorText(QModelIndex(), QString());
}
