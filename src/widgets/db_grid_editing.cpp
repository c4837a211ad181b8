// DbGrid's in-place editor: opening it on a cell, writing its text into the row or throwing it
// away, and the characters a column takes.

#include "widgets/db_grid.h"

#include "core/typed_text.h"
#include "data/query.h"
#include "platform/dialogs.h"
#include "widgets/db_grid_guard.h"
#include "widgets/db_grid_model.h"

#include <QApplication>
#include <QInputMethodEvent>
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
    refusal_told_ = false;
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
    if (const std::optional<QString> refused = refusedCharacter(current_column_, typed)) {
        refuseKey(*refused);
        return;
    }
    refusal_told_ = false;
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
    // Whatever she does next is a new start: a character refused then is told again.
    refusal_told_ = false;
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

bool DbGrid::acceptsChar(int column, char32_t typed) const
{
    if (!QChar::isPrint(typed))
        return true;
    const int field = fieldOf(column);
    if (field < 0)
        return true;
    // What a Chinese input method types for these keys counts as the key: full-width digits and
    // signs, "．" and "。" for the point, "，" (core/typed_text.h). Beyond the basic plane there is
    // nothing a number could take.
    const QChar c = QChar::requiresSurrogates(typed) ? QChar() : halfWidthChar(QChar(static_cast<char16_t>(typed)));
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
    switch (query_->fieldType(field)) {
    case FieldType::Integer: return digit || sign;
    case FieldType::Float:
        // The comma for the point where it makes a body temperature; whether it does is for the
        // field to say once the text is written.
        return digit || sign || c == QLatin1Char('E') || c == QLatin1Char('e') || c == QLatin1Char('.')
            || c == QLatin1Char(',') || QString(c) == QLocale().decimalPoint();
    case FieldType::Text:
    case FieldType::DateTime: break;
    }
    return true;
}

std::optional<QString> DbGrid::refusedCharacter(int column, const QString& text) const
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (!acceptsChar(column, c))
            return text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    return std::nullopt;
}

QString DbGrid::refusalMessage(const QString& character) const
{
    const DbGridColumn& shown = column(current_column_);
    const QString name = shown.title.isEmpty() ? shown.fieldName : shown.title;
    const QString what = character.trimmed().isEmpty() ? QStringLiteral("空格") : character;
    const int field = fieldOf(current_column_);
    if (field >= 0 && query_->fieldType(field) == FieldType::Integer)
        return QStringLiteral("“%1”只能输入整数，例如28；不能输入“%2”。").arg(name, what);
    return QStringLiteral("“%1”只能输入数字和小数点，例如36.5；不能输入“%2”。").arg(name, what);
}

void DbGrid::refuseKey(const QString& character)
{
    QApplication::beep();
    emit keyRefused();
    // Once per burst: a key held down, or pressed again before anything was taken, must not
    // bring a box per key. A character taken, the editor opening or closing, or a move to another
    // cell ends the burst.
    if (refusal_told_)
        return;
    refusal_told_ = true;
    try {
        platform::dialogs().message(this, refusalMessage(character));
    } catch (...) {
        qWarning("DbGrid: a message could not be shown");
    }
}

void DbGrid::filterCommit(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() || !columnEditable(current_column_))
        return;
    if (const std::optional<QString> refused = refusedCharacter(current_column_, event->commitString())) {
        // A word is committed whole or not at all: half of it would be a number she never typed.
        event->setCommitString(QString());
        refuseKey(*refused);
        return;
    }
    refusal_told_ = false;
}

} // namespace korimo
