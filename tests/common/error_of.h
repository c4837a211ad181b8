#pragma once

#include "core/error.h"

#include <QString>

#include <functional>

namespace korimo::testing {

// The message of the Error that work threw, empty when it threw none.
inline QString errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

} // namespace korimo::testing
