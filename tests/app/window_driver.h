#pragma once

#include "app/main_window.h"
#include "backup/backup_restore.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "program_folder.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace korimo::testing {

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
    explicit Stored(const ProgramFolder& folder)
    {
        conn.setConnectionString(BuildConnectionString(folder.dataFile()));
    }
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
