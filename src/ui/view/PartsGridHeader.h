#pragma once

#include <QHeaderView>

// The column headers of the parts grid in the header style (blue, white bold text): captions
// wrap at their words within the column's width, sit at the bottom of the header and take the
// alignment the model gives them; the header is as high as its tallest caption.
class PartsGridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit PartsGridHeader(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    // The width the longest word of a caption needs, so that no word is cut.
    int captionWordWidth(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString caption(int logicalIndex) const;
    int captionHeight(int logicalIndex, int width) const;
    // Asks the grid to lay out again when the captions need another height.
    void followCaptionHeight();

    int m_height = 0;
};
