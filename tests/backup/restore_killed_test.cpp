// Korimo killed in the middle of a restore: its helper ends with it, and whatever both left
// behind is removed at the next start.
#include "backup_fixture.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "modal_driver.h"
#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>

using namespace korimo;
using namespace korimo::testing;

namespace {

// The parent's child, found among the running processes; 0 while it has none.
pid_t childOf(qint64 parent)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses of its own.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[1].toLongLong() == parent)
            return pid;
    }
    return 0;
}

// A file of the program's own, big enough that reading it keeps the helper busy for a while.
void makeBigDatabase(const QString& path)
{
    makeDatabase(path, {});
    Connection c;
    c.setConnectionString(BuildConnectionString(path));
    c.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) with recursive n(i) as (select 1 union all "
                             "select i + 1 from n where i < 6000) select 40000 + i * 30, 30, 'cycle ' || i from n"));
    c.execute(QStringLiteral(
        "insert into Heat (编号, 序号, 日期, 体温, 备注) with recursive d(i) as (select 1 union all "
        "select i + 1 from d where i < 30) select 编号, i, 起始日期 + i - 1, 36.5, 'remark' from Comment, d"));
    c.disconnect();
}

TEST(RestoreKilled, TheHelperEndsWithTheProgramAndTheNextStartRemovesWhatBothLeft)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Data"));
    QDir(dir.path()).mkdir(QStringLiteral("Data"));
    makeDatabase(data + QStringLiteral("/Data.mdb"), {QStringLiteral("mine")});
    makeBigDatabase(dir.filePath(QStringLiteral("chosen.mdb")));
    const QString share = dir.filePath(QStringLiteral("share"));

    // Orphans of our children come to us: the test sees how the helper ends once its parent is
    // gone.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), share);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(RESTORE_PARENT),
                  {data + QStringLiteral("/Data.mdb"), dir.filePath(QStringLiteral("chosen.mdb")),
                   QStringLiteral(KORIMO_RESTORE_HELPER)});
    ASSERT_TRUE(program.waitForStarted());
    pid_t helper = 0;
    ASSERT_TRUE(serveUntil([&] { return (helper = childOf(program.processId())) != 0; }));
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished();

    int status = 0;
    bool ended = false;
    serveUntil([&] { return ended = ended || ::waitpid(helper, &status, WNOHANG) == helper; });
    if (!ended) {
        ::kill(helper, SIGKILL);
        ::waitpid(helper, &status, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the helper finished its work alone";

    // The kill left hidden copies beside the working file; the next start removes every one.
    EXPECT_GT(namesIn(data).size(), 1);
    qputenv("XDG_DATA_HOME", share.toUtf8());
    platform::runPendingDeletions();
    qunsetenv("XDG_DATA_HOME");
    // The working file is as it was; its own log goes once it is opened again.
    EXPECT_EQ(notesIn(data + QStringLiteral("/Data.mdb")), QStringList(QStringLiteral("mine")));
    EXPECT_EQ(namesIn(data).join(u' ').toStdString(), "Data.mdb");
}

} // namespace
