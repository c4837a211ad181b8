// The restore helper is handed the keys of the working file and of the chosen one: no core file of
// it may hold them, and no other process of the user may read its memory.
#include "modal_driver.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using korimo::testing::allowCoreFiles;
using korimo::testing::coreLimitOf;
using korimo::testing::mayAllowCoreFiles;
using korimo::testing::serveUntil;

TEST(RestoreHelper, WritesNoCoreFileAndIsNotDumpable)
{
    if (!mayAllowCoreFiles())
        GTEST_SKIP() << "core files are off for this process already, and it may not turn them on";
    QTemporaryDir dir;
    QProcess helper;
    // Started as a shell whose user allows core files would start it.
    helper.setChildProcessModifier(allowCoreFiles);
    helper.start(QStringLiteral(KORIMO_RESTORE_HELPER),
                 {dir.filePath(QStringLiteral("chosen.mdb")), dir.filePath(QStringLiteral("new.mdb")),
                  QString::number(QCoreApplication::applicationPid())});
    ASSERT_TRUE(helper.waitForStarted());
    // It waits for the keys on its standard input, which stays open meanwhile.
    std::string core;
    EXPECT_TRUE(serveUntil([&] { return (core = coreLimitOf(helper.processId())) == "0 0"; })) << core;
    if (::geteuid() != 0) {
        // The kernel gives the private /proc entries of a process that may not be dumped to the
        // superuser: its user can no longer read them.
        struct stat entry { };
        ASSERT_EQ(::stat(QStringLiteral("/proc/%1/fd").arg(helper.processId()).toUtf8().constData(), &entry), 0);
        EXPECT_EQ(entry.st_uid, 0u);
    }
    helper.closeWriteChannel();
    EXPECT_TRUE(helper.waitForFinished());
}
