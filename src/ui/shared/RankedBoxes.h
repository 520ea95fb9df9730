#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;

// "Ordering priority": check boxes one under the other, whose order the user changes by holding
// the right mouse button on a box and moving it up or down. A box's place is its top as the
// settings keep it: `step` times its slot, counting from 1; a top between two slots stands
// between them. Letting a box go signals `dropped`, and the window ranks the tops by its rule
// and places the boxes again.
class RankedBoxes : public QGroupBox {
    Q_OBJECT

public:
    struct Box {
        const char* name;
        QString caption;
    };

    RankedBoxes(const char* hintName, const QList<Box>& boxes, int step, QWidget* parent = nullptr);

    int count() const { return int(m_boxes.size()); }
    QCheckBox* box(int index) const { return m_boxes.at(index); }
    QLabel* hint() const { return m_hint; }

    // Moves each box to its top; the tab order follows the order the boxes stand in.
    void place(const QList<int>& tops);
    // Where each box stands, rounded to the nearest slot.
    QList<int> tops() const;
    // While off (a run goes on), the boxes keep their places.
    void setDraggable(bool on) { m_draggable = on; }

Q_SIGNALS:
    void dropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int yOf(int top) const;
    int topAt(int y) const;

    QList<QCheckBox*> m_boxes;
    QLabel* m_hint = nullptr;
    int m_step;
    int m_pitch;
    bool m_draggable = true;
    QCheckBox* m_dragged = nullptr;
    int m_dragOffset = 0;
};
