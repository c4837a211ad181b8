/*
 * Draws the grid's row-indicator column as a narrow vertical header with fixed, non-clickable
 * sections. Each section is painted by the base header first, then the current row gets a mark
 * chosen by the query's state. All mouse events are accepted here, and only a left press is passed
 * on, as a row index, to the grid.
 */
#include "widgets/db_grid_indicator.h"

#include "data/query.h"
#include "widgets/db_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace korimo {

DbGridIndicator::DbGridIndicator(DbGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize DbGridIndicator::sizeHint() const
{
    // Only the width is fixed, at 14 pixels; the height still comes from the base header.
    return QSize(14, QHeaderView::sizeHint().height());
}

void DbGridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style may leave the painter clipped to nothing after a header section.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    Query* query = grid_->query();
    // Only the query's current row gets a mark, so nothing is drawn when there is no query or it
    // is closed.
    if (query == nullptr || !query->isOpen() || logicalIndex != query->currentIndex())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::ButtonText);
    const QPointF c = QRectF(rect).center();
    switch (query->state()) {
    case Query::State::Edit: {
        // I-beam: the row is being edited.
        painter->setPen(QPen(ink, 1.2));
        painter->drawLine(QPointF(c.x(), c.y() - 4.5), QPointF(c.x(), c.y() + 4.5));
        painter->drawLine(QPointF(c.x() - 2, c.y() - 4.5), QPointF(c.x() + 2, c.y() - 4.5));
        painter->drawLine(QPointF(c.x() - 2, c.y() + 4.5), QPointF(c.x() + 2, c.y() + 4.5));
        break;
    }
    case Query::State::Insert: {
        // Star: a new row.
        painter->setPen(QPen(ink, 1.2));
        painter->drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
        painter->drawLine(QPointF(c.x() - 3.5, c.y() - 2), QPointF(c.x() + 3.5, c.y() + 2));
        painter->drawLine(QPointF(c.x() - 3.5, c.y() + 2), QPointF(c.x() + 3.5, c.y() - 2));
        break;
    }
    // Browse and any other state: a filled triangle pointing right, 4.5 wide and 8 tall around the
    // centre.
    default: {
        QPainterPath triangle;
        triangle.moveTo(c.x() - 2, c.y() - 4);
        triangle.lineTo(c.x() + 2.5, c.y());
        triangle.lineTo(c.x() - 2, c.y() + 4);
        triangle.closeSubpath();
        painter->fillPath(triangle, ink);
        break;
    }
    }
    painter->restore();
}

void DbGridIndicator::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        grid_->indicatorPressed(logicalIndexAt(event->position().toPoint()));
}

void DbGridIndicator::mouseMoveEvent(QMouseEvent* event)
{
    // Accepting without calling the base class keeps QHeaderView from selecting or resizing
    // sections on its own.
    event->accept();
}

void DbGridIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void DbGridIndicator::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace korimo
