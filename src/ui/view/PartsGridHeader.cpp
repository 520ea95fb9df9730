#include "PartsGridHeader.h"

#include "book/DisplayStyles.h"

#include <QAbstractItemView>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int horizontalMargin = 3;
constexpr int verticalMargin = 2;

QColor colour(unsigned rgb) {
    return QColor(QRgb(rgb));
}

} // namespace

PartsGridHeader::PartsGridHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("tvPartsHeader"));
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignBottom);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionResized, this, &PartsGridHeader::followCaptionHeight);
    connect(this, &QHeaderView::sectionCountChanged, this, &PartsGridHeader::followCaptionHeight);
}

void PartsGridHeader::setModel(QAbstractItemModel* model) {
    QHeaderView::setModel(model);
    // A caption that changes (the old price date, the imported description) may need more lines.
    if (model != nullptr)
        connect(model, &QAbstractItemModel::headerDataChanged, this, &PartsGridHeader::followCaptionHeight,
                Qt::UniqueConnection);
}

QString PartsGridHeader::caption(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

int PartsGridHeader::captionHeight(int logicalIndex, int width) const {
    const QRect room(0, 0, std::max(1, width - 2 * horizontalMargin), 100000);
    return fontMetrics().boundingRect(room, Qt::TextWordWrap, caption(logicalIndex)).height();
}

int PartsGridHeader::captionWordWidth(int logicalIndex) const {
    int widest = 0;
    const QStringList words = caption(logicalIndex).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words)
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    return widest + 2 * horizontalMargin + 2;
}

QSize PartsGridHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    int tallest = fontMetrics().height();
    for (int section = 0; section < count(); ++section) {
        if (!isSectionHidden(section))
            tallest = std::max(tallest, captionHeight(section, sectionSize(section)));
    }
    size.setHeight(tallest + 2 * verticalMargin + 1);
    return size;
}

void PartsGridHeader::followCaptionHeight() {
    const int height = sizeHint().height();
    if (height == m_height)
        return;
    m_height = height;
    updateGeometry();
    if (auto* view = qobject_cast<QAbstractItemView*>(parentWidget()))
        QMetaObject::invokeMethod(view, "updateGeometries", Qt::QueuedConnection);
}

void PartsGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid())
        return;
    const DisplayStyle& style = FindDisplayStyle(QString::fromUtf8(Style::BlueBoldWhite));
    painter->save();
    painter->fillRect(rect, colour(style.background));
    // Thin lighter lines keep the captions of neighbouring columns apart.
    painter->setPen(colour(style.background).lighter(170));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    QFont font = this->font();
    font.setBold(style.bold);
    painter->setFont(font);
    painter->setPen(colour(style.text));
    const QVariant alignment =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole) : QVariant();
    const int flags = (alignment.isValid() ? alignment.toInt() : int(defaultAlignment())) | Qt::TextWordWrap;
    painter->drawText(rect.adjusted(horizontalMargin, verticalMargin, -horizontalMargin, -verticalMargin), flags,
                      caption(logicalIndex));
    painter->restore();
}
