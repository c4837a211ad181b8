#pragma once

#include "program_folder.h"

#include <QDate>
#include <QString>

#include <vector>

namespace korimo::testing {

// The working file of a user who has kept her chart for a year: twelve cycles of 28 days, the
// first starting on 2026-01-01, each with a reading on every day so far; the twelfth began on
// 2026-11-05 and today, 2026-11-19, is its day 15, with no reading yet.
struct TwelveCycles {
    static constexpr int kCycles = 12;
    static constexpr int kDays = 28;
    static constexpr int kToday = 15; // day number of today in the last cycle
    static QDate start(int cycle) { return QDate(2026, 1, 1).addDays(qint64{kDays} * cycle); }
    static QDate today() { return start(kCycles - 1).addDays(kToday - 1); }
    static QString note(int cycle) { return QStringLiteral("周期%1").arg(cycle + 1); }

    explicit TwelveCycles(ProgramFolder& folder)
    {
        for (int c = 0; c < kCycles; ++c) {
            const int recorded = c == kCycles - 1 ? kToday - 1 : kDays;
            std::vector<TestDay> values;
            for (int d = 0; d < recorded; ++d)
                values.emplace_back(d < 14 ? 36.3 + 0.01 * (d % 5) : 36.7 + 0.01 * (d % 4), d < 5);
            ids.push_back(folder.addCycle(start(c), kDays, note(c), values));
        }
    }
    std::vector<qint64> ids;
};

} // namespace korimo::testing
