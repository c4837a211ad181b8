// An installed Korimo as a package leaves it: the install rules' mark beside the program, folders
// as writable to their owner as any package's (the tests' user owns them, as root owns /usr), and
// the user's working file made under XDG_DATA_HOME on the first start. The real program is
// started offscreen and ended as the desktop ends it.
#include "process_memory.h"
#include "program_folder.h"

#include "app/program_paths.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace korimo {
namespace {

constexpr int kStartLimitMs = 60000;

QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

class InstalledKorimo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        program_ = root_.filePath(QStringLiteral("lib/korimo"));
        ASSERT_TRUE(QDir().mkpath(program_ + QStringLiteral("/Data")));
        ASSERT_TRUE(QDir().mkpath(program_ + QStringLiteral("/help")));
        const QString built = QStringLiteral(KORIMO_BUILD_DIR);
        for (const char* file : {"korimo", "korimo-restore", "Data/Data_Demo.mdb", "help/help.chm", "help/telvar.htm"})
            ASSERT_TRUE(QFile::copy(built + QLatin1Char('/') + QLatin1String(file),
                                    program_ + QLatin1Char('/') + QLatin1String(file)))
                << file;
        QFile mark(program_ + QLatin1Char('/') + QLatin1String(kInstalledMark));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.close();
        dataHome_ = root_.filePath(QStringLiteral("home/.local/share"));
        workingFile_ = dataHome_ + QStringLiteral("/korimo/Data/Data.mdb");
    }

    // Starts the program, waits until it holds its working file open (it connected), and ends it
    // as the desktop does at logout. False when it never got that far. core_limit_ is what the
    // kernel showed of the running program's core files, started as a shell that allows them
    // would start it.
    bool startAndEnd()
    {
        QProcess korimo;
        korimo.setChildProcessModifier(korimo::testing::allowCoreFiles);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome_);
        korimo.setProcessEnvironment(env);
        korimo.setProgram(program_ + QStringLiteral("/korimo"));
        korimo.start();
        if (!korimo.waitForStarted())
            return false;
        // Connected, the engine's log lies beside the working file. (Which files the program holds
        // open is not for another process to see: it may not be read by other processes.)
        const bool connected = QTest::qWaitFor([&] { return QFileInfo::exists(workingFile_ + QStringLiteral("-wal")); },
                                               kStartLimitMs);
        core_limit_ = korimo::testing::coreLimitOf(korimo.processId());
        korimo.terminate();
        if (!korimo.waitForFinished(kStartLimitMs)) {
            korimo.kill();
            korimo.waitForFinished();
        }
        return connected;
    }

    QTemporaryDir root_;
    std::string core_limit_;
    QString program_;
    QString dataHome_;
    QString workingFile_;
};

TEST_F(InstalledKorimo, MakesItsWorkingFileInTheUsersDataAndKeepsItsRowsAcrossStarts)
{
    const QStringList programFiles = filesUnder(program_);

    ASSERT_TRUE(startAndEnd());
    EXPECT_TRUE(isKorimoDatabase(workingFile_));
    if (korimo::testing::mayAllowCoreFiles()) {
        // No core file may hold what the program had in memory: the user's rows, a key.
        EXPECT_EQ(core_limit_, "0 0");
    }
    // Its own, not for the others on the machine: it holds the user's cycles.
    EXPECT_EQ(QFileInfo(workingFile_).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    korimo::testing::ProgramFolder scratch;
    scratch.addCycle(workingFile_, QDate(2024, 3, 1), 28, QStringLiteral("三月"));
    struct stat before { };
    ASSERT_EQ(::stat(QFile::encodeName(workingFile_).constData(), &before), 0);

    ASSERT_TRUE(startAndEnd());
    struct stat after { };
    ASSERT_EQ(::stat(QFile::encodeName(workingFile_).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, not a new one
    Connection conn;
    conn.setConnectionString(BuildConnectionString(workingFile_));
    EXPECT_EQ(conn.valueText(QStringLiteral("select 说明 from Comment")), QStringLiteral("三月"));
    conn.disconnect();

    EXPECT_EQ(filesUnder(program_), programFiles);
}

} // namespace
} // namespace korimo
