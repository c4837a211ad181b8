#include "analysis/cycle_records.h"

#include "data/connection.h"
#include "temp_database.h"

#include <gtest/gtest.h>

namespace {

using namespace korimo;
using namespace korimo::analysis;

class CycleRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.setConnectionString(db.connectionString());
        conn.execute(QStringLiteral("insert into Comment (编号, 起始日期, 天数) values (3, 45000, 28)"));
        conn.execute(QStringLiteral("insert into Comment (编号, 起始日期, 天数) values (1, 44970, 30)"));
        // Days stored out of order, a day without a reading, and a day of a cycle that is gone.
        conn.execute(QStringLiteral("insert into Heat (编号, 序号, 日期, 体温) values "
                                    "(3, 2, 45001, 36.4), (3, 1, 45000, 36.3), (3, 3, 45002, null), "
                                    "(1, 1, 44970, 36.6), (99, 1, 40000, 36.9)"));
    }

    korimo::testing::TempDatabase db;
    Connection conn;
};

// Every cycle with its days in order, as the temperature rule reads them: a missing reading reads
// as none, and a day whose cycle is gone is left out.
TEST_F(CycleRecords, EveryCycleWithItsDaysInOrder)
{
    const std::vector<CycleRecord> records = readCycleRecords(conn);
    std::vector<CycleDays> cycles;
    for (const CycleRecord& record : records)
        cycles.push_back(cycleDaysOf(record));
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_EQ(cycles[0].id, 1);
    EXPECT_EQ(cycles[0].startDate, 44970.0);
    EXPECT_EQ(cycles[0].days, 30);
    ASSERT_EQ(cycles[0].readings.size(), 1u);
    EXPECT_EQ(cycles[0].readings[0].temperature, 36.6);

    EXPECT_EQ(cycles[1].id, 3);
    ASSERT_EQ(cycles[1].readings.size(), 3u);
    const double dates[] = {45000, 45001, 45002};
    const double temperatures[] = {36.3, 36.4, 0.0}; // the null reading reads as none
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(cycles[1].readings[k].day, k + 1);
        EXPECT_EQ(records[1].records[k].date, dates[k]);
        EXPECT_EQ(cycles[1].readings[k].temperature, temperatures[k]);
    }
}

TEST(CycleRecordsOfAnEmptyFile, AreNone)
{
    korimo::testing::TempDatabase db;
    Connection conn;
    conn.setConnectionString(db.connectionString());
    EXPECT_TRUE(readCycleRecords(conn).empty());
}

} // namespace
