// The working file is replaced in one step while the program holds it: a kill at any moment leaves
// a working file that opens with the old rows or the new, and the old file is never lost.
#include "data/working_file.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "file_contents.h"
#include "platform/process.h"
#include "temp_database.h"

#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace korimo;
using namespace korimo::testing;

namespace {

// The notes of the file's cycles, read through a connection of its own after the engine checked
// the whole file.
std::string notesOf(const QString& path)
{
    Connection c;
    c.setConnectionString(BuildConnectionString(path));
    c.setReadOnly(true);
    if (c.valueText(QStringLiteral("PRAGMA integrity_check")) != QLatin1String("ok"))
        return "damaged";
    return c.valueText(QStringLiteral("select group_concat(说明) from Comment")).toStdString();
}

void storeNote(const QString& path, const QString& note)
{
    Connection c;
    c.setConnectionString(BuildConnectionString(path));
    storeCycle(c, QDate(2026, 1, 3), 28, note);
}

} // namespace

TEST(WorkingFileSwap, AKillAtEveryStepLeavesTheOldFileOrTheNewAndLosesNeither)
{
    const struct {
        int step; // 0: held; then WorkingFileSwap::Step + 1
        const char* name;
        bool replaced;
        bool kept;
    } cases[] = {
        {0, "held", false, false},
        {1 + static_cast<int>(WorkingFileSwap::Step::OldNamedTwice), "old named twice", false, false},
        {1 + static_cast<int>(WorkingFileSwap::Step::Replaced), "replaced", true, false},
        {1 + static_cast<int>(WorkingFileSwap::Step::Kept), "kept", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase working;
        storeNote(working.path(), QStringLiteral("old"));
        TempDatabase chosen(QStringLiteral("chosen.mdb"));
        storeNote(chosen.path(), QStringLiteral("new"));

        QTemporaryDir userData;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), userData.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(SWAP_CHILD), {working.path(), chosen.path(), QString::number(c.step)});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(30000));
        EXPECT_EQ(child.readLine().trimmed(), QByteArray("at ") + QByteArray::number(c.step));
        child.kill(); // SIGKILL
        child.waitForFinished();
        // The next start clears what the kill left of the new file.
        platform::PendingDeletions(userData.filePath(QStringLiteral("korimo/pending-deletions"))).run();

        EXPECT_EQ(notesOf(working.path()), c.replaced ? "new" : "old");
        QStringList others = namesIn(working.folder());
        others.removeAll(QStringLiteral("Data.mdb"));
        if (!c.replaced) {
            EXPECT_EQ(others, QStringList()) << "nothing of the swap is left";
        } else if (c.kept) {
            EXPECT_EQ(others, QStringList(QStringLiteral("Data.mdb.bak")));
            EXPECT_EQ(notesOf(keptCopyFor(working.path())), "old");
        } else {
            // Between the two renames the old file has its hidden second name alone: it stays, for
            // the user to find, rather than being deleted as a stray.
            ASSERT_EQ(others.size(), 1);
            EXPECT_TRUE(others[0].startsWith(QStringLiteral(".Data.mdb.korimo-"))) << others[0].toStdString();
            EXPECT_EQ(notesOf(working.folder() + QLatin1Char('/') + others[0]), "old");
        }
    }
}
