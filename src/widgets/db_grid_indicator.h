#pragma once

#include <QHeaderView>

namespace korimo {

class DbGrid;

// The indicator column: a triangle at the current row, an I-beam while it is edited, a star while
// it is a new row.
class DbGridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit DbGridIndicator(DbGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DbGrid* grid_;
};

} // namespace korimo
