/*
 * Drives DbGrid through the DbGridTest fixture with real key clicks, mouse clicks and focus
 * changes. Each result is checked on three levels: what the grid shows, the state and position of
 * the Query behind it, and what the database holds. Covered are moving between rows, Escape,
 * Insert and Ctrl+Delete, dropping untouched new rows and leaving the grid. Key filters, value
 * checks, the click, column-enter, key-down and draw-cell handlers, and error reporting are
 * covered too. ScriptedDialogs answers the dialogs, and the tests compare the texts it records.
 */
#include "db_grid_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------------

TEST_F(DbGridTest, ShowsTitlesWidthsAndFormattedValues)
{
    addCycles(1);
    addDays(1, 1);
    open(QStringLiteral("select * from Heat"), kDayColumns);
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("体温"));
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_EQ(grid->columnWidth(5), 81);
    EXPECT_EQ(shown(0, 1), QStringLiteral("2010/1/1")); // zh_CN short date
    EXPECT_EQ(shown(0, 2), QStringLiteral("36.5"));
    // 月经 was never written by addDays and shows as －.
    EXPECT_EQ(shown(0, 3), QStringLiteral("－"));
    EXPECT_TRUE(grid->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_TRUE(grid->showGrid());
}

TEST_F(DbGridTest, MovingToAnotherRowPostsTheChangedRow)
{
    openCycles(3);
    struct Case {
        const char* how;
        std::function<void()> move;
        int rowAfter;
    };
    // The cases run one after another on the same grid, each starting on the row the one before
    // left: 0, 1 and 2 in turn.
    const std::vector<Case> cases{
        {"Down", [this] { key(Qt::Key_Down); }, 1},
        {"click on another row", [this] { click(2, kNote); }, 2},
        {"Up", [this] { key(Qt::Key_Up); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Recorded before the move so the check below reads the edited row, whose 编号 it takes to
        // be row + 1, the order addCycles inserted it in.
        const int row = query->currentIndex();
        grid->setCurrentColumn(kNote);
        // Typing into a browsed cell opens the editor and puts the query into Edit.
        type(QStringLiteral("moved"));
        ASSERT_TRUE(grid->isEditing());
        EXPECT_EQ(query->state(), State::Edit);
        // Leaving the row must close the editor and post the row, and both the query and the grid
        // must land on the new row.
        c.move();
        EXPECT_FALSE(grid->isEditing());
        EXPECT_EQ(query->state(), State::Browse);
        EXPECT_EQ(query->currentIndex(), c.rowAfter);
        EXPECT_EQ(grid->currentIndex().row(), c.rowAfter);
        EXPECT_EQ(stored(QStringLiteral("select 说明 from Comment where 编号=%1").arg(row + 1)),
                  QStringLiteral("moved"));
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbGridTest, EscapeDiscardsTheCellTextThenTheRowChanges)
{
    openCycles(2);
    grid->setCurrentColumn(kNote);
    type(QStringLiteral("kept"));
    // Return writes the cell into the row buffer and closes the editor; the row itself stays
    // unposted.
    key(Qt::Key_Return);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(shown(0, kNote), QStringLiteral("kept"));

    key(Qt::Key_Left);
    type(QStringLiteral("99"));
    ASSERT_TRUE(grid->isEditing());
    // Left moved to 天数. This first Escape drops only that cell's text and leaves the row in Edit,
    // still holding "kept".
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(shown(0, kDays), QStringLiteral("28"));
    EXPECT_EQ(shown(0, kNote), QStringLiteral("kept"));
    EXPECT_EQ(query->state(), State::Edit);

    // The second Escape cancels the whole row, so "kept" is gone from the screen, and the database
    // never saw it.
    key(Qt::Key_Escape);
    EXPECT_EQ(query->state(), State::Browse);
    EXPECT_EQ(shown(0, kNote), QStringLiteral("c0"));
    EXPECT_EQ(stored(QStringLiteral("select 说明 from Comment where 编号=1")), QStringLiteral("c0"));
}

TEST_F(DbGridTest, EscapeOnANewRowRemovesIt)
{
    openCycles(2);
    grid->setCurrentColumn(kNote);
    key(Qt::Key_Insert);
    type(QStringLiteral("new"));
    key(Qt::Key_Return);
    EXPECT_EQ(query->state(), State::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Return left the new row in Insert with no editor open, so a single Escape removes it and
    // nothing reaches the table.
    key(Qt::Key_Escape);
    EXPECT_EQ(query->state(), State::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from Comment")), QStringLiteral("2"));
}

TEST_F(DbGridTest, InsertStartsANewRowAheadOfTheCurrentOne)
{
    openCycles(3);
    click(1, kNote);
    // Insert opens the new row at the current position 1, which pushes the former row 1 (c1) down
    // to 2.
    key(Qt::Key_Insert);
    EXPECT_EQ(query->state(), State::Insert);
    EXPECT_EQ(query->currentIndex(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(shown(1, kNote), QString());
    EXPECT_EQ(shown(2, kNote), QStringLiteral("c1"));
}

TEST_F(DbGridTest, TypingIntoAnEmptyListStartsARow)
{
    open(QStringLiteral("select * from Comment"), kCycleColumns);
    ASSERT_EQ(grid->model()->rowCount(), 0);
    grid->setCurrentColumn(kDays);
    // With no row, the first typed character appends one in Insert before the editor opens.
    type(QStringLiteral("30"));
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(query->state(), State::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    key(Qt::Key_Return);
    EXPECT_EQ(shown(0, kDays), QStringLiteral("30"));
    // A row that was typed into survives the focus loss; storing it is the window's business.
    other->setFocus();
    EXPECT_EQ(query->state(), State::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(DbGridTest, CtrlDeleteAsksAndDeletesOnOk)
{
    struct Case {
        bool ok;
        int rowsAfter;
    };
    // Each pass opens a fresh grid over three rows and answers the confirmation with OK or Cancel.
    // dialogs.answer primes the reply before the key brings up the box.
    for (const Case c : {Case{true, 2}, Case{false, 3}}) {
        SCOPED_TRACE(c.ok ? "OK" : "Cancel");
        dialogs.clear();
        openCycles(3);
        click(1, kStart);
        dialogs.answer(c.ok);
        key(Qt::Key_Delete, Qt::ControlModifier);
        // Exactly one OK/Cancel box, with this text, shows in either case.
        ASSERT_EQ(dialogs.texts(Kind::OkCancel), QStringList{QStringLiteral("Delete record?")});
        EXPECT_EQ(grid->model()->rowCount(), c.rowsAfter);
        EXPECT_EQ(stored(QStringLiteral("select count(*) from Comment")), QString::number(c.rowsAfter));
        EXPECT_EQ(stored(QStringLiteral("select count(*) from Comment where 说明='c1'")),
                  c.ok ? QStringLiteral("0") : QStringLiteral("1"));
        // Emptying the table lets the next pass start from three rows again. The rows are checked
        // by note text, so new 编号 values do not matter.
        conn.execute(QStringLiteral("delete from Comment"));
    }
}

TEST_F(DbGridTest, CtrlDeleteInAnEmptyListAsksNothing)
{
    open(QStringLiteral("select * from Comment"), kCycleColumns);
    // With no row there is nothing to delete, so neither a box nor an error appears.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbGridTest, UntouchedNewRowIsDroppedWhenTheGridLosesTheFocus)
{
    openCycles(3);
    click(1, kNote);
    key(Qt::Key_Insert);
    ASSERT_EQ(grid->model()->rowCount(), 4);
    // Moving the focus away drops the new row nobody typed into and returns to the row that was
    // current before Insert.
    other->setFocus();
    EXPECT_EQ(query->state(), State::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(query->currentIndex(), 1); // the row that was current before Insert
    // The exit event comes after the drop.
    ASSERT_EQ(exitStates.size(), 1u);
    EXPECT_EQ(exitStates[0], State::Browse);
    EXPECT_EQ(exitRows[0], 3);
}

TEST_F(DbGridTest, MessageBoxTakingTheFocusIsNoExit)
{
    openCycles(1);
    // Another top-level window taking activation leaves the inserted row in place and raises no
    // exit event, unlike a move to a widget of the same window.
    key(Qt::Key_Insert);
    QWidget box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_TRUE(exitStates.empty());
    EXPECT_EQ(query->state(), State::Insert);
}

TEST_F(DbGridTest, UntouchedNewRowIsDroppedMovingUp)
{
    openCycles(3);
    struct Case {
        const char* how;
        std::function<void()> start;
        int rowAfter;
    };
    // The cases run in sequence on one grid, each dropping its row before the next. An Up from a
    // row inserted ahead of row 1 lands on row 0. A row inserted ahead of row 0 has nothing above
    // it and stays at 0. A row appended after row 2 goes back to 2.
    const std::vector<Case> cases{
        {"Insert ahead of row 1",
         [this] {
             click(1, kNote);
             key(Qt::Key_Insert);
         },
         0},
        {"Insert ahead of row 0",
         [this] {
             click(0, kNote);
             key(Qt::Key_Insert);
         },
         0},
        {"appended by Down on the last row",
         [this] {
             click(2, kNote);
             key(Qt::Key_Down);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.start();
        ASSERT_EQ(query->state(), State::Insert);
        key(Qt::Key_Up);
        EXPECT_EQ(query->state(), State::Browse);
        EXPECT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(query->currentIndex(), c.rowAfter);
    }
    // None of the dropped rows was stored.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from Comment")), QStringLiteral("3"));
}

TEST_F(DbGridTest, DownOnTheLastRowAppendsANewRow)
{
    openCycles(3);
    click(2, kNote);
    key(Qt::Key_Down);
    EXPECT_EQ(query->state(), State::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(query->currentIndex(), 3);
    // An empty new row at the end stays where it is.
    key(Qt::Key_Down);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(query->currentIndex(), 3);
    // Typed into, Down stores it and starts a further row.
    type(QStringLiteral("x"));
    key(Qt::Key_Down);
    // Down posts the typed row, so the table holds four rows, and a fifth, empty row sits in
    // Insert at index 4.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from Comment")), QStringLiteral("4"));
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(query->currentIndex(), 4);
    EXPECT_EQ(query->state(), State::Insert);
}

TEST_F(DbGridTest, DownInAnEmptyListStartsARow)
{
    open(QStringLiteral("select * from Comment"), kCycleColumns);
    // Down with no rows appends the first one.
    key(Qt::Key_Down);
    EXPECT_EQ(query->state(), State::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(DbGridTest, IndicatorMarksTheCurrentRowDifferentlyForEachState)
{
    openCycles(2);
    click(1, kNote);
    // Grabs the vertical-header section of row 1, where the current-row marker is drawn.
    const auto marker = [this] {
        QHeaderView* indicator = grid->verticalHeader();
        const QRect section(0, indicator->sectionViewportPosition(1), indicator->width(), indicator->sectionSize(1));
        return indicator->viewport()->grab(section).toImage();
    };
    const QImage browsing = marker();
    type(QStringLiteral("x"));
    ASSERT_EQ(query->state(), State::Edit);
    const QImage editing = marker();
    // Two Escapes: one closes the editor, the other cancels the edit, which returns row 1 to
    // Browse.
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    key(Qt::Key_Insert);
    ASSERT_EQ(query->state(), State::Insert);
    const QImage inserting = marker();
    // Escape cancels the insert and row 1 is current again, so the marker must match the first
    // browsing picture.
    key(Qt::Key_Escape);
    const QImage browsingAgain = marker();
    EXPECT_NE(browsing, editing);
    EXPECT_NE(browsing, inserting);
    EXPECT_NE(editing, inserting);
    EXPECT_EQ(browsing, browsingAgain);
    // Other rows carry no marker.
    click(0, kNote);
    // With row 0 current, row 1's section loses the marker and differs from the browsing picture.
    EXPECT_NE(marker(), browsing);
}

TEST_F(DbGridTest, KeyDownHandlerCanSwallowTheKey)
{
    openCycles(3);
    // The main window's guard: Down on the last row never reaches the grid.
    grid->setOnKeyDown(
        [this](const QKeyEvent& e) { return e.key() == Qt::Key_Down && query->recNo() >= query->recordCount(); });
    // recNo counts from 1, so on row 2 of three it equals recordCount, and the handler returns
    // true to swallow the key.
    click(2, kNote);
    key(Qt::Key_Down);
    EXPECT_EQ(query->state(), State::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Also while the editor is open.
    type(QStringLiteral("a"));
    ASSERT_TRUE(grid->isEditing());
    key(Qt::Key_Down);
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Elsewhere Down passes on.
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    // From row 1, recNo 2 is below 3, so Down reaches the grid and moves to row 2.
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(query->currentIndex(), 2);
}

TEST_F(DbGridTest, ReadOnlyColumnsTakeNoTyping)
{
    addCycles(1);
    addDays(1, 2);
    open(QStringLiteral("select * from Heat"), kDayColumns);
    // In kDayColumns only 序号 and 日期 are read-only.
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        grid->setCurrentColumn(column);
        type(QStringLiteral("5"));
        if (grid->isEditing()) { // a read-only editor may show, but it takes nothing
            EXPECT_EQ(grid->editor()->text(), shown(0, column));
        }
        // Whatever the editor does, the query never leaves Browse.
        EXPECT_EQ(query->state(), State::Browse);
        key(Qt::Key_Escape);
    }
    // The first day's 序号 is still 1 in the table.
    EXPECT_EQ(stored(QStringLiteral("select 序号 from Heat where 序号=1")), QStringLiteral("1"));
}

TEST_F(DbGridTest, ReadOnlyGridTakesNoTypingInsertingOrDeleting)
{
    openCycles(2);
    // With the grid read-only, typing, Insert, Ctrl+Delete, Down from the last row and Return all
    // do nothing: no editor, no new row and no box.
    grid->setReadOnly(true);
    grid->setCurrentColumn(kNote);
    type(QStringLiteral("x"));
    EXPECT_FALSE(grid->isEditing());
    key(Qt::Key_Insert);
    key(Qt::Key_Delete, Qt::ControlModifier);
    click(1, kNote);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(query->state(), State::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(dialogs.shown().empty());
    // Clicks on the current cell still count: no editor can take them.
    clicks.clear();
    // Row 1 is already current from the click above, so in a writable grid this click would open
    // the editor; here it raises the click instead.
    click(1, kNote);
    EXPECT_EQ(clicks, std::vector<int>{kNote});
}

TEST_F(DbGridTest, KeyFiltersRefuseWhatTheColumnCannotTake)
{
    addCycles(1);
    addDays(1, 1);
    open(QStringLiteral("select * from Heat"), kAllTypesColumns);
    // Counts keyRefused signals, one for each refused character.
    QSignalSpy refused(grid, &DbGrid::keyRefused);
    struct Case {
        int column;
        char c;
        bool accepted;
    };
    // Integer columns take digits and signs only. The float column also takes '.', ',', 'e' and
    // 'E', and the text column takes anything. The date column takes any character at this stage;
    // a wrong date is caught when the value is written, as the next test shows.
    const std::vector<Case> cases{
        {0, '7', true}, {0, '+', true},  {0, '-', true}, {0, 'a', false}, {0, '.', false},
        {2, '3', true}, {2, '.', true},  {2, 'e', true}, {2, 'E', true},  {2, '-', true},
        {2, ',', true}, {2, 'x', false}, {3, ',', true}, {3, 'x', true},  {1, 'x', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.c) + " in column " + std::to_string(c.column));
        grid->setCurrentColumn(c.column);
        // Starting the editor by typing.
        refused.clear();
        // Sent to the grid itself, as the first character that opens the editor.
        QTest::keyClick(grid, c.c);
        EXPECT_EQ(grid->isEditing(), c.accepted);
        EXPECT_EQ(refused.count(), c.accepted ? 0 : 1);
        if (grid->isEditing()) {
            EXPECT_EQ(grid->editor()->text(), QString(QLatin1Char(c.c)));
        }
        // The first Escape closes an open editor, the second cancels any edit the character
        // started, so each case starts in Browse.
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        // Typing into an open editor.
        refused.clear();
        // F2 opens the editor on the current text, and End puts the caret after it so that an
        // accepted character is appended.
        key(Qt::Key_F2);
        ASSERT_TRUE(grid->isEditing());
        const QString before = grid->editor()->text();
        key(Qt::Key_End);
        QTest::keyClick(grid->editor(), c.c);
        EXPECT_EQ(grid->editor()->text(), c.accepted ? before + QLatin1Char(c.c) : before);
        EXPECT_EQ(refused.count(), c.accepted ? 0 : 1);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        ASSERT_EQ(query->state(), State::Browse);
    }
}

TEST_F(DbGridTest, InvalidValueIsRefusedWithItsMessageAndTheValueKept)
{
    addCycles(1);
    addDays(1, 2);
    open(QStringLiteral("select * from Heat"), kAllTypesColumns);
    struct Value {
        int column;
        QString text;
        QString message;
        QString kept;
    };
    // Each value passes the key filter yet fails conversion. The message names the field for
    // numbers but not for dates. kept is the cell's display before the attempt.
    const std::vector<Value> values{
        {0, QStringLiteral("+"), QStringLiteral("'+' is not a valid integer value for field '序号'"),
         QStringLiteral("1")},
        {1, QStringLiteral("abc"), QStringLiteral("'abc' is not a valid date and time"), QStringLiteral("2010/1/1")},
        {2, QStringLiteral("3..6"), QStringLiteral("'3..6' is not a valid floating point value for field '体温'"),
         QStringLiteral("36.5")},
    };
    struct Way {
        const char* name;
        std::function<void()> write;
    };
    // Every way of writing the cell must be refused alike: Enter, Down, a click on row 1 and
    // moving the focus to the line edit.
    const std::vector<Way> ways{
        {"Enter", [this] { key(Qt::Key_Return); }},
        {"leaving the cell", [this] { key(Qt::Key_Down); }},
        {"click on another row", [this] { click(1, 3); }},
        {"focus loss", [this] { other->setFocus(); }},
    };
    for (const Value& v : values)
        for (const Way& w : ways) {
            SCOPED_TRACE(v.text.toStdString() + " by " + w.name);
            dialogs.clear();
            exitStates.clear();
            grid->setCurrentColumn(v.column);
            type(v.text);
            ASSERT_TRUE(grid->isEditing());
            w.write();
            // A refusal shows exactly one message and keeps the editor open with the typed text.
            // The focus stays in the grid, no exit event fires and row 0 stays current.
            EXPECT_EQ(dialogs.texts(Kind::Message), QStringList{v.message});
            EXPECT_TRUE(grid->isEditing());
            if (grid->isEditing()) {
                EXPECT_EQ(grid->editor()->text(), v.text);
            }
            EXPECT_TRUE(focusInGrid());
            EXPECT_TRUE(exitStates.empty());
            EXPECT_EQ(query->currentIndex(), 0);
            EXPECT_EQ(shown(0, v.column), v.kept);
            // Back to Browse before the next pair, so each pair starts from the same row.
            key(Qt::Key_Escape);
            key(Qt::Key_Escape);
            ASSERT_FALSE(grid->isEditing());
            ASSERT_EQ(query->state(), State::Browse);
        }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbGridTest, TheTextCheckRefusesWithAMessageOrWithoutOneAndTheTextStays)
{
    addCycles(1);
    addDays(1, 2);
    open(QStringLiteral("select * from Heat"), kAllTypesColumns);
    std::vector<std::pair<int, QString>> checked;
    // The check runs before the value is written. Throwing shows the Error's message in a box,
    // returning false refuses without one, and true lets the text through.
    grid->setOnCheckText([&](int column, const QString& text) {
        checked.emplace_back(column, text);
        if (text == QLatin1String("99"))
            throw Error(QStringLiteral("99 is refused"));
        return text != QLatin1String("42"); // as if the user had answered No
    });
    struct Case {
        QString text;
        QStringList messages;
        bool written;
    };
    // The written case comes last, so each refused case starts from the stored 36.5.
    const Case cases[] = {
        {QStringLiteral("99"), {QStringLiteral("99 is refused")}, false},
        {QStringLiteral("42"), {}, false},
        {QStringLiteral("37"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dialogs.clear();
        checked.clear();
        grid->setCurrentColumn(2);
        type(c.text);
        key(Qt::Key_Return);
        // The check is called once per Return, with the column and the raw editor text.
        EXPECT_EQ(checked, (std::vector<std::pair<int, QString>>{{2, c.text}}));
        EXPECT_EQ(dialogs.texts(Kind::Message), c.messages);
        EXPECT_EQ(grid->isEditing(), !c.written);
        if (grid->isEditing()) {
            EXPECT_EQ(grid->editor()->text(), c.text);
            EXPECT_EQ(shown(0, 2), QStringLiteral("36.5")) << "the column keeps its value";
            key(Qt::Key_Escape);
            key(Qt::Key_Escape);
        } else {
            EXPECT_EQ(shown(0, 2), c.text);
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbGridTest, FocusLossWritesTheOpenCellBeforeTheExitEvent)
{
    openCycles(2);
    grid->setCurrentColumn(kNote);
    // exitRows gets 1 when the exit handler already sees "zz" in the field, which shows the cell
    // was written before the event.
    grid->setOnExit(
        [this] { exitRows.push_back(query->fieldByName(QStringLiteral("说明")).asText() == QLatin1String("zz")); });
    type(QStringLiteral("zz"));
    other->setFocus();
    EXPECT_FALSE(grid->isEditing());
    // The row is written to the buffer but not posted: focus loss keeps Edit.
    EXPECT_EQ(query->state(), State::Edit);
    EXPECT_EQ(exitRows, std::vector<int>{1});
}

TEST_F(DbGridTest, TabLeavesTheGrid)
{
    openCycles(2);
    // Tab moves the focus to the line edit, the next widget, and raises one exit event.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(exitStates.size(), 1u);
    // Also from an open editor, whose text is written on the way out.
    grid->setFocus();
    grid->setCurrentColumn(kNote);
    type(QStringLiteral("t"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(shown(0, kNote), QStringLiteral("t"));
}

TEST_F(DbGridTest, ClickOnTheCurrentCellOpensTheEditorAndRaisesNoClick)
{
    openCycles(3);
    // The first click only makes the cell current and raises the click handler.
    click(1, kNote);
    EXPECT_EQ(clicks, std::vector<int>{kNote});
    EXPECT_FALSE(grid->isEditing());
    // A click on the cell that is already current opens the editor instead and reports no click.
    click(1, kNote);
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(clicks, std::vector<int>{kNote});
    key(Qt::Key_Escape);

    // Titles and the indicator column are no data cells.
    clicks.clear();
    // Clicking the 天数 title leaves the current column alone. Clicking row 2 in the vertical header
    // moves the query there. Neither counts as a cell click.
    const QHeaderView* titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(titles->sectionViewportPosition(kDays) + 5, titles->height() / 2));
    EXPECT_EQ(grid->currentColumn(), kNote);
    const QHeaderView* indicator = grid->verticalHeader();
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(indicator->width() / 2, indicator->sectionViewportPosition(2) + 3));
    EXPECT_EQ(query->currentIndex(), 2);
    EXPECT_TRUE(clicks.empty());

    // Each release of a double click is a click, and no editor opens.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, kDays));
    // The single click made (0, 天数) current, so this double click lands on the current cell. It
    // still opens no editor, and two clicks are reported in all.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, kDays));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, kDays));
    EXPECT_EQ(clicks, (std::vector<int>{kDays, kDays}));
    EXPECT_FALSE(grid->isEditing());
}

TEST_F(DbGridTest, TheEditorShowsItsTextWhereTheCellShowsIt)
{
    addCycles(1);
    addDays(1, 1);
    open(QStringLiteral("select * from Heat"), kAllTypesColumns);
    struct Case {
        int column;
        Qt::Alignment alignment; // numbers line up on their last digit
    };
    // Columns 0 and 2 hold numbers, column 1 a date and column 3 text.
    for (const Case& c :
         {Case{0, Qt::AlignRight}, Case{1, Qt::AlignLeft}, Case{2, Qt::AlignRight}, Case{3, Qt::AlignLeft}}) {
        grid->setCurrentColumn(c.column);
        grid->showEditor();
        ASSERT_TRUE(grid->isEditing()) << c.column;
        // Only the horizontal bits are compared, since a vertical alignment may be set as well.
        EXPECT_EQ(grid->editor()->alignment() & Qt::AlignHorizontal_Mask, c.alignment) << c.column;
        key(Qt::Key_Escape);
    }
}

TEST_F(DbGridTest, ColumnEnterFollowsTheCurrentColumn)
{
    openCycles(2);
    // Right from 起始日期 enters 天数 and the click enters 说明. Down keeps the column and raises nothing.
    // Home returns to 起始日期.
    key(Qt::Key_Right);
    click(1, kNote);
    key(Qt::Key_Down); // another row, same column: no column enter
    key(Qt::Key_Home);
    EXPECT_EQ(colEnters, (std::vector<int>{kDays, kNote, kStart}));
    // Columns dragged to another place: Right follows what the user sees.
    grid->horizontalHeader()->moveSection(kNote, 0);
    colEnters.clear();
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    EXPECT_EQ(colEnters, (std::vector<int>{kNote, kStart}));
}

TEST_F(DbGridTest, DrawCellSeesThePaintedRowAsRecNo)
{
    openCycles(5);
    click(2, kDays);
    std::map<int, int> recNos;
    std::vector<std::pair<int, int>> selected;
    // Called for each painted cell. Reading recNo inside shows that the query sits on the painted
    // row while that row is painted.
    grid->setOnDrawColumnCell([&](DbGridDrawCell& c) {
        recNos[c.row] = query->recNo();
        if (c.selected)
            selected.emplace_back(c.row, c.column);
        c.background = QColor(227, 223, 224);
    });
    // grab() paints the whole grid offscreen, calling the handler for every visible cell.
    grid->grab();
    ASSERT_EQ(recNos.size(), 5u);
    for (const auto& [row, recNo] : recNos)
        EXPECT_EQ(recNo, row + 1);
    // Only the current cell, (2, 天数), is painted as selected.
    EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{2, kDays}}));
    EXPECT_EQ(query->recNo(), 3); // painting left the cursor alone
    const QImage image = grid->viewport()->grab().toImage();
    // The cell is filled with the background the handler set; (0, 说明) is not selected, so nothing
    // else colours it.
    EXPECT_EQ(image.pixelColor(cell(0, kNote)), QColor(227, 223, 224));

    // While a row is inserted every painted row answers -1.
    key(Qt::Key_Insert);
    recNos.clear();
    grid->grab();
    // Six rows are painted with the inserted one.
    ASSERT_EQ(recNos.size(), 6u);
    for (const auto& [row, recNo] : recNos)
        EXPECT_EQ(recNo, -1);
}

TEST_F(DbGridTest, AlwaysShowSelectionKeepsTheCurrentCellHighlightedWithoutFocus)
{
    openCycles(2);
    struct Case {
        bool always;
        bool focused;
        bool selected;
    };
    // A cell counts as selected when the grid has the focus or always-show is on, while focused
    // follows the focus alone. Cell (0, 0) is current because nothing has moved the cursor.
    const std::vector<Case> cases{{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.always ? "always" : "only focused") + (c.focused ? ", focused" : ", not focused"));
        grid->setAlwaysShowSelection(c.always);
        if (c.focused)
            grid->setFocus();
        else
            other->setFocus();
        bool sawSelected = false;
        bool sawFocused = false;
        grid->setOnDrawColumnCell([&](DbGridDrawCell& cell) {
            if (cell.row == 0 && cell.column == 0) {
                sawSelected = cell.selected;
                sawFocused = cell.focused;
            }
        });
        // The handler is replaced on each pass, so it writes that pass's flags.
        grid->grab();
        EXPECT_EQ(sawSelected, c.selected);
        EXPECT_EQ(sawFocused, c.focused);
    }
}

TEST_F(DbGridTest, FollowsMovesAndReopeningsOfTheQuery)
{
    openCycles(3);
    // Moving the query directly moves the grid's current row.
    query->last();
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // Closing empties the model. Reopening picks up the row added meanwhile and starts on row 0.
    query->close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    addCycles(1);
    query->open();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // An append and a field set made through the query show in the grid at once.
    query->append();
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    query->fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("direct"));
    EXPECT_EQ(shown(4, kNote), QStringLiteral("direct"));
}

TEST_F(DbGridTest, FailedPostReachesTheErrorHandlerAndTheRowStays)
{
    addCycles(1);
    addDays(1, 2);
    // Ordered by 序号, so row 1 is day 2, and typing 1 there duplicates day 1.
    open(QStringLiteral("select * from Heat order by 序号"), kAllTypesColumns);
    click(1, 0);
    type(QStringLiteral("1")); // day 1 exists already: the unique index refuses the post
    // Up tries to post. The failure reaches the handler once, and the query stays on row 1 in
    // Edit, with the grid still there.
    key(Qt::Key_Up);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << errors[0].toStdString();
    EXPECT_EQ(query->currentIndex(), 1);
    EXPECT_EQ(query->state(), State::Edit);
    EXPECT_EQ(grid->currentIndex().row(), 1);

    // Without a handler the error goes to the program's error box, with its full stop.
    grid->setOnError(nullptr);
    // Clicking row 0 retries the same post. The failure now reaches ScriptedDialogs as an error
    // box whose text ends with a full stop.
    click(0, 0);
    ASSERT_EQ(dialogs.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs.texts(Kind::Error)[0].endsWith(QStringLiteral("序号.")))
        << dialogs.texts(Kind::Error)[0].toStdString();
    EXPECT_EQ(query->currentIndex(), 1);
}

TEST_F(DbGridTest, ExceptionsOfTheWindowsHandlersGoToTheErrorHandler)
{
    openCycles(2);
    // Both handlers throw, and the grid catches each exception and passes it to the error handler.
    grid->setOnCellClick([](int) { throw Error(QStringLiteral("click failed")); });
    grid->setOnColEnter([](int) { throw Error(QStringLiteral("column failed")); });
    click(1, kNote);
    // Clicking 说明 on row 1 changes the column from 起始日期, so the column enter is reported first,
    // then the click.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("column failed"), QStringLiteral("click failed")}));
}

} // namespace
