#pragma once

#include "analysis/temperature_shift.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace korimo::analysis {

// What a doctor reads from a cycle's chart.

// Whether the curve has two phases.
enum class Phases {
    Biphasic,   // 双相: a shift was found
    Monophasic, // 未见双相: an ended cycle of at least 20 counted readings without a shift
    Unknown,    // too few readings, or a running cycle without a shift yet: neither can be said
};
inline constexpr int kReadingsForMonophasic = 20;

// A high phase under 10 days is short (the luteal phase may not carry a pregnancy); 18 days of high
// readings with no next cycle point to a pregnancy.
inline constexpr int kShortHighPhaseDays = 10;
inline constexpr int kPregnancyHighDays = 18;
// The high phase is normally at least 0.3 °C above the low phase; in °F that is 0.54 °F
// (0.3 × 1.8), not a rounded 0.5, so that the same cycle in either unit gets the same note.
inline constexpr std::int64_t kSmallDifferenceCelsiusHundredths = 30;
inline constexpr std::int64_t kSmallDifferenceFahrenheitHundredths = 54;

struct CycleFigures {
    Phases phases = Phases::Unknown;
    // 高温期天数: an ended cycle with a shift only, 天数 − 升温日 + 1.
    std::optional<int> highPhaseDays = std::nullopt;
    // 温差, in hundredths of the cycle's unit: the mean of the high phase (the counted readings from
    // the first higher day to the cycle's end) minus the mean of the six readings before the first
    // higher day, both as typed, rounded half away from zero to hundredths. A cycle with a shift
    // only; a running one's high phase is the readings so far.
    std::optional<std::int64_t> differenceHundredths = std::nullopt;
    // The days of high readings: from the first higher day to the last counted reading of the cycle,
    // when that reading is still above the coverline (as the rule compares); empty otherwise.
    std::optional<int> highReadingDays = std::nullopt;
    // Plain notes, in this order: shortHighPhaseNote() for an ended cycle whose high phase is under
    // 10 days; pregnancyNote() for the latest cycle (no cycle after it) with 18 or more days of
    // high readings; smallDifferenceNote() when 温差 as shown is under 0.30 °C (0.54 °F).
    QStringList notes = {};
};

// The figures of one cycle from what the rule found in it. `running`: its 天数 is still a plan;
// `latest`: no cycle starts after it.
CycleFigures cycleFigures(const CycleDays& cycle, const ShiftAnalysis& analysis, bool running, bool latest);

QString phasesText(Phases phases);                 // "双相", "未见双相", "—"
QString shortHighPhaseNote();                      // "高温期偏短"
QString pregnancyNote();                           // "高温持续18天以上，可能怀孕，请验孕"
QString smallDifferenceNote(TemperatureUnit unit); // "高低温差小于0.3 °C", "高低温差小于0.54 °F"

} // namespace korimo::analysis
