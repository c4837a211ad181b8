// A restore of a file holding what Korimo itself could never have written is refused, with the
// reason on a line below the failure message; what Korimo once wrote still restores.
#include "backup_window_fixture.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "temp_database.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace korimo;
using namespace korimo::backup;
using namespace korimo::testing;

namespace {

// A chosen file holding what Korimo itself could never have written: the restore is refused with
// nothing changed, and the user reads why on the line below the failure message.
struct RefusedRestore {
    const char* name;
    const char* change; // statements, one a line, run on a Korimo file of three cycles with a few days
    const char* reason;
};

void PrintTo(const RefusedRestore& c, std::ostream* out)
{
    *out << c.name;
}

class RestoreRefusal : public WindowTest, public ::testing::WithParamInterface<RefusedRestore> {
protected:
    // Cycles 1 to 3 of 28 days; day records 1 and 2 of cycle 1 and day 1 of cycle 2.
    QString chosenFile(const char* change)
    {
        const QString path = restoreSource({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        Connection c;
        c.setConnectionString(BuildConnectionString(path));
        c.execute(QStringLiteral("insert into Heat (编号, 序号, 日期, 体温) values (1, 1, 45000, 36.5), "
                                 "(1, 2, 45001, 36.6), (2, 1, 45000, 36.4)"));
        for (const QString& sql : QString::fromUtf8(change).split(u'\n', Qt::SkipEmptyParts))
            c.execute(sql);
        c.disconnect();
        return path;
    }
};

TEST_P(RestoreRefusal, SaysWhyAndChangesNothing)
{
    control<QLineEdit>(*window, "Edit2")->setText(chosenFile(GetParam().change));
    dialogs.answer(true);
    click(control<QPushButton>(*window, "Button5"));
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[1].toStdString(), failedBecause(GetParam().reason).toStdString());
    expectWorkingFileKept();
}

INSTANTIATE_TEST_SUITE_P(
    NotWrittenByKorimo, RestoreRefusal,
    ::testing::Values(
        RefusedRestore{"DaysAbove100", "update Comment set 天数 = 101 where 编号 = 3",
                       "第3个周期的天数为101，应为1到100。"},
        RefusedRestore{"NoDays", "update Comment set 天数 = 0 where 编号 = 1", "第1个周期的天数为0，应为1到100。"},
        RefusedRestore{"NegativeDays", "update Comment set 天数 = -5 where 编号 = 2",
                       "第2个周期的天数为-5，应为1到100。"},
        RefusedRestore{"DayAbove100", "insert into Heat (编号, 序号) values (1, 101)",
                       "第4条体温记录的序号为101，应为1到100。"},
        RefusedRestore{"DayZero", "insert into Heat (编号, 序号) values (2, 0)",
                       "第4条体温记录的序号为0，应为1到100。"},
        RefusedRestore{"ManyDaysForAShortCycle",
                       "update Comment set 天数 = 3 where 编号 = 2\n"
                       "insert into Heat (编号, 序号) with recursive d(i) as (select 2 union all select i + 1 "
                       "from d where i < 5000) select 2, i from d",
                       "第103条体温记录的序号为101，应为1到100。"},
        RefusedRestore{"DayWithoutItsCycle", "insert into Heat (编号, 序号) values (7, 1)",
                       "第4条体温记录的编号为7，没有这个编号的周期。"},
        RefusedRestore{"DayWithoutCycleId", "insert into Heat (编号, 序号) values (null, 1)",
                       "第4条体温记录没有编号。"},
        RefusedRestore{"DayWithoutNumber", "insert into Heat (编号, 序号) values (1, null)", "第4条体温记录没有序号。"},
        RefusedRestore{"TwoRecordsOfOneDay", "drop index Heat_Day\ninsert into Heat (编号, 序号) values (1, 2)",
                       "第4条体温记录与第2条体温记录是编号为1的周期的同一天（序号2）。"},
        RefusedRestore{"CycleIdAt2To53", "update Comment set 编号 = 9007199254740992 where 编号 = 3",
                       "第3个周期的编号为9007199254740992，应小于9007199254740992。"},
        RefusedRestore{"LargestCycleIdAtItsEnd",
                       "update sqlite_sequence set seq = 9223372036854775807 where name = 'Comment'",
                       "文件记录的最大周期编号为9223372036854775807，应小于9007199254740992。"},
        RefusedRestore{"StartBefore1900", "update Comment set 起始日期 = -1e15 where 编号 = 1",
                       "第1个周期的起始日期不在1900年到2200年之间。"},
        RefusedRestore{"StartAfter2200", "update Comment set 起始日期 = 1e308 where 编号 = 2",
                       "第2个周期的起始日期不在1900年到2200年之间。"},
        RefusedRestore{"DayDateAfter2200", "update Heat set 日期 = 109940 where 编号 = 2",
                       "第3条体温记录的日期不在1900年到2200年之间。"},
        RefusedRestore{"HugeTemperature", "update Heat set 体温 = 1e308 where 编号 = 1 and 序号 = 2",
                       "第2条体温记录的体温为1e+308，应在-1000到1000之间。"},
        RefusedRestore{"TemperatureBelowMinus1000", "update Heat set 体温 = -1000.5 where 编号 = 2",
                       "第3条体温记录的体温为-1000.5，应在-1000到1000之间。"},
        RefusedRestore{"InfiniteTemperature", "update Heat set 体温 = -1e999 where 编号 = 1 and 序号 = 1",
                       "第1条体温记录的体温不是有限的数。"},
        RefusedRestore{"TextForDays", "update Comment set 天数 = 'twenty' where 编号 = 2",
                       "第2个周期的天数是文字，应为整数。"},
        // A cycle numbered 0 or below is one no day record of the program can reach. The file
        // lists its cycles by 编号, so it comes first.
        RefusedRestore{"CycleIdZero", "update Comment set 编号 = 0 where 编号 = 3", "第1个周期的编号为0，应大于0。"},
        RefusedRestore{"CycleIdNegative",
                       "update Heat set 编号 = -1 where 编号 = 2\n"
                       "update Comment set 编号 = -1 where 编号 = 2",
                       "第1个周期的编号为-1，应大于0。"},
        RefusedRestore{"FlagNeitherYesNorNo", "update Heat set 月经 = 'x' where 编号 = 1 and 序号 = 2",
                       "第2条体温记录的月经为“x”，应为“√”或“－”。"},
        RefusedRestore{"FlagInWords", "update Heat set 同房 = '是' where 编号 = 2",
                       "第3条体温记录的同房为“是”，应为“√”或“－”。"},
        RefusedRestore{"FlagAsANumber", "update Heat set 同房 = 1 where 编号 = 1 and 序号 = 1",
                       "第1条体温记录的同房为“1”，应为“√”或“－”。"},
        RefusedRestore{"TriggerInTheFile", "create trigger wipe after update on Heat begin delete from Heat; end",
                       "所选文件含有本系统的数据文件所没有的触发器“wipe”。"}),
    [](const ::testing::TestParamInfo<RefusedRestore>& refused) { return std::string(refused.param.name); });

// What the grids once took in (a temperature outside the body ranges, no reading, a cycle not
// saved yet without a start or a length, a cycle shortened or emptied of its 天数 in the grid
// and not saved since, which keeps its day records) restores as it is.
TEST_F(WindowTest, ValuesTheGridOnceAcceptedStillRestore)
{
    const QString chosen = restoreSource({QStringLiteral("a"), QStringLiteral("b")});
    {
        Connection c;
        c.setConnectionString(BuildConnectionString(chosen));
        c.execute(QStringLiteral("update Comment set 天数 = 100, 起始日期 = 2 where 编号 = 1"));
        c.execute(QStringLiteral("update Comment set 天数 = null, 起始日期 = null where 编号 = 2"));
        c.execute(QStringLiteral("insert into Comment (编号, 起始日期, 天数) values (9007199254740991, 109939, 1)"));
        c.execute(QStringLiteral("insert into Comment (编号, 起始日期, 天数) values (5, 40179, 28)"));
        c.execute(QStringLiteral("insert into Heat (编号, 序号, 日期, 体温) values (1, 1, 2, 45.5), (1, 2, null, -3), "
                                 "(1, 3, 4, 0), (1, 100, 101, null), (9007199254740991, 1, 109939.75, 1000), "
                                 "(2, 30, 40208, 36.5), (5, 29, 40207, 36.6), (5, 30, 40208, 36.7)"));
    }
    control<QLineEdit>(*window, "Edit2")->setText(chosen);
    dialogs.answer(true);
    click(control<QPushButton>(*window, "Button5"));
    EXPECT_EQ(dialogs.texts(), QStringList({kRestoreQuestion, kRestoreDone}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(rowsIn(folder.dataFile(), QStringLiteral("select * from Heat")), 8);
    EXPECT_EQ(rowsIn(folder.dataFile(), QStringLiteral("select * from Heat where 编号=5 and 序号>28")), 2);
    EXPECT_EQ(rowsIn(folder.dataFile(), QStringLiteral("select * from Heat where 编号=2 and 序号=30")), 1);
    EXPECT_EQ(rowsIn(folder.dataFile(), QStringLiteral("select * from Comment")), 4);
}

// A flag is "√" or "－", or empty (a day record the grid once stored without one): each restores
// as it is.
TEST_F(WindowTest, EveryFlagKorimoWritesStillRestores)
{
    const QString chosen = restoreSource({QStringLiteral("a")});
    {
        Connection c;
        c.setConnectionString(BuildConnectionString(chosen));
        c.execute(
            QStringLiteral("insert into Heat (编号, 序号, 月经, 同房) values (1, 1, '√', '－'), (1, 2, '－', '√'), "
                           "(1, 3, '', ''), (1, 4, null, null)"));
    }
    control<QLineEdit>(*window, "Edit2")->setText(chosen);
    dialogs.answer(true);
    click(control<QPushButton>(*window, "Button5"));
    EXPECT_EQ(dialogs.texts(), QStringList({kRestoreQuestion, kRestoreDone}));
    for (const char* kept : {"序号 = 1 and 月经 = '√' and 同房 = '－'", "序号 = 2 and 月经 = '－' and 同房 = '√'",
                             "序号 = 3 and 月经 = '' and 同房 = ''", "序号 = 4 and 月经 is null and 同房 is null"})
        EXPECT_EQ(rowsIn(folder.dataFile(), QStringLiteral("select * from Heat where ") + QString::fromUtf8(kept)), 1)
            << kept;
}

} // namespace
