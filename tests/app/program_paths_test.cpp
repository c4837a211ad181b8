#include "app/program_paths.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korimo {
namespace {

struct LayoutCase {
    const char* name;
    LayoutFacts facts;
    Layout layout;
    const char* dataFolder;
    bool createWorkingFile;
};

class TheLayoutDecision : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TheLayoutDecision, FollowsTheProgramFolderAndTheUsersData)
{
    const LayoutCase& c = GetParam();
    const ProgramPaths paths = decideProgramPaths(c.facts);
    EXPECT_EQ(paths.layout, c.layout);
    EXPECT_EQ(paths.programFolder, QStringLiteral("/opt/korimo/"));
    EXPECT_EQ(paths.dataFolder, QString::fromUtf8(c.dataFolder));
    EXPECT_EQ(paths.createWorkingFile, c.createWorkingFile);
}

const QString kProgram = QStringLiteral("/opt/korimo/");
const QString kUser = QStringLiteral("/home/ann/.local/share/korimo/");

INSTANTIATE_TEST_SUITE_P(
    Cases, TheLayoutDecision,
    ::testing::Values(
        // Beside the program, even when its working file is missing: that is reported, not made.
        LayoutCase{"WritableFolder", {kProgram, true, kUser, false}, Layout::Portable,
                   "/opt/korimo/", false},
        LayoutCase{"WritableFolderWithUserData", {kProgram, true, kUser, true}, Layout::Portable,
                   "/opt/korimo/", false},
        LayoutCase{"WritableFolderWithoutSeparator", {QStringLiteral("/opt/korimo"), true, kUser, false},
                   Layout::Portable, "/opt/korimo/", false},
        LayoutCase{"ReadOnlyFolderAndMissingUserDataFolder", {kProgram, false, kUser, false},
                   Layout::Installed, "/home/ann/.local/share/korimo/", true},
        LayoutCase{"ReadOnlyFolderAndExistingUserData", {kProgram, false, kUser, true},
                   Layout::Installed, "/home/ann/.local/share/korimo/", false},
        LayoutCase{"ReadOnlyFolderAndUserFolderWithoutSeparator",
                   {kProgram, false, QStringLiteral("/data/korimo"), true}, Layout::Installed,
                   "/data/korimo/", false}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

struct UserFolderCase {
    const char* name;
    const char* xdgDataHome;
    const char* expected;
};

class TheUsersDataFolder : public ::testing::TestWithParam<UserFolderCase> {};

TEST_P(TheUsersDataFolder, IsKorimoUnderTheDataHome)
{
    const UserFolderCase& c = GetParam();
    EXPECT_EQ(platform::userDataFolderFrom(QString::fromUtf8(c.xdgDataHome), QStringLiteral("/home/ann")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TheUsersDataFolder,
    ::testing::Values(UserFolderCase{"Set", "/srv/data", "/srv/data/korimo/"},
                      UserFolderCase{"SetWithSeparator", "/srv/data/", "/srv/data/korimo/"},
                      UserFolderCase{"Unset", "", "/home/ann/.local/share/korimo/"},
                      // A relative value counts as not set.
                      UserFolderCase{"Relative", "data", "/home/ann/.local/share/korimo/"}),
    [](const ::testing::TestParamInfo<UserFolderCase>& p) { return std::string(p.param.name); });

// Also when the tests run as the superuser, who could create files in it anyway.
TEST(IsWritableFolder, SaysNoForAFolderMadeReadOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(platform::isWritableFolder(dir.path()));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    EXPECT_FALSE(platform::isWritableFolder(dir.path()));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(IsWritableFolder, SaysNoForWhatIsNoFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("korimo"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(platform::isWritableFolder(file));
    EXPECT_FALSE(platform::isWritableFolder(dir.filePath(QStringLiteral("missing"))));
}

} // namespace
} // namespace korimo
