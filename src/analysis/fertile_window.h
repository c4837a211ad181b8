#pragma once

#include "analysis/cycle_statistics.h"
#include "analysis/temperature_shift.h"

#include <QString>

#include <optional>

namespace korimo::analysis {

// The days around the estimated ovulation on which a conception is most likely: five days before
// the ovulation day to one day after it. Every such window is an estimate; none is a method of
// contraception.
inline constexpr int kFertileDaysBeforeOvulation = 5;
inline constexpr int kFertileDaysAfterOvulation = 1;
// A prediction from her history needs this many ended cycles with a shift.
inline constexpr int kEndedCyclesForPrediction = 3;

// Days are 序号 of the cycle; dates are days since 1899-12-30, 起始日期 + 序号 − 1.
struct FertileWindow {
    int ovulationDay = 0;
    int firstDay = 0;
    int lastDay = 0;
    double ovulationDate = 0.0;
    double firstDate = 0.0;
    double lastDate = 0.0;
    // False: from the shift this cycle shows (the ovulation day is the day before the first higher
    // day). True: predicted from the ended cycles before, for a running cycle without a shift yet.
    bool predicted = false;
    int intercourseDays = 0; // days of the window whose 同房 is "√"
};

// A window, or in plain words why there is none.
struct FertileWindowFinding {
    std::optional<FertileWindow> window;
    QString missing; // empty when there is a window
};

// The window of a cycle with a shift: around the day before its first higher day. That day is at
// least the sixth (six readings come before a first higher one), so the window starts on day 1 at
// the earliest and ends on the first higher day.
FertileWindow confirmedFertileWindow(const CycleDays& cycle, const TemperatureShift& shift);

// The window predicted for a running cycle that shows no shift yet, from the statistics of the
// file: the rise is expected her average high phase before the expected next start
// (CycleStatistics::expectedNextStart − expectedDaysAfterShift), and the ovulation the day before
// it, as for a confirmed shift. Needs at least three ended cycles with a shift; without them, or
// when the window would end before the cycle's first day, there is none and `missing` says why. A
// window reaching before day 1 starts on day 1; it may reach past the days the cycle holds so far.
FertileWindowFinding predictedFertileWindow(const CycleDays& cycle, const CycleStatistics& statistics);

// The days from `first` to `last` (序号) of the cycle whose 同房 is "√".
int intercourseDaysIn(const CycleDays& cycle, int first, int last);

// The plain words of why a cycle has no window.
QString noShiftNoWindow();          // an ended cycle without a shift
QString tooFewCyclesForAWindow();   // fewer than three ended cycles with a shift
QString onlyTheLatestIsPredicted(); // a running cycle other than the latest
QString windowBeforeTheCycle();     // the prediction ends before the cycle's first day

} // namespace korimo::analysis
