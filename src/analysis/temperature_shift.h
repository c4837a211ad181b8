#pragma once

#include "core/body_temperature.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace korimo::analysis {

// One day record of a cycle, as the rule reads it.
struct DayReading {
    int day = 0;              // 序号, 1 for the cycle's first day
    double temperature = 0.0; // 体温; 0 or below (a null reads as 0) stands for no reading
    bool disturbed = false;   // its 备注 carries the mark of core/disturbed_reading.h
    bool intercourse = false; // 同房 is "√"
};

// One cycle with its day records. Plain values, so the window, the chart and the tests can all
// build one without a database.
struct CycleDays {
    std::int64_t id = 0;    // 编号; only carried along for the caller
    double startDate = 0.0; // 起始日期: the dates of the shift are counted from it
    // 天数; 0 when none is stored. Only days 1 to 天数 belong to the cycle: day records after it
    // (left by a 天数 shortened in the grid and not saved) are passed over. A cycle without 天数 is
    // still running, and its days are those that hold records.
    int days = 0;
    std::vector<DayReading> readings; // read in 序号 order whatever the order given
};

// The cycle's last day: 天数, or without one the highest 序号 that holds a record (0 for none).
int lastDayOf(const CycleDays& cycle);

// The readings the rule counts, in 序号 order: days 1 to lastDayOf(cycle), a reading above 0 in
// hundredths, not marked as disturbed.
std::vector<const DayReading*> countedReadings(const CycleDays& cycle);

using korimo::hundredths;
using korimo::isReading;
using korimo::methodHundredths;
using korimo::TemperatureUnit;

// Which form of the rule confirmed the shift.
enum class Confirmation {
    ThirdReading,   // the first higher reading and the next two above the coverline, the third by
                    // the full rise
    FourthReading,  // the third was above by less than the full rise; a fourth above confirmed
    SkippedReading, // one reading fell to or below the coverline and was left out; the third above
                    // counted from the first higher reading rose by the full rise
};

// A confirmed temperature shift. Days are 序号; dates are days since 1899-12-30, counted as
// 起始日期 + 序号 - 1 (never taken from a day record's own 日期).
struct TemperatureShift {
    int firstHigherDay = 0;
    double firstHigherDate = 0.0;
    int confirmingDay = 0;
    double confirmingDate = 0.0;
    std::int64_t coverlineHundredths = 0; // 3645 for 36.45, on the method's step like the readings
    double coverline = 0.0;               // the same in degrees, for drawing and showing
    double ovulationDate = 0.0;           // estimated: the calendar day before the first higher day
    // The high phase in days, from the first higher day on: to the cycle's last day (lastDayOf:
    // 天数 − firstHigherDay + 1). For a running cycle analyseCycles counts it up to today instead.
    int daysAfterShift = 0;
    Confirmation confirmation = Confirmation::ThirdReading;
    std::optional<int> skippedDay; // the day left out, with Confirmation::SkippedReading only
};

struct ShiftAnalysis {
    TemperatureUnit unit = TemperatureUnit::Celsius; // Celsius when the cycle has no reading
    std::optional<TemperatureShift> shift;           // empty when no shift is confirmed
    int readings = 0;                                // how many the rule counted
    // The days of the cycle whose reading is marked as disturbed and was left out, in 序号 order.
    std::vector<int> disturbedDays = {};
};

// The rise of the third reading above the coverline that confirms a shift on its own.
inline constexpr std::int64_t kCelsiusRiseHundredths = 20;
inline constexpr std::int64_t kFahrenheitRiseHundredths = 40;

// The symptothermal rule on one cycle. Only the counted readings take part (countedReadings: the
// cycle's own days, a reading there, not marked as disturbed), so a marked reading is neither a
// candidate, nor one of the six before it, nor one of the readings that confirm it. They are read
// in 序号 order, each taken to the method's step (methodHundredths: 0.05 °C, or 0.1 °F in a cycle
// in °F). A candidate is a reading higher than each of the six readings before it, the highest of
// those six being the coverline. The candidate is the first of three readings above the coverline,
// the third by at least the rise (0.20 °C, 0.40 °F). Two exceptions, never combined: when the third
// is above by less than the rise, a fourth reading above the coverline confirms; or one of the two
// readings after the candidate may fall to or below the coverline and is left out, the next one
// then being the third. A candidate that is not confirmed is dropped and the search goes on with
// the next reading after it. The first confirmed candidate gives the shift.
ShiftAnalysis findTemperatureShift(const CycleDays& cycle);

} // namespace korimo::analysis
