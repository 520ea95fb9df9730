#pragma once

#include "view/ItemSelection.h"

#include <QGroupBox>

class ItemSelectionHost;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBmod;

// The item selection panel `grbSelect` of the price view: group, kind, type and finish lists
// that narrow the items, the item and sizes lists, and "Add" with its quantity. The lists and
// their rules live in ItemSelection; this box forwards the user's events and shows the result.
class ItemSelectionBox : public QGroupBox {
    Q_OBJECT
public:
    ItemSelectionBox(TDBmod& dbmod, ItemSelectionHost& host, QWidget* parent = nullptr);

    // "All" and the group names of the open book.
    void setGroups(const QStringList& entries);
    void setSelectionPossible(bool possible);
    // Item descriptions follow "Show Spanish Descriptions" when the book has them.
    void setSpanish(bool spanish, bool bookHasSpanish);
    // Rebuilds the lists as a change of group does (after a book was opened).
    void refreshLists();

    const ItemSelection& selection() const { return m_selection; }

private:
    void build();
    void connectEvents();
    // Runs one event of the panel with the hourglass cursor, then shows the lists and moves the
    // focus where the event wants it.
    template <typename Event> void run(Event&& event);
    void showState();
    void addQuantity();
    void defaults();

    ItemSelection m_selection;
    QComboBox* m_group = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_finish = nullptr;
    QComboBox* m_item = nullptr;
    QComboBox* m_sizes = nullptr;
    QLineEdit* m_quantity = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_defaults = nullptr;
    QLabel* m_pipeLengths = nullptr;
};
