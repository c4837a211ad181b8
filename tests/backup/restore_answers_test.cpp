// What a restore asks and shows on its way: a chosen file that cannot be told from one with a
// passphrase is asked about as what it may be, no progress window ever covers a question, and the
// chosen file is copied off the window's thread while the progress window shows.
#include "backup/restore_progress.h"
#include "backup_window_fixture.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "modal_driver.h"
#include "platform/file_copy.h"
#include "read_only_folder.h"
#include "temp_database.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <unistd.h>

using namespace korimo;
using namespace korimo::testing;

namespace {

const QString kP = QStringLiteral("甲 first");

class RestoreAnswers : public WindowTest {
protected:
    ~RestoreAnswers() override
    {
        qunsetenv("KORIMO_TEST_HELPER_DELAY_MS");
        useTheRestoreHelper();
    }

    void restore(const QString& chosen)
    {
        control<QLineEdit>(*window, "Edit2")->setText(chosen);
        dialogs.answer(true);
        click(control<QPushButton>(*window, "Button5"));
    }
    // The helper starts only after a while: the restore runs long enough for its progress window.
    void slowHelper()
    {
        qputenv("KORIMO_TEST_HELPER_DELAY_MS", "1200");
        backup::setRestoreHelper(QStringLiteral(HELPER_STAND_IN), backup::kRestoreHelperTimeLimitMs);
    }
};

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A chosen file that does not open with the program's password and fills whole pages, made in a
// folder of the test's.
struct UnknownFile {
    const char* name;
    std::function<QString(const QString& folder)> make; // returns the chosen file
};

void PrintTo(const UnknownFile& c, std::ostream* out)
{
    *out << c.name;
}

class UnknownChosenFile : public RestoreAnswers, public ::testing::WithParamInterface<UnknownFile> { };

} // namespace

// Nothing tells random bytes, a file of another page size or a file with a log of another file
// from a backup with a passphrase: the question says that it may be either, and once no
// passphrase is given the restore fails with that reason, changing nothing, the chosen files
// included.
TEST_P(UnknownChosenFile, IsAskedAboutAsKeyedOrDamagedAndChangesNothing)
{
    const QString chosen = GetParam().make(folder.path(QString()));
    const QStringList chosenFiles = {chosen, chosen + QStringLiteral("-wal")};
    std::vector<QByteArray> before;
    for (const QString& file : chosenFiles)
        before.push_back(QFile::exists(file) ? readAll(file) : QByteArray("(none)"));
    dialogs.givePassphrase(QStringLiteral("猜 guess"));
    dialogs.givePassphrase(std::nullopt);
    restore(chosen);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Passphrase), (QStringList{kAskPassphrase, kWrongPassphrase}));
    EXPECT_EQ(messages(), QStringList{failedBecause(kPassphraseNotGiven)});
    expectWorkingFileKept();
    for (qsizetype i = 0; i < chosenFiles.size(); ++i)
        EXPECT_TRUE((QFile::exists(chosenFiles[i]) ? readAll(chosenFiles[i]) : QByteArray("(none)"))
                    == before[static_cast<size_t>(i)])
            << chosenFiles[i].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Restore, UnknownChosenFile,
    ::testing::Values(UnknownFile{"RandomBytesInWholePages",
                                  [](const QString& folder) {
                                      const QString path = QDir(folder).filePath(QStringLiteral("chosen.mdb"));
                                      writeAll(path, randomBytes(16 * 1024));
                                      return path;
                                  }},
                      UnknownFile{"AnotherPageSize",
                                  [](const QString& folder) {
                                      // Korimo's tables, with the program's password, in pages of 4 KiB.
                                      const QString path = QDir(folder).filePath(QStringLiteral("chosen.mdb"));
                                      const QString korimo = QDir(folder).filePath(QStringLiteral("korimo.mdb"));
                                      makeDatabase(korimo, {QStringLiteral("a"), QStringLiteral("b")});
                                      writeAll(path, {});
                                      Connection c;
                                      c.setConnectionString(BuildConnectionString(korimo));
                                      c.execute(QStringLiteral("ATTACH DATABASE '%1' AS other KEY '%2'")
                                                    .arg(path, QLatin1String(kDatabasePassword)));
                                      c.execute(QStringLiteral("PRAGMA other.cipher_page_size = 4096"));
                                      c.execute(QStringLiteral("SELECT sqlcipher_export('other')"));
                                      c.execute(QStringLiteral("DETACH DATABASE other"));
                                      EXPECT_EQ(QFileInfo(path).size() % 4096, 0);
                                      EXPECT_GT(QFileInfo(path).size(), 4096);
                                      return path;
                                  }},
                      UnknownFile{"AForeignLogBesideIt",
                                  [](const QString& folder) {
                                      const QString path = QDir(folder).filePath(QStringLiteral("chosen.mdb"));
                                      makeDatabase(path, {QStringLiteral("a")});
                                      // The log of another file with Korimo's tables and a key of its own, copied
                                      // while that file was open.
                                      const QString other = path + QStringLiteral(".other");
                                      createDatabaseFile(other, QStringLiteral("another"));
                                      Connection c;
                                      c.setConnectionString(BuildConnectionString(other).replace(
                                          QLatin1String(kDatabasePassword), QStringLiteral("another")));
                                      // A table of its own puts the first page, with the file's list of tables,
                                      // into the log.
                                      c.execute(QStringLiteral("create table Other (a)"));
                                      c.execute(QStringLiteral("insert into Comment (说明) values ('another file')"));
                                      EXPECT_TRUE(
                                          QFile::copy(other + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
                                      return path;
                                  }},
                      UnknownFile{"APassphraseOfItsOwn",
                                  [](const QString& folder) {
                                      const QString path = QDir(folder).filePath(QStringLiteral("chosen.mdb"));
                                      makeDatabase(path, {QStringLiteral("keyed")});
                                      keyWithPassphrase(path, kP);
                                      return path;
                                  }}),
    [](const ::testing::TestParamInfo<UnknownFile>& named) { return std::string(named.param.name); });

// The progress window is up when the helper finds that the chosen file wants a passphrase: the
// question comes without it (with a window manager it would stand behind the progress window,
// which takes the input away), and the restore goes on once it is answered.
TEST_F(RestoreAnswers, NoProgressWindowCoversTheQuestion)
{
    const QString chosen = restoreSource({QStringLiteral("keyed")});
    keyWithPassphrase(chosen, kP);
    slowHelper();
    bool progressBeforeTheQuestion = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (visibleWindow<backup::TFrmRestoreProgress>() != nullptr
            && dialogs.texts(ScriptedDialogs::Kind::Passphrase).isEmpty())
            progressBeforeTheQuestion = true;
    });
    poll.start();
    dialogs.givePassphrase(kP);
    restore(chosen);
    poll.stop();
    EXPECT_TRUE(progressBeforeTheQuestion) << "the restore ran long enough for its progress window";
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Passphrase), QStringList{kAskPassphrase});
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        EXPECT_FALSE(shown.windows.contains(QStringLiteral("FrmRestoreProgress"))) << shown.text.toStdString();
    EXPECT_EQ(messages(), QStringList{kRestoreDone});
    EXPECT_EQ(notesIn(folder.dataFile()), QStringList{QStringLiteral("keyed")});
}

namespace {

// Holds the first write of a copy until the window's thread has shown the restore's progress
// window, which it can only do while its event loop turns: a copy on the window's thread would
// wait for itself, so there it only says where it ran.
class WaitForTheProgressWindow final : public platform::CopyWriter {
public:
    WaitForTheProgressWindow() { platform::setCopyWriter(this); }
    ~WaitForTheProgressWindow() override { platform::setCopyWriter(nullptr); }

    bool write(int fd, const char* data, std::size_t size) override
    {
        if (QThread::currentThread() == QApplication::instance()->thread()) {
            onTheWindowsThread = true;
        } else if (!waited_) {
            waited_ = true;
            std::unique_lock<std::mutex> lock(mutex_);
            // A safety net against a hanging test, not a measurement.
            shownMeanwhile = changed_.wait_for(lock, std::chrono::seconds(20), [this] { return shown_; });
        }
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // Called on the window's thread.
    void progressWindowShown()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            shown_ = true;
        }
        changed_.notify_all();
    }

    std::atomic<bool> onTheWindowsThread{false};
    std::atomic<bool> shownMeanwhile{false};

private:
    bool waited_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool shown_ = false;
};

} // namespace

// A chosen file of gigabytes takes seconds to copy: meanwhile the windows go on repainting and the
// progress window shows that the restore is under way.
TEST_F(RestoreAnswers, TheChosenFileIsCopiedWhileTheProgressWindowShows)
{
    const QString chosen = restoreSource({QStringLiteral("new 1"), QStringLiteral("new 2")});
    WaitForTheProgressWindow writer;
    int turns = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++turns;
        if (visibleWindow<backup::TFrmRestoreProgress>() != nullptr)
            writer.progressWindowShown();
    });
    poll.start();
    restore(chosen);
    poll.stop();
    EXPECT_FALSE(writer.onTheWindowsThread);
    EXPECT_TRUE(writer.shownMeanwhile) << "the event loop turned " << turns << " times";
    EXPECT_EQ(messages(), QStringList{kRestoreDone});
    EXPECT_EQ(notesIn(folder.dataFile()), (QStringList{QStringLiteral("new 1"), QStringLiteral("new 2")}));
}

namespace {

// The program on a data folder it cannot write, as it starts there: its connection reads the
// working file, which it cannot change.
class ReadOnlyDataFolder : public RestoreAnswers {
protected:
    ReadOnlyDataFolder()
    {
        folder.conn.disconnect();
        readOnly.emplace(folder.dataFolder());
        folder.conn.connect();
    }
    ~ReadOnlyDataFolder() override
    {
        folder.conn.disconnect();
        readOnly.reset();
        folder.conn.connect();
    }

    std::optional<ReadOnlyFolder> readOnly;
};

} // namespace

// A restore cannot put anything into a folder that cannot be written: it says so, in the user's
// words, before it copies anything.
TEST_F(ReadOnlyDataFolder, ARestoreSaysThatTheDataFolderCannotBeWritten)
{
    ASSERT_FALSE(folder.conn.isWritable());
    const QString chosen = restoreSource({QStringLiteral("new")});
    restore(chosen);
    EXPECT_EQ(messages(),
              QStringList{failedBecause("")
                          + QStringLiteral("数据文件夹（%1）是只读的，或者您没有写入它的权限，恢复的数据不能放进去。")
                                .arg(folder.dataFolder())});
    EXPECT_EQ(namesIn(folder.dataFolder()), QStringList{QStringLiteral("Data.mdb")});
    readOnly.reset();
    expectWorkingFileKept();
}

// The working file of a read-only data folder is read: a backup of it into a folder that can be
// written holds every cycle.
TEST_F(ReadOnlyDataFolder, ABackupOfItsWorkingFileIsTaken)
{
    const QString target = bakFolder();
    typeInto(control<QLineEdit>(*window, "Edit1"), target);
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(messages(), QStringList{kBackupDone});
    EXPECT_EQ(notesIn(target + QStringLiteral("Data.mdb")), kOldNotes);
}
