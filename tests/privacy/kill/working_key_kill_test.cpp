// A key change killed at each of its steps, in a child process: the working file opens afterwards,
// with the old key or the new one, holding every row. One case per change and step, so that the
// cases run side by side and a failure names its step.
#include "platform/process.h"
#include "privacy/kept_copy.h"
#include "privacy/working_key.h"
#include "scripted_dialogs.h"
#include "working_folder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace korimo;
using namespace korimo::testing;
using korimo::privacy::KeyChangeStep;

namespace {

struct Change {
    const char* name;
    QString from; // empty: the program's password
    QString to;
};

const Change kChanges[] = {
    {"Set", QString(), QStringLiteral("新 new")},
    {"Change", QStringLiteral("旧 old"), QStringLiteral("新 new")},
    {"Remove", QStringLiteral("旧 old"), QString()},
};

struct Step {
    KeyChangeStep step;
    const char* name;
};

const Step kSteps[] = {
    {KeyChangeStep::Held, "Held"},
    {KeyChangeStep::Copied, "Copied"},
    {KeyChangeStep::Checked, "Checked"},
    {KeyChangeStep::KeptCopyCopied, "KeptCopyCopied"},
    {KeyChangeStep::KeptCopySetAside, "KeptCopySetAside"},
    {KeyChangeStep::KeptCopyReplaced, "KeptCopyReplaced"},
    {KeyChangeStep::Replaced, "Replaced"},
    {KeyChangeStep::Reopened, "Reopened"},
};

class AKillAtEveryStep : public ::testing::TestWithParam<std::tuple<Change, Step>> { };

} // namespace

// A kill at any moment of the change leaves a working file that opens, with the old key or the
// new one, holding every row; what the killed change left behind goes at the next start.
TEST_P(AKillAtEveryStep, LeavesAFileThatOpensWithTheOldKeyOrTheNew)
{
    const auto& [c, killedAt] = GetParam();
    const KeyChangeStep step = killedAt.step;
    WorkingFolder folder;
    folder.conn.disconnect();
    if (!c.from.isEmpty())
        keyWithPassphrase(folder.dataFile(), c.from);
    keepACopy(folder.dataFile(), c.from);
    QTemporaryDir userData;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), userData.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(KEY_CHANGE_CHILD),
                {folder.dataFile(), c.from, c.to, QString::number(static_cast<int>(step))});
    ASSERT_TRUE(child.waitForStarted());
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForReadyRead(30000));
    EXPECT_EQ(child.readLine().trimmed(), QByteArray("at ") + QByteArray::number(static_cast<int>(step)));
    child.kill(); // SIGKILL
    child.waitForFinished();

    const std::string opens = opensWith(folder.dataFile(), c.to.isEmpty() ? c.from : c.to);
    const std::string oldWay = c.from.isEmpty() ? "program" : "passphrase";
    const std::string newWay = c.to.isEmpty() ? "program" : "passphrase";
    const bool replaced = static_cast<int>(step) >= static_cast<int>(KeyChangeStep::Replaced);
    if (replaced) {
        EXPECT_EQ(opens, newWay);
    } else {
        EXPECT_EQ(opensWith(folder.dataFile(), c.from), oldWay);
    }
    EXPECT_EQ(dayRowsIn(folder.dataFile(), replaced ? c.to : c.from), 59);

    // The next start clears what the kill left behind and, once the user gave the working file's
    // passphrase, looks after the kept copy.
    platform::PendingDeletions(userData.filePath(QStringLiteral("korimo/pending-deletions"))).run();
    const QString passphrase = replaced ? c.to : c.from;
    if (!passphrase.isEmpty())
        setFileKey(folder.dataFile(), DatabaseKey::forFile(folder.dataFile(), secretOf(passphrase)));
    ScriptedDialogs dialogs;
    privacy::settleKeptCopyAtStart(folder.dataFile());
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(filesBesideTheLog(folder.folder()).join(QLatin1Char(' ')).toStdString(), "Data.mdb Data.mdb.bak");
    // The kept copy has the working file's key, never an old one that others may know.
    const QString kept = keptCopyFor(folder.dataFile());
    EXPECT_EQ(opensWith(kept, passphrase), passphrase.isEmpty() ? "program" : "passphrase");
    EXPECT_EQ(dayRowsIn(kept, passphrase), 59);
}

INSTANTIATE_TEST_SUITE_P(WorkingKey, AKillAtEveryStep,
                         ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::ValuesIn(kSteps)),
                         [](const ::testing::TestParamInfo<std::tuple<Change, Step>>& which) {
                             return std::string(std::get<0>(which.param).name) + "_KilledWhen"
                                 + std::get<1>(which.param).name;
                         });
