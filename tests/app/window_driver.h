#pragma once

#include "app/main_window.h"
#include "app/status_strip.h"
#include "backup/backup_restore.h"
#include "chart/chart.h"
#include "controls.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "program_folder.h"
#include "widgets/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace korimo::testing {

// The main window's controls and queries, found by their object names.
inline QFrame* Panel1(const TFrm_Main& w)
{
    return control<QFrame>(w, "Panel1");
}
inline QFrame* ToolBar1(const TFrm_Main& w)
{
    return control<QFrame>(w, "ToolBar1");
}
inline QToolButton* ToolButton10(const TFrm_Main& w)
{
    return control<QToolButton>(w, "ToolButton10");
}
inline QToolButton* ToolButton1(const TFrm_Main& w)
{
    return control<QToolButton>(w, "ToolButton1");
}
inline QToolButton* ToolButton6(const TFrm_Main& w)
{
    return control<QToolButton>(w, "ToolButton6");
}
inline QToolButton* ToolButton8(const TFrm_Main& w)
{
    return control<QToolButton>(w, "ToolButton8");
}
inline QToolButton* ToolButton15(const TFrm_Main& w)
{
    return control<QToolButton>(w, "ToolButton15");
}
inline QToolButton* ToolButton13(const TFrm_Main& w)
{
    return control<QToolButton>(w, "ToolButton13");
}
inline QCheckBox* CheckBox1(const TFrm_Main& w)
{
    return control<QCheckBox>(w, "CheckBox1");
}
inline QToolButton* ToolButton16(const TFrm_Main& w)
{
    return control<QToolButton>(w, "ToolButton16");
}
inline QToolButton* ToolButton17(const TFrm_Main& w)
{
    return control<QToolButton>(w, "ToolButton17");
}
inline QGroupBox* GroupBox1(const TFrm_Main& w)
{
    return control<QGroupBox>(w, "GroupBox1");
}
inline QGroupBox* GroupBox2(const TFrm_Main& w)
{
    return control<QGroupBox>(w, "GroupBox2");
}
inline QGroupBox* GroupBox3(const TFrm_Main& w)
{
    return control<QGroupBox>(w, "GroupBox3");
}
inline DbGrid* DBGrid1(const TFrm_Main& w)
{
    return control<DbGrid>(w, "DBGrid1");
}
inline DbGrid* DBGrid2(const TFrm_Main& w)
{
    return control<DbGrid>(w, "DBGrid2");
}
inline QPushButton* Button1(const TFrm_Main& w)
{
    return control<QPushButton>(w, "Button1");
}
inline QPushButton* Button2(const TFrm_Main& w)
{
    return control<QPushButton>(w, "Button2");
}
inline QPushButton* Button3(const TFrm_Main& w)
{
    return control<QPushButton>(w, "Button3");
}
inline QPushButton* Button4(const TFrm_Main& w)
{
    return control<QPushButton>(w, "Button4");
}
inline QPushButton* Button5(const TFrm_Main& w)
{
    return control<QPushButton>(w, "Button5");
}
inline QPushButton* Button6(const TFrm_Main& w)
{
    return control<QPushButton>(w, "Button6");
}
inline Chart* DBChart1(const TFrm_Main& w)
{
    return control<Chart>(w, "DBChart1");
}
inline StatusStrip* StatusBar4(const TFrm_Main& w)
{
    return control<StatusStrip>(w, "StatusBar4");
}
inline StatusStrip* StatusBar1(const TFrm_Main& w)
{
    return control<StatusStrip>(w, "StatusBar1");
}
inline QMenu* PopupMenu1(const TFrm_Main& w)
{
    return control<QMenu>(w, "PopupMenu1");
}
inline QMenu* PopupMenu2(const TFrm_Main& w)
{
    return control<QMenu>(w, "PopupMenu2");
}
inline QAction* N1(const TFrm_Main& w)
{
    return control<QAction>(w, "N1");
}
inline QAction* N2(const TFrm_Main& w)
{
    return control<QAction>(w, "N2");
}
inline QAction* N3(const TFrm_Main& w)
{
    return control<QAction>(w, "N3");
}
inline QAction* N4(const TFrm_Main& w)
{
    return control<QAction>(w, "N4");
}
inline QMenu* PopupMenu3(const TFrm_Main& w)
{
    return control<QMenu>(w, "PopupMenu3");
}
inline QAction* N5(const TFrm_Main& w)
{
    return control<QAction>(w, "N5");
}
inline QAction* N6(const TFrm_Main& w)
{
    return control<QAction>(w, "N6");
}
inline QAction* N7(const TFrm_Main& w)
{
    return control<QAction>(w, "N7");
}
inline Query* Q1(const TFrm_Main& w)
{
    return control<Query>(w, "Q1");
}
inline Query* Q2(const TFrm_Main& w)
{
    return control<Query>(w, "Q2");
}

// The chart's two series: the temperature line and the day markers.
inline const ChartSeries& Series1(const TFrm_Main& w)
{
    return DBChart1(w)->lineSeries();
}
inline const ChartSeries& Series2(const TFrm_Main& w)
{
    return DBChart1(w)->pointSeries();
}

// Starts the program on a test folder: the main window is created (FormCreate) and shown
// (FormShow), as main() does.
inline std::unique_ptr<TFrm_Main> startProgram(const ProgramFolder& folder)
{
    // The build puts the restore helper beside the program, not beside the tests.
    backup::setRestoreHelper(QStringLiteral(KORIMO_RESTORE_HELPER), backup::kRestoreHelperTimeLimitMs);
    auto w = std::make_unique<TFrm_Main>(folder.path());
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
}

// The centre of a grid cell, scrolled into view first as the user would.
inline QPoint cellCenter(DbGrid* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    return grid->visualRect(index).center();
}

inline void clickCell(DbGrid* grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(grid, row, column));
}

// Types the text as keys into whatever has the focus in the grid (its editor, once open), and
// leaves the editor open.
inline void typeKeys(DbGrid* grid, const QString& text)
{
    if (!grid->isAncestorOf(QApplication::focusWidget()))
        grid->setFocus();
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// Types the text and presses Enter.
inline void typeText(DbGrid* grid, const QString& text)
{
    grid->setFocus();
    typeKeys(grid, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Makes the cell current (without a second click, which would open its editor), then types the
// text as the user would and presses Enter.
inline void typeIntoCell(DbGrid* grid, int row, int column, const QString& text)
{
    grid->setFocus();
    if (grid->query()->currentIndex() != row || grid->currentColumn() != column)
        clickCell(grid, row, column);
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1() != 0 ? c.toLatin1() : 'x');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

inline void press(QPushButton* button)
{
    // The button takes the focus on the press, as a real click does.
    button->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A fresh connection on the working file, to see what was really stored.
struct Stored {
    explicit Stored(const ProgramFolder& folder) { conn.setConnectionString(BuildConnectionString(folder.dataFile())); }
    int count(const QString& sql)
    {
        Query q(conn);
        q.setSql(sql);
        q.open();
        return q.recordCount();
    }
    std::unique_ptr<Query> days(qint64 id)
    {
        auto q = std::make_unique<Query>(conn);
        q->setSql(QStringLiteral("select * from Heat where 编号=%1 order by 序号").arg(id));
        q->open();
        return q;
    }
    Connection conn;
};

} // namespace korimo::testing
