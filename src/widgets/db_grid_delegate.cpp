#include "widgets/db_grid_delegate.h"

#include "widgets/db_grid.h"
#include "widgets/db_grid_guard.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace korimo {

DbGridDelegate::DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid)
{
}

void DbGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    DbGridDrawCell cell;
    cell.row = index.row();
    cell.column = index.column();
    grid_->prepareCell(cell);

    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, cell.background);
    painter->setPen(cell.text);
    painter->setFont(option.font);
    const int alignment = index.data(Qt::TextAlignmentRole).toInt();
    painter->drawText(option.rect.adjusted(2, 0, -2, 0), alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    if (cell.focused) {
        QStyleOptionFocusRect focus;
        focus.initFrom(grid_);
        focus.rect = option.rect.adjusted(1, 1, -1, -1);
        focus.backgroundColor = cell.background;
        grid_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, grid_);
    }
    painter->restore();
}

QWidget* DbGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // The text stays where the cell showed it: a number does not jump to the left when edited.
    const auto cellAlignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    editor->setAlignment((cellAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    grid_->editorCreated(editor, index);
    return editor;
}

bool DbGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor == nullptr)
        return false;
    if (event->type() == QEvent::InputMethod) {
        // An input method's word passes the key filter as its keys would; what it still
        // composes goes on to the editor.
        grid_->guarded([&] { grid_->filterCommit(static_cast<QInputMethodEvent*>(event)); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Every key of the editor goes to the grid first; what it does not take, the line edit
    // types. The base class's own Return, Tab and focus-out handling is deliberately not used:
    // the grid decides when text is written and keeps the editor when the text is refused.
    bool consumed = true;
    grid_->guarded([&] { consumed = grid_->handleEditorKey(editor, static_cast<QKeyEvent*>(event)); });
    return consumed;
}

} // namespace korimo
