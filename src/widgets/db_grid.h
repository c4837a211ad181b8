#pragma once

#include "data/query.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTableView>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QInputMethodEvent;
class QLineEdit;

namespace korimo {

class DbGridModel;
class DbGridDelegate;

// One column of a DbGrid: which field it shows, its title and width, and whether it takes typing.
struct DbGridColumn {
    QString fieldName;
    int width = 64;
    bool readOnly = false;
    QString title; // empty: the field name
};

// What the draw-cell handler gets for every data cell before it is painted. The grid has already
// prepared its default colours; the handler may change them.
struct DbGridDrawCell {
    int row = -1;          // 0-based row of the query's buffer
    int column = -1;       // index into DbGrid::columns()
    bool selected = false; // the current cell, while the grid shows its selection
    bool focused = false;  // the current cell of the grid that has the focus
    QColor background;
    QColor text;
};

// The data-aware grid: shows the rows of a Query in the columns the caller configures and edits
// them in place, with the keys of the classic desktop-database grids:
//  - typed text is written into the row (Field::setAsText) when the cell is left, on Enter and on
//    focus loss; a text that does not parse is shown as a message, the editor stays open with it
//    and the column keeps its value;
//  - a column of numbers takes only the keys of a number, a Chinese input method's full-width
//    digits, "。" and "，" among them; another key, or an input method's word holding one, is
//    refused with a beep and, once per burst, a message that names it and what the column takes;
//    an input method's word committed to the grid while no editor is open starts one, as a key;
//  - Esc discards the open cell's text, a second Esc the row's changes (a new row disappears);
//  - moving to another row posts a changed row; Insert starts a new row ahead of the current one;
//    typing into an empty list starts one too; Down on the last row appends one; Ctrl+Delete asks
//    "Delete record?" and on OK drops the open cell's text and deletes the current row (or has
//    the delete handler delete it), with or without an open editor;
//  - a new row nobody typed into is dropped when the grid loses the focus or the user moves up
//    out of it; Tab leaves the grid.
// Every move of the current row goes through the Query's own moves, so pending edits are posted
// on the same path whoever moves; and the grid follows the Query's signals, so code that moves,
// reopens or edits the Query directly shows at once.
//
// Events (plain callbacks, called on the GUI thread; an exception a callback throws goes to the
// error handler and never into the Qt event loop):
//  - cell click(column): a left click released on a data cell. A click on the cell that is
//    already current opens its editor instead and raises no cell click (unless the whole grid is
//    read-only, then nothing opens and the click counts). Each release of a double click is a
//    click.
//  - column enter(column): the current column changed, by mouse or keyboard.
//  - exit(): the grid (or its editor) lost the focus to another control of its window, after
//    the grid wrote the open cell and dropped an untouched new row. Focus leaving for another
//    window (a message box, say) is not an exit.
//  - draw cell(cell): for every data cell before it is painted; while it runs the Query's recNo()
//    answers the painted row's number.
//  - key down(event): every key pressed in the grid or its editor, before the grid handles it;
//    returning true swallows the key.
//  - delete row(): replaces the grid's own deletion of the current row, after the question.
//  - check text(column, text): a text typed into a cell, before it is written into the row.
//    Throwing refuses it with the exception's message, as a text the column cannot hold; false
//    refuses it without one (the user answered a question No). Either way the editor stays open
//    with the text and the column keeps its value.
//  - error(exception): an error of the Query (a failed or refused post, a failed delete) or of a
//    callback. Without a handler the grid shows it as every handler guard does: in the program's
//    error box, a refusal of the Query's post check in a plain message. A refused post leaves the
//    row as typed and the current row where it was.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    using CellClickHandler = std::function<void(int column)>;
    using ColEnterHandler = std::function<void(int column)>;
    using ExitHandler = std::function<void()>;
    using DrawCellHandler = std::function<void(DbGridDrawCell& cell)>;
    using KeyDownHandler = std::function<bool(const QKeyEvent& event)>;
    using DeleteRowHandler = std::function<void()>;
    using CheckTextHandler = std::function<bool(int column, const QString& text)>;
    using ErrorHandler = std::function<void(const std::exception& error)>;

    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    // The query shown (not owned); nullptr shows nothing.
    void setQuery(Query* query);
    Query* query() const { return query_; }

    void setColumns(const std::vector<DbGridColumn>& columns);
    // What a screen reader says for a text the column of fieldName shows, where the mark alone
    // says little (the flag "√" is read "是"); other texts are read as shown.
    void setSpokenTexts(const QString& fieldName, std::map<QString, QString> spoken);
    const std::vector<DbGridColumn>& columns() const;
    const DbGridColumn& column(int index) const;
    int columnCount() const;

    // A read-only grid takes no typing, inserting or deleting; it still moves and raises clicks.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return read_only_; }

    // A grid that cannot insert never begins a row of its own (Insert, typing into an empty list,
    // Down on the last row or in an empty list); it still edits and deletes existing rows.
    void setCanInsert(bool canInsert) { can_insert_ = canInsert; }
    bool canInsert() const { return can_insert_; }

    // Show the current cell highlighted also while the grid has no focus.
    void setAlwaysShowSelection(bool on);
    bool alwaysShowSelection() const { return always_show_selection_; }

    // The current column, an index into columns(); moving it raises column enter.
    int currentColumn() const { return current_column_; }
    void setCurrentColumn(int column);
    // The field name of the current column, empty when there are no columns.
    QString currentFieldName() const;

    // The in-place editor, when one is open.
    bool isEditing() const;
    QLineEdit* editor() const;
    // Opens the editor on the current cell (when the cell can show one).
    void showEditor();
    // Writes the open editor's text into the row and closes the editor. False, after the message
    // was shown and with the editor still open, when the text was refused.
    bool closeEditorWritingText();
    // Stores what the user typed, as moving to another row would: the open cell's text goes into
    // the row, a changed row is posted, a new row nobody typed into is dropped. False, after the
    // message was shown, when the text or the post was refused: the row keeps what was typed
    // (the refused text stays in the open editor).
    bool storePendingEdit();
    // Throws away what the user typed and has not stored: the open cell's text and the row's
    // changes (a new row disappears).
    void discardPendingEdit();
    // Does what the grid does when the focus leaves it for another control (see exit below),
    // without moving the focus: for a command pressed in a way that leaves the focus where it is
    // (a shortcut, a screen reader's "press"), which must find what was typed where a click would
    // have left it. Nothing when the grid neither has the focus nor an open editor. False, after
    // the message was shown and with the editor still open, when the typed text was refused.
    bool leave();

    void setOnCellClick(CellClickHandler handler) { on_cell_click_ = std::move(handler); }
    void setOnColEnter(ColEnterHandler handler) { on_col_enter_ = std::move(handler); }
    void setOnExit(ExitHandler handler) { on_exit_ = std::move(handler); }
    void setOnDrawColumnCell(DrawCellHandler handler) { on_draw_cell_ = std::move(handler); }
    void setOnKeyDown(KeyDownHandler handler) { on_key_down_ = std::move(handler); }
    void setOnDeleteRow(DeleteRowHandler handler) { on_delete_row_ = std::move(handler); }
    void setOnCheckText(CheckTextHandler handler) { on_check_text_ = std::move(handler); }
    void setOnError(ErrorHandler handler) { on_error_ = std::move(handler); }

signals:
    // A typed character was refused by the column's key filter (after the beep, and after the
    // message that names it, the first time in a burst).
    void keyRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;
    void reset() override;

private:
    friend class DbGridDelegate;
    friend class DbGridIndicator;

    // Rows as high as the font needs.
    void fitRowHeight();

    // Query shortcuts.
    bool queryOpen() const;
    int rowCount() const; // rows shown: the stored ones plus a new row
    int currentRow() const;
    int fieldOf(int column) const; // field index of a grid column, -1 when absent
    bool canModify() const;        // typing, inserting and deleting allowed at all
    bool columnEditable(int column) const;
    bool untouchedNewRow() const;

    // Editing.
    bool editorModified() const;
    bool writeEditorText(); // false when refused (message shown, editor kept)
    void keepRefusedText(const QString& text);
    void closeEditorDiscarding();
    void startEditing(const QString& typed);
    // The key filter: what a column of its field's type can take, a character as typed (a
    // Chinese input method's full-width digits and "。" count as the digits and the point).
    bool acceptsChar(int column, char32_t c) const;
    // The first character of the text that the column refuses, empty when it takes them all.
    std::optional<QString> refusedCharacter(int column, const QString& text) const;
    // A beep, and a message naming the character and what the current column takes, once per
    // burst of refused keys (refusal_told_): the burst ends with a character taken, the editor
    // opening or closing, or a move to another cell.
    void refuseKey(const QString& character);
    QString refusalMessage(const QString& character) const;
    bool handleEditorKey(QLineEdit* editor, QKeyEvent* event); // true when consumed
    // True when the editor must not type text: a column that takes no typing gets nothing, and a
    // character the column's type cannot hold is refused (refuseKey). Keys that type nothing
    // (control characters, shortcuts) are left to the editor.
    bool refusesTyping(const QString& text, Qt::KeyboardModifiers mods);
    // An input method's word committed into the open editor: one character the column refuses
    // takes the whole word out of the event, as refusesTyping does for a key.
    void filterCommit(QInputMethodEvent* event);
    void editorTextEdited();
    void editorCreated(QLineEdit* editor, const QModelIndex& index);

    // Keys and moves.
    void handleGridKey(QKeyEvent* event);
    bool navigate(QKeyEvent* event); // arrows and pages; true when it was such a key
    bool moveToCell(int row, int column);
    void moveUp();
    void moveDown();
    void moveRows(int delta);
    void moveColumn(int visualDelta);
    void insertRow();
    void deleteRow();
    void escape();
    void leaveByTab(bool forward);
    void indicatorPressed(int row);

    // Focus.
    void applicationFocusChanged(QWidget* old, QWidget* now);
    bool hasFocusInside() const;
    bool exitGrid(); // false when the open cell's text was refused

    // Query signals.
    void queryReset();
    void queryCurrentChanged();
    void queryRowChanged();
    void syncCurrent();
    // Tells a screen reader when the current cell reads otherwise than it did (a flag toggled in
    // place by a click or Space): the cell under the focus is renamed, and the new value spoken.
    void tellChangedCurrentCell();

    // Painting, from the delegate.
    void prepareCell(DbGridDrawCell& cell) const;

    // Errors.
    template <class F> void guarded(F&& action);
    void reportError(const std::exception& error);
    void showInvalidValue(const std::exception& error);

    DbGridModel* model_;
    DbGridDelegate* delegate_;
    QPointer<Query> query_;
    std::vector<QMetaObject::Connection> query_connections_;
    QPointer<QLineEdit> editor_;
    QString editor_original_text_;
    int current_column_ = 0;
    bool read_only_ = false;
    bool can_insert_ = true;
    bool always_show_selection_ = false;
    bool click_armed_ = false;
    bool refusal_told_ = false; // the current burst of refused keys has had its message
    bool syncing_ = false;
    bool in_exit_ = false;
    // The current cell, and what a screen reader was last able to read in it.
    int told_row_ = -1;
    int told_column_ = -1;
    QString told_text_;

    CellClickHandler on_cell_click_;
    ColEnterHandler on_col_enter_;
    ExitHandler on_exit_;
    DrawCellHandler on_draw_cell_;
    KeyDownHandler on_key_down_;
    DeleteRowHandler on_delete_row_;
    CheckTextHandler on_check_text_;
    ErrorHandler on_error_;
};

} // namespace korimo
