#include "backup/backup_restore.h"

#include "backup/restore_protocol.h"
#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/engine_error.h"
#include "data/working_file.h"
#include "platform/background.h"
#include "platform/file_copy.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korimo::backup {
namespace {

namespace protocol = korimo::backup::protocol;

void setWhy(QString* why, const QString& text)
{
    if (why != nullptr)
        *why = text;
}

QString g_restore_helper;
int g_restore_time_limit = kRestoreHelperTimeLimitMs;

QString restoreHelper()
{
    return g_restore_helper.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/korimo-restore")
                                      : g_restore_helper;
}

enum class HelperResult { Done, Failed, PassphraseWanted };

// What the helper is told on its standard input: the keys of both files, and the keys of the
// passphrase the user gave for the chosen one. Put together in a secret's own memory, never in an
// array of its own.
struct HelperInput {
    std::optional<DatabaseKey> target;
    std::optional<DatabaseKey> source;
    std::vector<DatabaseKey> fromPassphrase;

    Secret lines() const
    {
        std::vector<std::pair<const char*, Secret>> said;
        if (target)
            said.emplace_back(protocol::kTargetKey, target->engineForm());
        if (source)
            said.emplace_back(protocol::kSourceKey, source->engineForm());
        for (const DatabaseKey& key : fromPassphrase)
            said.emplace_back(protocol::kSourcePassphraseKey, key.engineForm());
        qsizetype size = 0;
        for (const auto& [what, value] : said)
            size += static_cast<qsizetype>(std::strlen(what)) + value.size() + 1;
        Secret text = Secret::ofSize(size);
        char* out = text.data();
        for (const auto& [what, value] : said) {
            out = std::copy_n(what, std::strlen(what), out);
            out = std::copy_n(value.data(), value.size(), out);
            *out++ = '\n';
        }
        return text;
    }
};

// The keys the passphrase gives the chosen file (its private copy, which has its salt), one for
// each way a key is derived: a backup made before Korimo derived with Argon2id has the engine's.
// Half a second of Argon2id: on a thread of its own, while the windows repaint.
std::vector<DatabaseKey> keysOfPassphrase(const QString& copy, const Secret& passphrase)
{
    std::vector<DatabaseKey> keys;
    platform::waitInBackground([&] {
        for (const KeyDerivation how : kKeyDerivations)
            keys.push_back(DatabaseKey::forFile(copy, passphrase, how));
    });
    return keys;
}

// The helper's standard input: a pipe of our own that holds the whole text before the helper
// starts, written from the secret's memory (QProcess would keep a copy in a buffer of its own,
// freed without being wiped). The helper reads it to its end.
class HelperStdin {
public:
    HelperStdin()
    {
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~HelperStdin()
    {
        for (const int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }
    HelperStdin(const HelperStdin&) = delete;
    HelperStdin& operator=(const HelperStdin&) = delete;

    // Puts the text into the pipe and closes its writing end. False when the pipe cannot hold it.
    bool fill(const Secret& text)
    {
        if (fds_[1] < 0)
            return false;
        // A passphrase that fills more than the pipe's usual 64 KiB makes the pipe larger.
        if (text.size() > ::fcntl(fds_[1], F_GETPIPE_SZ))
            ::fcntl(fds_[1], F_SETPIPE_SZ, static_cast<int>(text.size()));
        ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
        qsizetype written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(fds_[1], text.data() + written, static_cast<std::size_t>(text.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            written += n;
        }
        ::close(fds_[1]);
        fds_[1] = -1;
        return true;
    }
    // Makes the pipe the helper's standard input.
    void attach(QProcess& helper) const
    {
        helper.setInputChannelMode(QProcess::ForwardedInputChannel);
        helper.setChildProcessModifier([fd = fds_[0]] { ::dup2(fd, STDIN_FILENO); });
    }

private:
    int fds_[2] = {-1, -1};
};

// Runs the restore helper on input, a private copy of the chosen file, to write output. Whatever
// it does, crash and hang included, the program goes on; only a clean success counts. The event
// loop runs meanwhile: the windows repaint, and progress hears how far the helper has got.
HelperResult importThroughHelper(const QString& input, const QString& output, const HelperInput& keys,
                                 const std::function<void(qint64, qint64)>& progress, QString* why)
{
    HelperStdin keysIn;
    if (!keysIn.fill(keys.lines())) {
        setWhy(why,
               QStringLiteral("无法把密钥交给读取所选文件的程序（%1）。")
                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return HelperResult::Failed;
    }
    QProcess helper;
    keysIn.attach(helper);
    // With the program's process id the helper ends as soon as the program does, however it ends.
    helper.start(restoreHelper(), {input, output, QString::number(QCoreApplication::applicationPid())});
    if (!helper.waitForStarted()) {
        setWhy(why, QStringLiteral("无法启动读取所选文件的程序（%1）。").arg(helper.errorString()));
        return HelperResult::Failed;
    }
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&helper, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&helper, &QProcess::readyReadStandardOutput, &loop, [&] {
        while (helper.canReadLine()) {
            const QByteArray line = helper.readLine().trimmed();
            if (!line.startsWith(protocol::kProgress) || !progress)
                continue;
            const QList<QByteArray> counts = line.mid(int(sizeof protocol::kProgress) - 1).split(' ');
            if (counts.size() == 2)
                progress(counts[0].toLongLong(), counts[1].toLongLong());
        }
    });
    limit.start(g_restore_time_limit);
    if (helper.state() != QProcess::NotRunning)
        loop.exec();
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished();
        setWhy(why, QStringLiteral("读取所选文件超过了%1秒。").arg(g_restore_time_limit / 1000.0));
        return HelperResult::Failed;
    }
    if (helper.exitStatus() != QProcess::NormalExit) {
        setWhy(why, QStringLiteral("读取所选文件的程序意外结束，所选文件可能已损坏。"));
        return HelperResult::Failed;
    }
    if (helper.exitCode() != 0) {
        // The helper says why in the user's words.
        const QString said = QString::fromUtf8(helper.readAllStandardError()).trimmed();
        setWhy(why, said.isEmpty() ? QStringLiteral("读取所选文件的程序未能读取它。") : said);
        return helper.exitCode() == protocol::kExitPassphraseWanted ? HelperResult::PassphraseWanted
                                                                    : HelperResult::Failed;
    }
    return HelperResult::Done;
}

// The permission bits of from given to to; nothing when from cannot be read.
void takePermissions(const QString& from, const QString& to)
{
    struct stat st;
    if (::stat(QFile::encodeName(from).constData(), &st) == 0)
        ::chmod(QFile::encodeName(to).constData(), st.st_mode & 07777);
}

// Runs work on a connection to the working file: the program's own, or, while the program holds
// another file (the demonstration data), one of its own for the moment.
template <class F> void onWorkingFile(WorkingDatabase& db, F&& work)
{
    if (Connection* open = db.connection()) {
        work(*open);
        return;
    }
    Connection own;
    own.setConnectionString(BuildConnectionString(db.dataFile()));
    work(own);
}

// Which file a name stands for, and the state it is in.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec changed{};
    bool operator==(const FileState& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileState stateOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool isSameFile(const QString& a, const QString& b)
{
    const FileState x = stateOf(a);
    const FileState y = stateOf(b);
    return x.size >= 0 && y.size >= 0 && x.device == y.device && x.inode == y.inode;
}

// The engine's files that hold committed rows beside a database file: its log, and a journal
// that a reader plays back first.
const char* const kCommittedSideFiles[] = {"-wal", "-journal"};

// A private copy of the chosen file with its log and journal, as a reader of the file sees it;
// the chosen files are only read. A copy taken while another program wrote to them is taken
// again. Empty, with the reason, on failure.
QString copyChosenFile(const QString& source, const QString& folder, QString* why)
{
    const auto states = [&] {
        std::vector<FileState> all{stateOf(source)};
        for (const char* suffix : kCommittedSideFiles)
            all.push_back(stateOf(source + QLatin1String(suffix)));
        return all;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::vector<FileState> before = states();
        QString reason;
        QString copy = platform::copyToTemporary(source, folder, kBackupName, &reason, platform::Temporary::Database);
        bool copied = !copy.isEmpty();
        for (const char* suffix : kCommittedSideFiles) {
            const QString side = source + QLatin1String(suffix);
            if (copied && QFileInfo::exists(side))
                copied = platform::copyBeside(side, copy + QLatin1String(suffix), &reason);
        }
        if (copied && states() == before)
            return copy;
        if (!copy.isEmpty())
            platform::removeTemporary(copy);
        if (!copied) {
            setWhy(why, QStringLiteral("无法复制所选文件（%1）。").arg(reason));
            return {};
        }
    }
    setWhy(why, QStringLiteral("所选文件在复制时一直在变化，可能正被另一个程序使用。"));
    return {};
}

// The chosen file as the restore helper reads it: a private copy, made before the working file is
// touched (reading a file may write the engine's side files beside it). The working file itself
// is copied through the program's connection, as a backup is: the program never opens it a
// second time, and the copy holds every committed row. Empty, with the reason, on failure.
QString privateCopyOf(WorkingDatabase& db, const QString& source, QString* why)
{
    const QString folder = QFileInfo(db.dataFile()).absolutePath();
    if (!isSameFile(source, db.dataFile())) {
        // A chosen file may hold gigabytes: it is copied on a thread of its own, while the windows
        // repaint and the progress window says that the restore is under way.
        QString copy;
        QString reason;
        platform::waitInBackground([&] { copy = copyChosenFile(source, folder, &reason); });
        if (copy.isEmpty())
            setWhy(why, reason);
        return copy;
    }
    QString reason;
    QString input = platform::createTemporary(folder, kBackupName, &reason, platform::Temporary::Database);
    try {
        if (!input.isEmpty()) {
            onWorkingFile(db, [&](Connection& c) { c.backupTo(input); });
            return input;
        }
    } catch (const std::exception& e) {
        platform::removeTemporary(input);
        reason = reasonOf(e);
    }
    setWhy(why, QStringLiteral("无法复制数据文件（%1）。").arg(reason));
    return {};
}

// Puts the fresh file in the working file's place, keeping the replaced one: on a thread of its own,
// as a key change swaps the file, while the progress window keeps the input away. False, with the
// reason, when the working file stays as it was.
bool replaceWorkingFile(WorkingDatabase& db, const QString& fresh, QString* why)
{
    try {
        platform::waitInBackground([&] {
            WorkingFileSwap swap(db);
            swap.swapIn(fresh, WorkingFileSwap::Replaced::Kept);
        });
        return true;
    } catch (const HeldByAnotherCopy& e) {
        setWhy(why, e.message());
    } catch (const std::exception& e) {
        setWhy(why, QStringLiteral("无法替换数据文件（%1）。").arg(reasonOf(e)));
    }
    return false;
}

} // namespace

QString backupFolderFromChosenName(const QString& chosenName)
{
    const qsizetype at = chosenName.indexOf(kFolderMarker);
    return at < 0 ? QString() : chosenName.left(at);
}

QString backupTargetFor(const QString& folderText)
{
    return folderText + kBackupName;
}

bool backupDatabase(WorkingDatabase& db, const QString& target, QString* why)
{
    // Saves writing a whole copy only to throw it away; the final step checks again atomically.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        setWhy(why, QStringLiteral("%1: %2").arg(target, QString::fromLocal8Bit(std::strerror(EEXIST))));
        return false;
    }
    const QString temporary = platform::createTemporary(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(),
                                                        why, platform::Temporary::Database);
    if (temporary.isEmpty())
        return false;
    try {
        // Committed rows only; an edit not yet posted is not data yet.
        onWorkingFile(db, [&](Connection& c) { c.backupTo(temporary); });
    } catch (const std::exception& e) {
        platform::removeTemporary(temporary);
        setWhy(why, reasonOf(e));
        return false;
    }
    takePermissions(db.dataFile(), temporary);
    if (!platform::publishNoReplace(temporary, target, why)) {
        platform::removeTemporary(temporary);
        return false;
    }
    return true;
}

void setRestoreHelper(const QString& program, int timeLimitMs)
{
    g_restore_helper = program;
    g_restore_time_limit = timeLimitMs;
}

bool restoreDatabase(WorkingDatabase& db, const QString& source, QString* why, const RestoreQuestions& questions)
{
    const QString dataFile = db.dataFile();
    const QString folder = QFileInfo(dataFile).absolutePath();
    // Every step makes a file beside the working file, the last one replaces it.
    if (!platform::canWriteIn(folder)) {
        setWhy(why,
               QStringLiteral("数据文件夹（%1）是只读的，或者您没有写入它的权限，恢复的数据不能放进去。").arg(folder));
        return false;
    }
    QString reason;
    const QString input = privateCopyOf(db, source, &reason);
    if (input.isEmpty()) {
        setWhy(why, reason);
        return false;
    }
    HelperInput keys;
    // Restoring data never changes the user's protection: the new file gets the working file's key.
    keys.target = fileKey(dataFile);
    // The working file itself chosen, or a backup made under its passphrase, opens with its key.
    keys.source = fileKey(dataFile);
    QString temporary;
    for (;;) {
        temporary = platform::createTemporary(folder, kBackupName, &reason, platform::Temporary::Database);
        if (temporary.isEmpty()) {
            reason = QStringLiteral("无法在数据文件夹中建立新的数据文件（%1）。").arg(reason);
            break;
        }
        const HelperResult result = importThroughHelper(input, temporary, keys, questions.progress, &reason);
        if (result == HelperResult::Done)
            break;
        platform::removeTemporary(temporary);
        temporary.clear();
        if (result != HelperResult::PassphraseWanted || !questions.passphrase)
            break;
        std::optional<Secret> passphrase = questions.passphrase(!keys.fromPassphrase.empty());
        if (!passphrase) {
            reason = QStringLiteral(
                "所选文件不能用本程序的密码打开（它可能设置了密码，也可能已损坏），没有输入它的密码。");
            break;
        }
        try {
            keys.fromPassphrase = keysOfPassphrase(input, *passphrase);
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
            break;
        }
    }
    keys.fromPassphrase.clear();
    platform::removeTemporary(input);
    if (temporary.isEmpty()) {
        setWhy(why, reason);
        return false;
    }
    takePermissions(dataFile, temporary);
    if (!replaceWorkingFile(db, temporary, &reason)) {
        platform::removeTemporary(temporary);
        setWhy(why, reason);
        return false;
    }
    db.close();
    return true;
}

} // namespace korimo::backup
