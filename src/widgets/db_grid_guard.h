#pragma once

// Shared by the files the grid is written in; nothing outside them includes it.

#include "core/error.h"
#include "widgets/db_grid.h"

namespace korimo {

// Every entry from Qt (events, signals, the editor's keys) runs through here: an error reaches
// the error handler and never the event loop.
template <class F> void DbGrid::guarded(F&& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        reportError(e);
    } catch (...) {
        reportError(Error(QStringLiteral("未知错误")));
    }
}

} // namespace korimo
