// DbGrid's keys and mouse, and the moves of the current cell they make.

#include "widgets/db_grid.h"

#include "data/query.h"
#include "platform/dialogs.h"
#include "widgets/db_grid_guard.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace korimo {

bool DbGrid::event(QEvent* event)
{
    // Tab is taken before QWidget turns it into a focus move, so that the key-down handler sees
    // it and the open cell is written first.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            guarded([&] {
                if (on_key_down_ && on_key_down_(*key))
                    return;
                leaveByTab(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            });
            return true;
        }
    }
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
    return QTableView::event(event);
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    if (isEditing() && editor_->hasFocus()) {
        // A key the editor had no use for, passed on to its parents: the grid has seen it
        // already through the editor.
        event->ignore();
        return;
    }
    bool handled = true;
    guarded([&] {
        if (on_key_down_ && on_key_down_(*event))
            return;
        handleGridKey(event);
        handled = event->isAccepted();
    });
    event->setAccepted(handled);
}

void DbGrid::handleGridKey(QKeyEvent* event)
{
    event->accept();
    if (navigate(event))
        return;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier)
            insertRow();
        return;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier)
            deleteRow();
        return;
    case Qt::Key_Escape: escape(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2: showEditor(); return;
    default: break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint()
        && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        startEditing(text);
        return;
    }
    event->ignore();
}

bool DbGrid::handleEditorKey(QLineEdit* editor, QKeyEvent* event)
{
    if (on_key_down_ && on_key_down_(*event))
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape: escape(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: closeEditorWritingText(); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: leaveByTab(event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier)); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: navigate(event); return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods & Qt::ControlModifier) {
            navigate(event);
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (mods == Qt::NoModifier && editor->cursorPosition() == 0 && !editor->hasSelectedText()) {
            moveColumn(-1);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (mods == Qt::NoModifier && editor->cursorPosition() == editor->text().size() && !editor->hasSelectedText()) {
            moveColumn(1);
            return true;
        }
        return false;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            insertRow();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier) {
            deleteRow();
            return true;
        }
        return false;
    default: break;
    }
    return refusesTyping(event->text(), mods);
}

bool DbGrid::refusesTyping(const QString& text, Qt::KeyboardModifiers mods)
{
    if (text.isEmpty() || !text.front().isPrint()
        || (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (!columnEditable(current_column_))
        return true;
    if (const std::optional<QString> refused = refusedCharacter(current_column_, text)) {
        refuseKey(*refused);
        return true;
    }
    refusal_told_ = false;
    return false;
}

void DbGrid::inputMethodEvent(QInputMethodEvent* event)
{
    // An input method commits its word to the grid itself while no editor is open (the first
    // text typed into a cell): the word starts the editor, as a typed key does. Its composition
    // shows in the input method's own window until then. With the editor open, the word is the
    // editor's, whichever of the two has the focus.
    if (isEditing()) {
        QApplication::sendEvent(editor_, event);
        return;
    }
    if (event->commitString().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    guarded([&] { startEditing(event->commitString()); });
}

bool DbGrid::navigate(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up: moveUp(); return true;
    case Qt::Key_Down: moveDown(); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
        const int page = std::max(1, viewport()->height() / rowHeight - 1);
        moveRows(event->key() == Qt::Key_PageUp ? -page : page);
        return true;
    }
    case Qt::Key_Left: moveColumn(-1); return true;
    case Qt::Key_Right: moveColumn(1); return true;
    case Qt::Key_Home:
        if (ctrl)
            moveToCell(0, current_column_);
        else
            setCurrentColumn(horizontalHeader()->logicalIndex(0));
        return true;
    case Qt::Key_End:
        if (ctrl)
            moveToCell(rowCount() - 1, current_column_);
        else
            setCurrentColumn(horizontalHeader()->logicalIndex(columnCount() - 1));
        return true;
    default: return false;
    }
}

bool DbGrid::moveToCell(int row, int column)
{
    if (isEditing() && (row != currentRow() || column != current_column_) && !closeEditorWritingText())
        return false;
    if (queryOpen() && row >= 0 && row != currentRow()) {
        try {
            // The Query's own move: it posts a changed row and drops an untouched new one.
            query_->moveTo(row);
        } catch (const std::exception& e) {
            reportError(e);
            syncCurrent();
            return false;
        }
    }
    setCurrentColumn(column);
    return true;
}

void DbGrid::moveUp()
{
    if (!queryOpen() || (isEditing() && !closeEditorWritingText()))
        return;
    const int row = currentRow();
    if (row < 0 || (row == 0 && query_->state() == Query::State::Browse))
        return;
    try {
        // From a new row nobody typed into, moving up drops it.
        query_->moveTo(std::max(row - 1, 0));
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void DbGrid::moveDown()
{
    if (!queryOpen() || (isEditing() && !closeEditorWritingText()))
        return;
    const int row = currentRow();
    const int rows = rowCount();
    try {
        if (untouchedNewRow()) {
            // An empty new row at the end stays; one inserted ahead of a row gives way to it.
            if (row < rows - 1)
                query_->cancel();
            return;
        }
        if (row >= 0 && row < rows - 1) {
            query_->moveTo(row + 1);
            return;
        }
        // On the last row, or in an empty list, the classic grid appends a new row (append
        // posts the current one first).
        if (canModify() && can_insert_)
            query_->append();
        else
            query_->checkBrowseMode();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void DbGrid::moveRows(int delta)
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    const int target = std::clamp(currentRow() + delta, 0, rows - 1);
    if (target != currentRow())
        moveToCell(target, current_column_);
}

void DbGrid::moveColumn(int visualDelta)
{
    const int visual = horizontalHeader()->visualIndex(current_column_) + visualDelta;
    if (visual < 0 || visual >= columnCount())
        return;
    setCurrentColumn(horizontalHeader()->logicalIndex(visual));
}

void DbGrid::insertRow()
{
    if (!canModify() || !can_insert_ || (isEditing() && !closeEditorWritingText()))
        return;
    try {
        query_->insert();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void DbGrid::deleteRow()
{
    if (!canModify() || rowCount() == 0)
        return;
    if (!platform::dialogs().confirmOkCancel(this, QStringLiteral("Delete record?")))
        return;
    closeEditorDiscarding();
    if (!queryOpen())
        return;
    try {
        if (on_delete_row_)
            on_delete_row_();
        else
            query_->remove();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void DbGrid::escape()
{
    if (isEditing()) {
        const bool typed = editorModified();
        closeEditorDiscarding();
        if (typed)
            return;
    }
    if (queryOpen() && query_->state() != Query::State::Browse)
        query_->cancel();
}

void DbGrid::leaveByTab(bool forward)
{
    if (isEditing() && !closeEditorWritingText())
        return;
    setFocus(Qt::TabFocusReason);
    // The view's own Tab navigation is off, so this moves the focus to the next control.
    focusNextPrevChild(forward);
}

void DbGrid::indicatorPressed(int row)
{
    setFocus(Qt::MouseFocusReason);
    guarded([&] {
        if (row >= 0)
            moveToCell(row, current_column_);
    });
}

// ---------------------------------------------------------------------------------------------
// Mouse

void DbGrid::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    click_armed_ = false;
    if (event->button() != Qt::LeftButton)
        return;
    guarded([&] {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid())
            return;
        if (index.row() == currentRow() && index.column() == current_column_) {
            // A click on the current cell opens its editor and is no cell click; a grid that
            // cannot open one lets the click count.
            if (canModify() && fieldOf(current_column_) >= 0) {
                showEditor();
                return;
            }
            click_armed_ = true;
            return;
        }
        click_armed_ = moveToCell(index.row(), index.column());
    });
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: the cell is current already, yet the release counts
    // as a click of its own and no editor opens.
    event->accept();
    click_armed_ = false;
    if (event->button() != Qt::LeftButton)
        return;
    guarded([&] {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid())
            return;
        if (index.row() == currentRow() && index.column() == current_column_)
            click_armed_ = true;
        else
            click_armed_ = moveToCell(index.row(), index.column());
    });
}

void DbGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !click_armed_)
        return;
    click_armed_ = false;
    if (!indexAt(event->position().toPoint()).isValid() || !on_cell_click_)
        return;
    const int column = current_column_;
    guarded([&] { on_cell_click_(column); });
}

void DbGrid::mouseMoveEvent(QMouseEvent* event)
{
    // No drag selection: the grid has one current cell and nothing else.
    event->accept();
}

} // namespace korimo
