/*
 * A group box of check boxes that the user ranks by dragging them up and down with the right mouse
 * button. Each box's rank is a "top" value: slot i has top step×(i+1). yOf and topAt convert
 * between tops and pixel positions, place() moves the boxes to given tops, and tops() reads the
 * tops back from where the boxes sit. A right-button drag moves a box freely within the slot
 * range, and dropping it emits dropped(), for the owner to read tops() and place the boxes again.
 */
#include "RankedBoxes.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int BoxLeft = 8;
constexpr int SlotsTop = 22; // below the group's title

} // namespace

RankedBoxes::RankedBoxes(const char* hintName, const QList<Box>& boxes, int step, QWidget* parent)
    : QGroupBox(QStringLiteral("Ordering priority"), parent)
    , m_step(step)
    , m_pitch(22) {
    int widest = 0;
    for (const Box& wanted : boxes) {
        auto* box = new QCheckBox(wanted.caption, this);
        box->setObjectName(QString::fromUtf8(wanted.name));
        box->adjustSize();
        box->installEventFilter(this);
        // The slot pitch is at least 22 pixels, or the height of the tallest box plus two.
        m_pitch = std::max(m_pitch, box->height() + 2);
        widest = std::max(widest, box->width());
        m_boxes << box;
    }
    m_hint = new QLabel(QStringLiteral("Right drag the above to rearrange"), this);
    m_hint->setObjectName(QString::fromUtf8(hintName));
    m_hint->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    m_hint->setToolTip(
        QStringLiteral("You can rearrange the priority of the ordering of the above items.  To do so, hold "
                       "the right mouse click down on an item and move it up or down."));
    m_hint->adjustSize();
    m_hint->move(BoxLeft, SlotsTop + count() * m_pitch + 4);
    widest = std::max(widest, m_hint->width());
    setMinimumSize(widest + 2 * BoxLeft + 8, SlotsTop + count() * m_pitch + m_hint->height() + 12);
    QList<int> tops;
    for (int i = 0; i < count(); ++i)
        tops << m_step * (i + 1);
    place(tops);
}

int RankedBoxes::yOf(int top) const {
    // For example, with step 16 and pitch 22: top 16 gives y 22, top 32 gives 44, and top 48 gives
    // 66.
    return SlotsTop + (top - m_step) * m_pitch / m_step;
}

int RankedBoxes::topAt(int y) const {
    // This is the inverse of yOf, rounded. For example, a box dropped at y 33 reads as top 16 +
    // round(11 × 16 / 22) = 24, between the first two slots.
    return m_step + qRound(qreal(y - SlotsTop) * m_step / m_pitch);
}

void RankedBoxes::place(const QList<int>& tops) {
    QList<int> order;
    // Boxes are matched to tops by index, and when either list is shorter, only the common length
    // is placed.
    for (int i = 0; i < count() && i < tops.size(); ++i) {
        m_boxes.at(i)->move(BoxLeft, yOf(tops.at(i)));
        order << i;
    }
    // The stable sort keeps boxes with equal tops in index order, so keyboard tab order follows
    // the ranking as shown.
    std::stable_sort(order.begin(), order.end(), [&tops](int a, int b) { return tops.at(a) < tops.at(b); });
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(m_boxes.at(order.at(i - 1)), m_boxes.at(order.at(i)));
}

QList<int> RankedBoxes::tops() const {
    QList<int> tops;
    for (const QCheckBox* box : m_boxes)
        tops << topAt(box->y());
    return tops;
}

bool RankedBoxes::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QCheckBox*>(watched);
    // Only this group's own boxes are handled, and only while dragging is allowed and the group is
    // enabled; everything else gets the default handling.
    if (!box || !m_boxes.contains(box) || !m_draggable || !isEnabled())
        return QGroupBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A left click is passed on, so it still toggles the box.
        if (mouse->button() != Qt::RightButton)
            break;
        m_dragged = box;
        // The grab point's height within the box is kept so that the box does not jump to the
        // cursor as it moves.
        m_dragOffset = mouse->position().toPoint().y();
        box->raise();
        // Grabbing the mouse sends the moves and the release to this box even when the cursor
        // leaves it.
        box->grabMouse(Qt::DragMoveCursor);
        return true;
    }
    case QEvent::MouseMove:
        if (box == m_dragged) {
            const int y = box->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()).y() - m_dragOffset;
            // The box can move from half a pitch above the first slot to half a pitch below the
            // last one; with pitch 22 and five boxes, that is y 11 to 121.
            box->move(BoxLeft, std::clamp(y, SlotsTop - m_pitch / 2, SlotsTop + (count() - 1) * m_pitch + m_pitch / 2));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (box == m_dragged && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            box->releaseMouse();
            m_dragged = nullptr;
            Q_EMIT dropped();
            return true;
        }
        break;
    default:
        break;
    }
    return QGroupBox::eventFilter(watched, event);
}
