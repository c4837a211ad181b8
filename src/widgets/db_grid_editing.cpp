// DbGrid's in-place editor: opening it on a cell, writing its text into the row or throwing it
// away, and the characters a column takes.

#include "widgets/db_grid.h"

#include "data/query.h"
#include "widgets/db_grid_guard.h"
#include "widgets/db_grid_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>

namespace korimo {

bool DbGrid::isEditing() const
{
    return editor_ != nullptr && state() == QAbstractItemView::EditingState;
}

QLineEdit* DbGrid::editor() const
{
    return isEditing() ? editor_.data() : nullptr;
}

void DbGrid::editorCreated(QLineEdit* editor, const QModelIndex& index)
{
    editor_ = editor;
    const int field = fieldOf(index.column());
    editor_original_text_ = field >= 0 ? query_->displayText(index.row(), field) : QString();
    editor->setText(editor_original_text_);
    editor->selectAll();
    // A screen reader names the field being typed into as it names the cell: by its column.
    editor->setAccessibleName(model_->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString());
    editor->setReadOnly(!columnEditable(index.column()));
    connect(editor, &QLineEdit::textEdited, this, [this] { guarded([this] { editorTextEdited(); }); });
}

bool DbGrid::editorModified() const
{
    return isEditing() && editor_->text() != editor_original_text_;
}

void DbGrid::editorTextEdited()
{
    // The row goes into the edit state with the first key typed, so the indicator shows it and
    // Esc has a row to cancel, as in the classic grids.
    if (queryOpen() && query_->state() == Query::State::Browse && currentRow() >= 0)
        query_->edit();
}

void DbGrid::showEditor()
{
    if (isEditing()) {
        editor_->setFocus();
        return;
    }
    if (!canModify() || currentRow() < 0 || fieldOf(current_column_) < 0)
        return;
    const QModelIndex index = model_->index(currentRow(), current_column_);
    if (!index.isValid())
        return;
    if (currentIndex() != index)
        syncCurrent();
    scrollTo(index);
    edit(index);
}

void DbGrid::startEditing(const QString& typed)
{
    if (!columnEditable(current_column_))
        return;
    for (const QChar c : typed)
        if (!acceptsChar(current_column_, c)) {
            refuseKey();
            return;
        }
    // Typing into an empty list starts its first row.
    if (rowCount() == 0) {
        if (!can_insert_)
            return;
        query_->edit();
    }
    showEditor();
    if (!isEditing())
        return;
    editor_->setText(typed);
    editorTextEdited();
}

bool DbGrid::writeEditorText()
{
    if (!editorModified())
        return true;
    const int field = fieldOf(current_column_);
    if (field < 0 || currentRow() < 0)
        return true;
    const QString text = editor_->text();
    try {
        if (on_check_text_ && !on_check_text_(current_column_, text)) {
            keepRefusedText(text);
            return false;
        }
        query_->field(field).setAsText(text);
    } catch (const std::exception& e) {
        showInvalidValue(e);
        keepRefusedText(text);
        return false;
    }
    editor_original_text_ = text;
    return true;
}

void DbGrid::keepRefusedText(const QString& text)
{
    // The column keeps its value; the user gets the text back to correct it.
    if (isEditing()) {
        editor_->setFocus();
    } else {
        showEditor();
        if (isEditing())
            editor_->setText(text);
    }
}

bool DbGrid::closeEditorWritingText()
{
    if (!isEditing())
        return true;
    if (!writeEditorText())
        return false;
    closeEditorDiscarding();
    return true;
}

bool DbGrid::storePendingEdit()
{
    if (isEditing() && !closeEditorWritingText())
        return false;
    if (!queryOpen())
        return true;
    try {
        query_->checkBrowseMode();
    } catch (const std::exception& e) {
        reportError(e);
        return false;
    }
    return true;
}

void DbGrid::discardPendingEdit()
{
    closeEditorDiscarding();
    if (queryOpen())
        query_->cancel();
}

void DbGrid::closeEditorDiscarding()
{
    if (editor_ != nullptr)
        closeEditor(editor_, QAbstractItemDelegate::NoHint);
}

void DbGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == editor_)
        editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
}

void DbGrid::commitData(QWidget*)
{
    // Text is written by the grid itself (writeEditorText), never behind its back.
}

void DbGrid::reset()
{
    QWidget* open = editor_;
    editor_ = nullptr;
    // The editor is about to be hidden; a hidden focus widget would hand the focus on to the
    // next control of the window, which would look like the user leaving the grid.
    if (open != nullptr && open->hasFocus())
        setFocus();
    QTableView::reset();
}

bool DbGrid::acceptsChar(int column, QChar c) const
{
    if (!c.isPrint())
        return true;
    const int field = fieldOf(column);
    if (field < 0)
        return true;
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
    switch (query_->fieldType(field)) {
    case FieldType::Integer: return digit || sign;
    case FieldType::Float:
        return digit || sign || c == QLatin1Char('E') || c == QLatin1Char('e')
            || QString(c) == QLocale().decimalPoint();
    case FieldType::Text:
    case FieldType::DateTime: break;
    }
    return true;
}

void DbGrid::refuseKey()
{
    QApplication::beep();
    emit keyRefused();
}

} // namespace korimo
