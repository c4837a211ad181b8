/*
 * Tests startNewCycle, which ends the running cycle the day before a given first day and stores a
 * new cycle from that day. The NewCycleTest fixture stores three cycles, the last still running,
 * and kToday fixes today so results do not depend on the clock. Each test checks the returned
 * NewCycle, the message shown, the day rows of both cycles read back from the file, and whether
 * the cycles list was read again and drawn. Subclasses reshape the running cycle by setting
 * plannedDays in their constructor and overriding readings, both of which SetUp then uses.
 */
#include "cycle_database.h"
#include "data/query.h"
#include "data/values.h"
#include "records/cycle_editing.h"
#include "records/new_cycle.h"
#include "scripted_dialogs.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::records;
using korimo::testing::CycleDatabase;
using korimo::testing::ScriptedDialogs;
using korimo::testing::StoredDay;
using korimo::testing::TestDay;

namespace {

const QDate kToday(2026, 11, 19);

// Two ended cycles of 28 and 30 days, then the running one: from 2026-10-29, 28 days planned,
// readings on days 1 to 21. Today, 2026-11-19, is its day 22, without a reading yet.
class NewCycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.addCycle(QDate(2026, 9, 1), 28, QStringLiteral("九月"));
        data.addCycle(QDate(2026, 9, 29), 30, QStringLiteral("十月"));
        previous = data.addCycle(QDate(2026, 10, 29), plannedDays, QStringLiteral("本周期"), readings());
    }
    virtual std::vector<TestDay> readings() const
    {
        std::vector<TestDay> days;
        // Day d reads 36.3 plus 0.01 times d mod 3, so day 20 reads 36.32 and day 21 reads 36.3.
        for (int d = 1; d <= 21; ++d)
            days.emplace_back(36.3 + 0.01 * (d % 3), d <= 4);
        return days;
    }
    qint64 cycleCount() const { return data.storedRows(QStringLiteral("select * from Comment")); }
    int storedLength(qint64 id) const
    {
        return data.storedRows(QStringLiteral("select * from Heat where 编号=%1").arg(id));
    }
    qint64 currentId() { return currentCycleId(data.cycles); }
    int currentDays() { return static_cast<int>(data.cycles.fieldByName(QStringLiteral("天数")).asInteger()); }

    CycleDatabase data;
    ScriptedDialogs dialogs;
    int plannedDays = 28;
    qint64 previous = 0;
};

// Every day of the new cycle as "保存周期" makes it, 月经 "√" on day 1, nothing else entered.
void expectFreshDays(const std::vector<StoredDay>& days, const QDate& start, int length, int fromDay = 1)
{
    // days must hold all length days, but the per-day checks start at fromDay.
    ASSERT_EQ(static_cast<int>(days.size()), length);
    for (int d = fromDay; d <= length; ++d) {
        const StoredDay& day = days[static_cast<size_t>(d - 1)];
        SCOPED_TRACE(d);
        EXPECT_EQ(day.number, d);
        EXPECT_EQ(day.date, start.addDays(d - 1));
        EXPECT_EQ(day.menstruation, d == 1 ? QStringLiteral("√") : QStringLiteral("－"));
        EXPECT_EQ(day.intercourse, QStringLiteral("－"));
        EXPECT_FALSE(day.temperature.has_value());
        EXPECT_TRUE(day.remark.isEmpty());
    }
}

} // namespace

TEST_F(NewCycleTest, ThePreviousCycleEndsTheDayBeforeAndItsEmptyDaysGo)
{
    // With today as the first day, the previous cycle ends on 2026-11-18, which is 21 days from
    // 2026-10-29.
    const std::optional<NewCycle> made = startNewCycle(nullptr, data.context(), kToday, kToday);
    ASSERT_TRUE(made);
    // The previous cycle lasted 21 days; with 28 and 30 that makes 26.33, rounded to 26.
    EXPECT_EQ(made->days, 26);
    EXPECT_EQ(made->previousDays, 21);
    // Days 22 to 28 held nothing, so none of them moves.
    EXPECT_EQ(made->movedDays, 0);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
              QStringList{QStringLiteral("新周期从2026/11/19开始，共26天。上一周期改为21天。")});

    const std::vector<StoredDay> old = data.storedDays(previous);
    ASSERT_EQ(old.size(), 21u);
    EXPECT_EQ(old.back().date, QDate(2026, 11, 18));
    // The last kept day, day 21, still has its reading of 36.3.
    EXPECT_EQ(old.back().temperature, 36.3);
    expectFreshDays(data.storedDays(made->id), kToday, 26);

    // The cycles list is read again with the new cycle current, and it is drawn.
    EXPECT_EQ(currentId(), made->id);
    EXPECT_EQ(currentDays(), 26);
    EXPECT_EQ(toDate(data.cycles.fieldByName(QStringLiteral("起始日期")).asDateTime()), kToday);
    // Three stored cycles plus the new one.
    EXPECT_EQ(data.cycles.recordCount(), 4);
    EXPECT_EQ(data.selections, 1);
}

TEST_F(NewCycleTest, WhatWasEnteredOnTheOldDaysMovesToTheSameDatesOfTheNewCycle)
{
    // This morning's reading went into the old cycle's day 22, and a remark into day 24, before
    // the period began; the first day is today.
    {
        Query q(data.connection);
        q.setSql(QStringLiteral("select * from Heat where 编号=%1 order by 序号").arg(previous));
        q.open();
        // Rows are counted from zero here: row 21 is day 22, dated today, and row 23 is day 24.
        q.moveTo(21);
        q.fieldByName(QStringLiteral("体温")).setAsFloat(36.45);
        q.fieldByName(QStringLiteral("同房")).setAsText(QStringLiteral("√"));
        q.post();
        q.moveTo(23);
        q.fieldByName(QStringLiteral("备注")).setAsText(QStringLiteral("复诊"));
        q.post();
    }
    const std::optional<NewCycle> made = startNewCycle(nullptr, data.context(), kToday, kToday);
    ASSERT_TRUE(made);
    // Two old days held entries, so two days move, while the previous cycle still shrinks to 21
    // days.
    EXPECT_EQ(made->movedDays, 2);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
              QStringList{QStringLiteral("新周期从2026/11/19开始，共26天。上一周期改为21天，2天的记录移入新周期。")});
    const std::vector<StoredDay> days = data.storedDays(made->id);
    ASSERT_EQ(days.size(), 26u);
    EXPECT_EQ(days[0].temperature, 36.45);
    EXPECT_EQ(days[0].menstruation, QStringLiteral("√")) << "the first day of a period";
    EXPECT_EQ(days[0].intercourse, QStringLiteral("√"));
    EXPECT_EQ(days[2].remark, QStringLiteral("复诊"));
    EXPECT_EQ(days[2].date, QDate(2026, 11, 21));
    EXPECT_EQ(data.storedDays(previous).size(), 21u);
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat where 体温=36.45")), 1) << "moved, not copied";
}

TEST_F(NewCycleTest, AFirstDayInThePastTakesTheReadingsSinceThen)
{
    // The period began two days ago; the readings of those two days move with it.
    const QDate first = kToday.addDays(-2);
    // A first day of 2026-11-17 ends the previous cycle on 2026-11-16, its day 19, so its days 20
    // and 21 become the new days 1 and 2.
    const std::optional<NewCycle> made = startNewCycle(nullptr, data.context(), first, kToday);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->previousDays, 19);
    EXPECT_EQ(made->movedDays, 2);
    const std::vector<StoredDay> days = data.storedDays(made->id);
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days[0].date, first);
    EXPECT_EQ(days[0].temperature, 36.3 + 0.01 * (20 % 3));
    EXPECT_EQ(days[1].temperature, 36.3 + 0.01 * (21 % 3));
    // Day 3 is today, which had no reading.
    EXPECT_FALSE(days[2].temperature.has_value());
    EXPECT_EQ(data.storedDays(previous).size(), 19u);
}

class LongPlannedCycle : public NewCycleTest {
protected:
    // This is set before SetUp runs, so the running cycle is stored with 60 planned days.
    LongPlannedCycle() { plannedDays = 60; }
    std::vector<TestDay> readings() const override
    {
        std::vector<TestDay> days = NewCycleTest::readings();
        // Days 22 to 55 get default TestDay values, and only day 55 is given a remark.
        days.resize(55);
        days[54].remark = QStringLiteral("预约检查"); // day 55, 2026-12-22
        return days;
    }
};

TEST_F(LongPlannedCycle, ADayPastTheExpectedLengthMakesTheNewCycleLonger)
{
    const std::optional<NewCycle> made = startNewCycle(nullptr, data.context(), kToday, kToday);
    ASSERT_TRUE(made);
    // 2026-12-22 is the new cycle's day 34, past the expected 26 days.
    EXPECT_EQ(made->days, 34);
    const std::vector<StoredDay> days = data.storedDays(made->id);
    ASSERT_EQ(days.size(), 34u);
    // The new cycle runs to the day carrying the remark, 2026-11-19 plus 33 days.
    EXPECT_EQ(days.back().date, QDate(2026, 12, 22));
    EXPECT_EQ(days.back().remark, QStringLiteral("预约检查"));
    expectFreshDays(std::vector<StoredDay>(days.begin(), days.end() - 1), kToday, 33);
}

TEST_F(NewCycleTest, AFirstDayInTheFutureOrNotAfterThePreviousStartIsRefused)
{
    struct Case {
        const char* what;
        QDate first;
        QString message;
    };
    const QString tooEarly = QStringLiteral("新周期的第一天必须在上一周期的起始日期（2026/10/29）之后！");
    const Case cases[] = {
        {"tomorrow", kToday.addDays(1), QStringLiteral("新周期的第一天不能晚于今天！")},
        {"the previous start", QDate(2026, 10, 29), tooEarly},
        {"before the previous start", QDate(2026, 10, 1), tooEarly},
    };
    // A refusal changes nothing, so every case runs on the same fixture; only the recorded dialogs
    // are cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        EXPECT_FALSE(startNewCycle(nullptr, data.context(), c.first, kToday));
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(cycleCount(), 3);
        EXPECT_EQ(storedLength(previous), 28);
        // Two cycles of 28 days remain, the first one and the running one, so the running cycle
        // was not shortened.
        EXPECT_EQ(data.storedRows(QStringLiteral("select * from Comment where 天数=28")), 2);
        EXPECT_EQ(data.selections, 0);
    }
}

TEST(NewCycle, WithoutAnyCycleTheFirstOneHas28Days)
{
    CycleDatabase data;
    ScriptedDialogs dialogs;
    const std::optional<NewCycle> made = startNewCycle(nullptr, data.context(), kToday, kToday);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->days, 28);
    // With no previous cycle, the message has only the new cycle's part.
    EXPECT_FALSE(made->previousDays);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("新周期从2026/11/19开始，共28天。")});
    expectFreshDays(data.storedDays(made->id), kToday, 28);
    EXPECT_EQ(currentCycleId(data.cycles), made->id);
}
