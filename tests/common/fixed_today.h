#pragma once

#include "platform/clock.h"

#include <QDate>

namespace korimo::testing {

// Fixes the program's today for its lifetime.
class FixedToday {
public:
    explicit FixedToday(const QDate& date) { platform::setToday(date); }
    ~FixedToday() { platform::setToday(QDate()); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

} // namespace korimo::testing
