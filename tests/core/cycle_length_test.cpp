#include "core/cycle_length.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korimo;

TEST(CycleIsRunning, UntilTheDayAfterItsLastDay)
{
    // From day 45000 with 28 days: the last day is 45027.
    EXPECT_TRUE(cycleIsRunning(45000, 28, 45000));
    EXPECT_TRUE(cycleIsRunning(45000, 28, 45027));
    EXPECT_TRUE(cycleIsRunning(45000, 28, 45027.99));
    EXPECT_FALSE(cycleIsRunning(45000, 28, 45028));
    // A time of day in the start date changes nothing.
    EXPECT_TRUE(cycleIsRunning(45000.75, 28, 45027));
    EXPECT_FALSE(cycleIsRunning(45000.75, 28, 45028));
}

TEST(ExpectedCycleLength, RoundsTheAverageOfTheSixLatestHalfUp)
{
    EXPECT_EQ(expectedCycleLength({}), std::nullopt);
    EXPECT_EQ(expectedCycleLength(std::vector<CycleLength>{{100, 28}, {128, 29}}), 29) << "28.5 rounds up";
    EXPECT_EQ(expectedCycleLength(std::vector<CycleLength>{{100, 28}, {128, 28}, {156, 29}}), 28);
    // The oldest by start, wherever it is given, is left out of seven.
    const std::vector<CycleLength> seven{{300, 30}, {100, 90}, {130, 30}, {160, 30}, {190, 30}, {220, 30}, {250, 30}};
    EXPECT_EQ(expectedCycleLength(seven), 30);
}

} // namespace
