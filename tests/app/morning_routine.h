#pragma once

#include "widgets/db_grid.h"

#include <QApplication>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <ostream>

namespace korimo::testing {

// Drives the real window as the user's hands would and counts what they do: each click of the
// mouse, each notch of its wheel, each key pressed (a shortcut such as Ctrl+T counts as one key,
// the keys held with it not counted).
class Hands {
public:
    int clicks = 0;
    int notches = 0;
    int keys = 0;

    void click(QWidget* target, QPoint at = QPoint())
    {
        ++clicks;
        if (at.isNull())
            at = target->rect().center();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }
    // A click where the grid shows the cell now: nothing scrolls it into view first.
    void clickCell(DbGrid* grid, int row, int column)
    {
        click(grid->viewport(), grid->visualRect(grid->model()->index(row, column)).center());
    }
    void wheel(DbGrid* grid, bool up)
    {
        ++notches;
        const QPoint at = grid->viewport()->rect().center();
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    }
    // Turns the wheel over the grid until the row is wholly in view.
    void wheelUntilInView(DbGrid* grid, int row)
    {
        for (int n = 0; n < 60 && !inView(grid, row); ++n)
            wheel(grid, grid->visualRect(grid->model()->index(row, 0)).top() < 0);
    }
    // A key to whatever has the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ++keys;
        QTest::keyClick(focus(), k, modifiers);
    }
    void type(const QString& text)
    {
        for (const QChar c : text) {
            ++keys;
            QTest::keyClick(focus(), c.toLatin1());
        }
    }
    // Presses the key until done() holds; false when it never did.
    bool keyUntil(Qt::Key k, const std::function<bool()>& done, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (int n = 0; n < 100 && !done(); ++n)
            key(k, modifiers);
        return done();
    }

    static bool inView(DbGrid* grid, int row)
    {
        return grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(row, 0)));
    }
    static bool focusIn(QWidget* w)
    {
        QWidget* f = QApplication::focusWidget();
        return f != nullptr && (f == w || w->isAncestorOf(f));
    }

private:
    static QWidget* focus()
    {
        QWidget* f = QApplication::focusWidget();
        return f != nullptr ? f : QApplication::activeWindow();
    }
};

inline std::ostream& operator<<(std::ostream& out, const Hands& h)
{
    return out << h.clicks << " clicks, " << h.notches << " wheel notches, " << h.keys << " keys";
}

} // namespace korimo::testing
