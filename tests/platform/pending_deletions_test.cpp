// The list of files to delete at the next start is a file among the user's data: whatever it
// names, a start deletes only Korimo's own leftovers, and a Korimo killed while it works on the
// list holds no later start up.
#include "file_contents.h"
#include "platform/file_copy.h"
#include "platform/own_files.h"
#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korimo::platform {
namespace {

using korimo::testing::readAll;
using korimo::testing::writeAll;

QString defaultList()
{
    return defaultPendingDeletionsFile();
}

void writeList(const QStringList& paths)
{
    QDir().mkpath(QFileInfo(defaultList()).absolutePath());
    writeAll(defaultList(), paths.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// A folder as a portable Korimo has it: its working file in Data/, the update download beside.
void makeKorimoFolder(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Data")));
    for (const char* name : {"Data/Data.mdb", "Data/Data_Demo.mdb", "Data/Data.mdb.bak"})
        writeAll(folder + QLatin1Char('/') + QLatin1String(name), QByteArray("keep ") + name);
}

// A hidden temporary file as Korimo names it, made where Korimo makes it.
QString temporaryIn(const QString& folder, const char* hint, Temporary kind = Temporary::File)
{
    const QString temporary = createTemporary(folder, QLatin1String(hint), nullptr, kind);
    EXPECT_FALSE(temporary.isEmpty()) << folder.toStdString();
    writeAll(temporary, "left by a kill");
    return temporary;
}

class CraftedList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        home_ = root_.filePath(QStringLiteral("home"));
        portable_ = root_.filePath(QStringLiteral("portable"));
        ASSERT_TRUE(QDir().mkpath(home_));
        makeKorimoFolder(portable_);
    }

    QTemporaryDir root_;
    QString home_;
    QString portable_;
};

TEST_F(CraftedList, OnlyKorimosOwnLeftoversAreDeleted)
{
    // What a start may delete: what Korimo left behind, where it left it.
    const QString data = portable_ + QStringLiteral("/Data");
    const QString restoreCopy = temporaryIn(data, "Data.mdb", Temporary::Database);
    writeAll(restoreCopy + QStringLiteral("-journal"), "journal");
    const QString exportBeside = temporaryIn(home_, "report.pdf");
    const QString updater = portable_ + QStringLiteral("/Update.EXE");
    writeAll(updater, "updater");
    const QStringList genuine = {restoreCopy, restoreCopy + QStringLiteral("-journal"), exportBeside, updater};

    // What it must never delete, each listed as a crafted or damaged list might name it.
    const QString elsewhere = root_.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString farTemporary = temporaryIn(elsewhere, "Data.mdb");
    const QString farName = QFileInfo(farTemporary).fileName();
    ASSERT_TRUE(QFile::link(elsewhere, root_.filePath(QStringLiteral("link"))));
    const QString shared = root_.filePath(QStringLiteral("shared"));
    makeKorimoFolder(shared);
    ASSERT_TRUE(QFile::link(home_ + QStringLiteral("/notes.txt"), shared + QStringLiteral("/Update.EXE")));
    const QString linkedTemporary = home_ + QLatin1Char('/')
        + QFileInfo(temporaryIn(elsewhere, "chart.jpg")).fileName();
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/.bashrc.bak"), linkedTemporary));
    const QString folderTemporary = temporaryIn(home_, "chart.jpg");
    ASSERT_TRUE(QFile::remove(folderTemporary));
    ASSERT_TRUE(QDir().mkdir(folderTemporary));

    const struct {
        const char* what;
        QString listed;   // the path on the list
        QString survivor; // what must still be there, with its bytes, afterwards
    } decoys[] = {
        {"a file in the home folder", home_ + QStringLiteral("/notes.txt"), home_ + QStringLiteral("/notes.txt")},
        {"a hidden file with a dotted name", home_ + QStringLiteral("/.bashrc.bak"),
         home_ + QStringLiteral("/.bashrc.bak")},
        {"a temporary's name reached through ..", data + QStringLiteral("/../../elsewhere/") + farName, farTemporary},
        {"a temporary's name reached through a folder link", root_.filePath(QStringLiteral("link/")) + farName,
         farTemporary},
        {"the working file", data + QStringLiteral("/Data.mdb"), data + QStringLiteral("/Data.mdb")},
        {"the demonstration file", data + QStringLiteral("/Data_Demo.mdb"), data + QStringLiteral("/Data_Demo.mdb")},
        {"the kept copy of a restore", data + QStringLiteral("/Data.mdb.bak"), data + QStringLiteral("/Data.mdb.bak")},
        {"an Update.EXE outside Korimo's folders", home_ + QStringLiteral("/Update.EXE"),
         home_ + QStringLiteral("/Update.EXE")},
        {"an Update.EXE that links to a file", shared + QStringLiteral("/Update.EXE"),
         home_ + QStringLiteral("/notes.txt")},
        {"a temporary's name on a link", linkedTemporary, elsewhere + QStringLiteral("/.bashrc.bak")},
    };
    for (const auto& d : decoys)
        if (!QFileInfo::exists(d.survivor))
            writeAll(d.survivor, QByteArray("precious: ") + d.what);
    QStringList listed = genuine;
    QList<QByteArray> bytes;
    for (const auto& d : decoys) {
        listed << d.listed;
        bytes << readAll(d.survivor);
    }
    listed << folderTemporary;
    writeList(listed);

    runPendingDeletions();

    for (const QString& path : genuine)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE(decoys[i].what);
        if (QFileInfo::exists(decoys[i].survivor))
            EXPECT_EQ(readAll(decoys[i].survivor), bytes[i]);
        else
            ADD_FAILURE() << "deleted";
    }
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/Update.EXE")).isSymLink());
    EXPECT_TRUE(QFileInfo(linkedTemporary).isSymLink());
    EXPECT_TRUE(QFileInfo(folderTemporary).isDir());
    for (const char* name : {"Data/Data.mdb", "Data/Data_Demo.mdb", "Data/Data.mdb.bak"})
        EXPECT_EQ(readAll(portable_ + QLatin1Char('/') + QLatin1String(name)), QByteArray("keep ") + name);
    // Nothing that is not Korimo's stays on the list to be tried again.
    EXPECT_TRUE(PendingDeletions(defaultList()).paths().isEmpty());
}

// A file that another user put there is not one this Korimo made, whatever its name.
TEST_F(CraftedList, ATemporaryOfAnotherUserIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a file to another user";
    const QString theirs = temporaryIn(home_, "report.pdf");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    writeList({theirs});

    runPendingDeletions();

    EXPECT_EQ(readAll(theirs), QByteArray("left by a kill"));
    EXPECT_TRUE(PendingDeletions(defaultList()).paths().isEmpty());
}

// A temporary in a folder reached through a link (a home folder on another disk, a linked
// Documents folder) is listed as the system resolves its folder, so that the next start, which
// follows no link, still finds and deletes it.
TEST_F(CraftedList, ATemporaryInAFolderReachedThroughALinkIsStillDeleted)
{
    const QString linked = root_.filePath(QStringLiteral("documents"));
    ASSERT_TRUE(QFile::link(home_, linked));
    const QString temporary = temporaryIn(linked, "report.pdf");
    const QString resolved = home_ + QLatin1Char('/') + QFileInfo(temporary).fileName();
    EXPECT_TRUE(PendingDeletions(defaultList()).paths().contains(resolved));

    runPendingDeletions();

    EXPECT_FALSE(QFileInfo::exists(resolved));
    EXPECT_TRUE(PendingDeletions(defaultList()).paths().isEmpty());
}

// The names Korimo gives its temporaries, and names that only look like them.
TEST(TemporaryNames, AreKorimosOwnAndNobodyElses)
{
    for (const char* hint : {"Data.mdb", "report.pdf", "体温曲线.jpg", "a"}) {
        const QString name = QFileInfo(temporaryNameIn(QStringLiteral("/x"), QString::fromUtf8(hint))).fileName();
        EXPECT_TRUE(isTemporaryName(name)) << name.toStdString();
        for (const QString& suffix : databaseSideSuffixes())
            EXPECT_TRUE(isTemporaryName(name + suffix)) << (name + suffix).toStdString();
    }
    for (const char* name :
         {"Data.mdb", "Data_Demo.mdb", "Data.mdb.bak", "Update.EXE", ".bashrc.bak", ".xsession-errors.old",
          ".Data.mdb.1z141z3", ".korimo-0000000", "..korimo-000000", "x.korimo-abc1234", ".Data.mdb.korimo-abc123",
          ".Data.mdb.korimo-ABC1234", ".Data.mdb.korimo-abc1234.bak", ".Data.mdb.korimo-abc1234-bak",
          ".Data.mdb.korimo-abc12_4"})
        EXPECT_FALSE(isTemporaryName(QString::fromUtf8(name))) << name;
}

// Lists path in a child process that the file size limit kills at its first write, while it holds
// the list's lock.
void listAndBeKilled(const QString& list, const QString& path)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        std::signal(SIGXFSZ, SIG_DFL);
        PendingDeletions(list).add(path);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
    ASSERT_EQ(WTERMSIG(status), SIGXFSZ);
}

TEST(PendingDeletionsLock, AKorimoKilledWhileItHoldsTheListHoldsNoLaterStartUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = temporaryIn(dir.path(), "chart.jpg");

    listAndBeKilled(defaultList(), dir.filePath(QStringLiteral("killed-while-listing")));

    // A temporary made after the kill is on the list as well...
    const QString after = temporaryIn(dir.path(), "report.pdf");
    EXPECT_TRUE(PendingDeletions(defaultList()).paths().contains(after));
    // ...and the next start works the list off.
    runPendingDeletions();
    EXPECT_FALSE(QFileInfo::exists(before));
    EXPECT_FALSE(QFileInfo::exists(after));
    EXPECT_TRUE(PendingDeletions(defaultList()).paths().isEmpty());
}

} // namespace
} // namespace korimo::platform
