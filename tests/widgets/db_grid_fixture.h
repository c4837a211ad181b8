/*
 * Sets up each grid test: a TempDatabase and a Connection opened in the constructor, plus helpers
 * that insert rows into the Comment and Heat tables. open() builds a Query and a window holding
 * the grid and a second focus target, and wires every grid handler into recording members. Tests
 * then drive the grid with key(), type() and click(). They read results back through shown() for
 * the display and stored() for the database.
 */
#pragma once

// The grid in a window of its own over a fresh database, with what its events report recorded,
// and the keys, clicks and reads the grid tests drive it with.
#include "widgets/db_grid.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/query.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace korimo;
using korimo::testing::ScriptedDialogs;
using State = Query::State;
using Kind = ScriptedDialogs::Kind;

namespace {

// Columns of the Comment table; kStart, kDays and kNote index this list. The tests use the third
// field to mark a column read-only.
const std::vector<DbGridColumn> kCycleColumns{
    {QStringLiteral("起始日期"), 85, false, {}},
    {QStringLiteral("天数"), 59, false, {}},
    {QStringLiteral("说明"), 235, false, {}},
};
constexpr int kStart = 0;
constexpr int kDays = 1;
constexpr int kNote = 2;

const std::vector<DbGridColumn> kDayColumns{
    {QStringLiteral("序号"), 30, true, {}},  {QStringLiteral("日期"), 87, true, {}},
    {QStringLiteral("体温"), 58, false, {}}, {QStringLiteral("月经"), 36, false, {}},
    {QStringLiteral("同房"), 42, false, {}}, {QStringLiteral("备注"), 81, false, {}},
};

// Every column type editable: 序号 integer, 日期 date, 体温 float, 备注 text.
const std::vector<DbGridColumn> kAllTypesColumns{
    {QStringLiteral("序号"), 40, false, {}},
    {QStringLiteral("日期"), 90, false, {}},
    {QStringLiteral("体温"), 60, false, {}},
    {QStringLiteral("备注"), 80, false, {}},
};

class DbGridTest : public ::testing::Test {
protected:
    DbGridTest()
    {
        conn.setConnectionString(db.connectionString());
        conn.connect();
    }

    // Row i gets a start value 30 above row i - 1, 28 days and the note "ci", so the notes run c0,
    // c1 and so on in insertion order.
    void addCycles(int n)
    {
        for (int i = 0; i < n; ++i)
            conn.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (%1, 28, 'c%2')")
                             .arg(40179 + 30 * i)
                             .arg(i));
    }
    // Adds days 1 to n for cycle id, with consecutive dates and 36.5 in each; 序号 restarts at 1 for
    // every call.
    void addDays(int id, int n)
    {
        for (int d = 1; d <= n; ++d)
            conn.execute(QStringLiteral("insert into Heat (编号, 序号, 日期, 体温) values (%1, %2, %3, 36.5)")
                             .arg(id)
                             .arg(d)
                             .arg(40179 + d - 1));
    }

    // A window holding the grid and a line edit to take the focus away, shown and active.
    void open(const QString& sql, const std::vector<DbGridColumn>& columns)
    {
        query = std::make_unique<Query>(conn);
        query->setSql(sql);
        query->open();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        grid = new DbGrid(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->setColumns(columns);
        grid->setQuery(query.get());
        // The exit handler records the query's state and row count at the moment of the exit
        // event, so tests can see what was dropped or kept before it fired.
        grid->setOnError([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        grid->setOnExit([this] {
            exitStates.push_back(query->state());
            exitRows.push_back(query->rowCount());
        });
        grid->setOnCellClick([this](int column) { clicks.push_back(column); });
        grid->setOnColEnter([this](int column) { colEnters.push_back(column); });
        window->resize(600, 300);
        window->show();
        window->activateWindow();
        // Keys and focus changes need an active window. As with any gtest ASSERT in a helper, a
        // failure here returns from open() alone, not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        grid->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), grid);
    }
    void openCycles(int n)
    {
        addCycles(n);
        open(QStringLiteral("select * from Comment"), kCycleColumns);
    }

    // Key events go to the widget that holds the focus, the open editor included, and fall back to
    // the grid when nothing has it.
    QWidget* focusTarget() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : grid;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focusTarget(), k, mods); }
    // Each character goes to whatever has the focus: the first one opens the editor.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(focusTarget(), c.toLatin1());
    }
    // Centre of the cell in viewport coordinates, which is where the mouse helpers send their
    // events.
    QPoint cell(int row, int column) const { return grid->visualRect(grid->model()->index(row, column)).center(); }
    void click(int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(row, column));
    }
    // Display text from the grid's model as painted, not the stored value.
    QString shown(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    // A value as stored in the database, read by a query of its own.
    QString stored(const QString& sql)
    {
        Query check(conn);
        check.setSql(sql);
        check.open();
        return check.isEmpty() ? QStringLiteral("<none>") : check.displayText(0, 0);
    }
    bool focusInGrid() const
    {
        QWidget* focus = QApplication::focusWidget();
        // The open editor is a child of the grid, so it counts as being in the grid.
        return focus != nullptr && (focus == grid || grid->isAncestorOf(focus));
    }

    // Members are destroyed in reverse order. The window and grid go before the Query they show,
    // and the Query goes before the Connection and database it uses.
    korimo::testing::TempDatabase db;
    Connection conn;
    ScriptedDialogs dialogs;
    std::unique_ptr<Query> query;
    std::unique_ptr<QWidget> window;
    DbGrid* grid = nullptr;
    QLineEdit* other = nullptr;
    QStringList errors;
    std::vector<State> exitStates;
    std::vector<int> exitRows;
    std::vector<int> clicks;
    std::vector<int> colEnters;
};

} // namespace
