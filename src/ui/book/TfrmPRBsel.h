#pragma once

#include "book/PriceBookPicker.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// The price book picker: the books of the price book folder, Select, Search and Exit.
// Accepted when a book was chosen (the settings already hold it), rejected on Exit.
class TfrmPRBsel : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPRBsel(QWidget* parent = nullptr);

    // The listed folder and its books, as read when the window came up.
    const PriceBookList& list() const { return m_list; }
    void reload();

    void select();
    void search();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showContextMenu(const QPoint& position);

    PriceBookList m_list;
    QListWidget* m_files = nullptr;
};
