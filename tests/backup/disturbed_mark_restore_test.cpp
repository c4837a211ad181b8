// A reading marked as disturbed keeps its mark through a restore: the mark is the day's 备注 text.
#include "backup/backup_restore.h"
#include "backup_fixture.h"
#include "core/disturbed_reading.h"
#include "data/connection_string.h"
#include "data/cycle_store.h"

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;

TEST(RestoreOfAMarkedReading, KeepsItsRemarkAndItsValue)
{
    ProgramFolder folder;
    const QString chosen = folder.path(QStringLiteral("marked.mdb"));
    makeDatabase(chosen, {QStringLiteral("marked")});
    {
        Connection c;
        c.setConnectionString(BuildConnectionString(chosen));
        c.connect();
        // Two days of cycle 1: the first has a null 备注, the second a 备注 that begins with the 【不计】
        // mark, and its 38.2 is only text while 体温 holds 37.6.
        c.execute(QStringLiteral("insert into Heat (编号, 序号, 日期, 体温, 备注) values "
                                 "(1, 1, 45000, 36.3, null), (1, 2, 45001, 37.6, '【不计】发烧,38.2')"));
        // The chosen file is closed before the restore reads it.
        c.disconnect();
    }
    QString why;
    // Stops here on failure, so nothing below reads a half-restored file; why carries the reason.
    ASSERT_TRUE(backup::restoreDatabase(folder, chosen, &why)) << why.toStdString();

    Connection restored;
    restored.setConnectionString(BuildConnectionString(folder.dataFile()));
    restored.connect();
    std::vector<DayRecord> days = CycleStore(restored).daysFrom(1, 1);
    restored.disconnect();
    ASSERT_EQ(days.size(), 2u);
    // A null remark counts as not disturbed.
    EXPECT_FALSE(isDisturbed(days[0].remark));
    EXPECT_EQ(days[1].remark, QStringLiteral("【不计】发烧,38.2"));
    EXPECT_TRUE(isDisturbed(days[1].remark));
    // The value comes from 体温 and not from the 38.2 in the remark.
    EXPECT_EQ(days[1].temperature, 37.6);
}
