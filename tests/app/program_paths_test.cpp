/*
 * Tests the choice between the portable and the installed layout in three parameterized suites.
 * decideProgramPaths is checked as a pure function of given facts. prepareProgramPaths is checked
 * against a real temporary folder, with XDG_DATA_HOME pointed at a second one. userDataFolderFrom
 * is checked on its own. Each case prints and names itself by its name field.
 */
#include "app/program_paths.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace korimo {
namespace {

// Holds the facts passed in and the expected result. name serves only for printing and for naming
// the test instance.
struct LayoutCase {
    const char* name;
    LayoutFacts facts;
    Layout layout;
    const char* dataFolder;
    bool createWorkingFile;
};

// CTest names each case after what gtest prints of it: its name, never its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class TheLayoutDecision : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(TheLayoutDecision, FollowsTheProgramFolderAndTheUsersData)
{
    const LayoutCase& c = GetParam();
    const ProgramPaths paths = decideProgramPaths(c.facts);
    EXPECT_EQ(paths.layout, c.layout);
    // Expected even for the case whose program folder lacks the separator, so the decision must
    // append one.
    EXPECT_EQ(paths.programFolder, QStringLiteral("/opt/korimo/"));
    EXPECT_EQ(paths.dataFolder, QString::fromUtf8(c.dataFolder));
    EXPECT_EQ(paths.createWorkingFile, c.createWorkingFile);
}

const QString kProgram = QStringLiteral("/opt/korimo/");
const QString kUser = QStringLiteral("/home/ann/.local/share/korimo/");

// In every case the second flag alone picks Installed. When it is false, the data folder is the
// program folder whatever the fourth flag says. When it is true, the data folder is the user
// folder with a separator added. createWorkingFile is then true only when the fourth flag is
// false, as in MarkAndMissingUserDataFolder.
INSTANTIATE_TEST_SUITE_P(
    Cases, TheLayoutDecision,
    ::testing::Values(
        // Beside the program, even when its working file is missing: that is reported, not made.
        LayoutCase{"NoMark", {kProgram, false, kUser, false}, Layout::Portable, "/opt/korimo/", false},
        LayoutCase{"NoMarkWithUserData", {kProgram, false, kUser, true}, Layout::Portable, "/opt/korimo/", false},
        LayoutCase{"NoMarkWithoutSeparator",
                   {QStringLiteral("/opt/korimo"), false, kUser, false},
                   Layout::Portable,
                   "/opt/korimo/",
                   false},
        LayoutCase{"MarkAndMissingUserDataFolder",
                   {kProgram, true, kUser, false},
                   Layout::Installed,
                   "/home/ann/.local/share/korimo/",
                   true},
        LayoutCase{"MarkAndExistingUserData",
                   {kProgram, true, kUser, true},
                   Layout::Installed,
                   "/home/ann/.local/share/korimo/",
                   false},
        LayoutCase{"MarkAndUserFolderWithoutSeparator",
                   {kProgram, true, QStringLiteral("/data/korimo"), true},
                   Layout::Installed,
                   "/data/korimo/",
                   false}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// The mark the install rules put beside the program decides, whatever the folder's permissions:
// the superuser can write into any folder, and a package's folders are as writable as any other
// package's.
struct MarkCase {
    // mark creates the kInstalledMark file; readOnly strips every write bit from the program
    // folder.
    const char* name;
    bool mark;
    bool readOnly;
    Layout layout;
};

void PrintTo(const MarkCase& c, std::ostream* os)
{
    *os << c.name;
}

class TheInstalledMark : public ::testing::TestWithParam<MarkCase> { };

TEST_P(TheInstalledMark, DecidesTheLayoutWhateverTheFoldersPermissions)
{
    const MarkCase& c = GetParam();
    QTemporaryDir program;
    QTemporaryDir dataHome;
    ASSERT_TRUE(program.isValid() && dataHome.isValid());
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Redirects the user data home into a temporary folder, so an installed layout's data folder
    // is made there and not under the real home.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    if (c.mark) {
        // The file is left empty; only its presence is looked for.
        QFile mark(program.filePath(QLatin1String(kInstalledMark)));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    }
    if (c.readOnly)
        QFile::setPermissions(program.path(),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                  | QFile::ExeOther);
    // Called on the real folder, so the function reads the mark and the environment itself.
    const ProgramPaths paths = prepareProgramPaths(program.path());
    // Restores owner write so the temporary folder can be removed when program is destroyed. This
    // also runs for writable cases, where it changes nothing that matters.
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Restored before the expectations, so a failing check cannot leave the redirect behind for
    // later tests.
    qputenv("XDG_DATA_HOME", savedDataHome);

    EXPECT_EQ(paths.layout, c.layout);
    // absolutePath normalises the temporary path so the prefix comparison is not thrown off by its
    // spelling.
    const bool inDataHome = paths.dataFolder.startsWith(QDir(dataHome.path()).absolutePath());
    EXPECT_EQ(inDataHome, c.layout == Layout::Installed) << paths.dataFolder.toStdString();
    // Nothing is ever written beside an installed program.
    if (c.layout == Layout::Installed) {
        // Hidden entries are listed too, so any file the start made beside the mark, dotfiles
        // included, would show up here.
        EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QLatin1String(kInstalledMark)});
    }
}

// Crosses mark with readOnly; the expected layout follows mark alone.
INSTANTIATE_TEST_SUITE_P(Cases, TheInstalledMark,
                         ::testing::Values(MarkCase{"MarkInAWritableFolder", true, false, Layout::Installed},
                                           MarkCase{"MarkInAReadOnlyFolder", true, true, Layout::Installed},
                                           MarkCase{"NoMarkInAWritableFolder", false, false, Layout::Portable},
                                           MarkCase{"NoMarkInAReadOnlyFolder", false, true, Layout::Portable}),
                         [](const ::testing::TestParamInfo<MarkCase>& p) { return std::string(p.param.name); });

struct UserFolderCase {
    const char* name;
    const char* xdgDataHome;
    const char* expected;
};

void PrintTo(const UserFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class TheUsersDataFolder : public ::testing::TestWithParam<UserFolderCase> { };

TEST_P(TheUsersDataFolder, IsKorimoUnderTheDataHome)
{
    const UserFolderCase& c = GetParam();
    // The home is fixed as "/home/ann". For example, "/srv/data/" yields "/srv/data/korimo/" with
    // no doubled separator, while an empty or relative value falls back to the home's
    // .local/share.
    EXPECT_EQ(platform::userDataFolderFrom(QString::fromUtf8(c.xdgDataHome), QStringLiteral("/home/ann")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, TheUsersDataFolder,
                         ::testing::Values(UserFolderCase{"Set", "/srv/data", "/srv/data/korimo/"},
                                           UserFolderCase{"SetWithSeparator", "/srv/data/", "/srv/data/korimo/"},
                                           UserFolderCase{"Unset", "", "/home/ann/.local/share/korimo/"},
                                           // A relative value counts as not set.
                                           UserFolderCase{"Relative", "data", "/home/ann/.local/share/korimo/"}),
                         [](const ::testing::TestParamInfo<UserFolderCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace korimo
