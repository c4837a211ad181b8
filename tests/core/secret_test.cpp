// A secret stays in the program's memory: in pages of its own that no core file holds and, where
// the system allows, that never go to swap; and no process of ours can be dumped or read by
// another process of the same user.
#include "core/secret.h"
#include "core/secure_memory.h"

#include "process_memory.h"

#include <QString>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace korimo;
using korimo::testing::Mapping;
using korimo::testing::mappingOf;
using korimo::testing::mayLockAPage;

TEST(Secret, ItsBytesLiveInPagesLeftOutOfCoreFilesAndLockedInMemory)
{
    QString typed = QStringLiteral("月光 moonlight 42");
    Secret secret = Secret::fromText(typed);
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_EQ(QString::fromUtf8(secret.data(), secret.size()), QStringLiteral("月光 moonlight 42"));

    const Mapping mapping = mappingOf(secret.data());
    ASSERT_TRUE(mapping.found());
    EXPECT_TRUE(mapping.has("dd")) << mapping.flags;
    if (mayLockAPage()) {
        EXPECT_TRUE(mapping.has("lo")) << mapping.flags;
    }

    // Moved, the bytes stay where they are; nothing is copied to another place.
    const char* where = secret.data();
    const Secret moved = std::move(secret);
    EXPECT_EQ(moved.data(), where);
    EXPECT_TRUE(secret.isEmpty()); // the moved-from secret holds nothing
}

TEST(Secret, BytesTakenFromAnArrayGoToPagesOfTheirOwnAndLeaveTheArrayEmpty)
{
    const QByteArray expected("x'00112233'");
    QByteArray bytes(expected.constData(), expected.size());
    const char* where = bytes.constData();
    const Secret secret = Secret::fromBytes(bytes);
    EXPECT_NE(secret.data(), where);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(QByteArray(secret.data(), secret.size()), expected);
    EXPECT_TRUE(mappingOf(secret.data()).has("dd"));
}

// In a process of its own: the settings last for the rest of a process's life.
TEST(ProtectProcessMemory, NoCoreFileAndNoOtherProcessMayReadOrDumpTheProcess)
{
    // A child that could write a core file: otherwise nothing would show that the call turned it
    // off.
    rlimit allowed{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &allowed), 0);
    if (allowed.rlim_max == 0)
        GTEST_SKIP() << "core files are off for this process already, and it may not turn them on";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit some{allowed.rlim_max, allowed.rlim_max};
        if (::setrlimit(RLIMIT_CORE, &some) != 0 || ::prctl(PR_GET_DUMPABLE) != 1)
            ::_exit(10);
        protectProcessMemory();
        rlimit after{};
        if (::getrlimit(RLIMIT_CORE, &after) != 0 || after.rlim_cur != 0)
            ::_exit(11);
        if (after.rlim_max != 0)
            ::_exit(12);
        if (::prctl(PR_GET_DUMPABLE) != 0)
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 10: the child could not be made dumpable with core files first; 11: its core files are not
    // off; 12: it could turn them on again; 13: it is dumpable.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
