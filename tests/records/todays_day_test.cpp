/*
 * Tests cycleHoldingDay, which gives the cycle whose day span holds a date, choosing the latest
 * when spans overlap and 0 when none does, and rowOfDay, which gives a date's row in the day
 * records or -1. CycleDatabase seeds cycles, with their day records, through addCycle.
 */
#include "cycle_database.h"
#include "data/query.h"
#include "records/todays_day.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::records;
using korimo::testing::CycleDatabase;

TEST(CycleHoldingDay, FindsTheCycleWhoseDaysHoldTheDateTheLatestWhenSeveralDo)
{
    CycleDatabase data;
    const qint64 first = data.addCycle(QDate(2026, 1, 1), 28);
    const qint64 second = data.addCycle(QDate(2026, 1, 29), 30);
    // Typed too long: its days run on into the next cycle's.
    const qint64 overlapping = data.addCycle(QDate(2026, 2, 28), 40);
    const qint64 latest = data.addCycle(QDate(2026, 3, 30), 28);
    // A cycle shortened by typing, its day records not trimmed yet: days past its 天数 do not count.
    const qint64 shortened = data.addCycle(QDate(2026, 5, 1), 28);
    data.connection.execute(QStringLiteral("update Comment set 天数=10 where 编号=%1").arg(shortened));
    struct Case {
        QDate day;
        qint64 cycle;
    };
    // Second runs 2026-01-29 to 02-27 and overlapping to 04-08, so 03-29 falls only in
    // overlapping. Latest, 03-30 plus 28 days, ends 04-26, so 04-27 gives 0. Shortened ends 05-10
    // by its 10 days.
    const Case cases[] = {
        {QDate(2026, 1, 1), first},      {QDate(2026, 1, 28), first},       {QDate(2026, 1, 29), second},
        {QDate(2026, 2, 27), second},    {QDate(2026, 3, 29), overlapping}, {QDate(2026, 3, 30), latest},
        {QDate(2026, 4, 6), latest},     {QDate(2026, 4, 27), 0},           {QDate(2025, 12, 31), 0},
        {QDate(2026, 5, 10), shortened}, {QDate(2026, 5, 11), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cycleHoldingDay(data.connection, c.day), c.cycle) << c.day.toString(Qt::ISODate).toStdString();
}

TEST(RowOfDay, IsTheRowDatedThatDay)
{
    CycleDatabase data;
    data.addCycle(QDate(2026, 11, 5), 28);
    ASSERT_TRUE(data.records.isOpen());
    EXPECT_EQ(rowOfDay(data.records, QDate(2026, 11, 5)), 0);
    // Rows count days from the cycle's start: 11-19 is 14 days after 11-05, and 12-02 is day 28,
    // row 27.
    EXPECT_EQ(rowOfDay(data.records, QDate(2026, 11, 19)), 14);
    EXPECT_EQ(rowOfDay(data.records, QDate(2026, 12, 2)), 27);
    EXPECT_EQ(rowOfDay(data.records, QDate(2026, 12, 3)), -1);
    EXPECT_EQ(rowOfDay(data.records, QDate(2026, 11, 4)), -1);
}
