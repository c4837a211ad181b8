#include "privacy/kept_copy.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/database_key.h"
#include "data/working_file.h"
#include "platform/dialogs.h"
#include "platform/file_copy.h"
#include "privacy/key_copy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

#include <unistd.h>

namespace korimo::privacy {

const QString kKeptCopySetAside = QStringLiteral(
    "数据文件夹中的 Data.mdb.bak（恢复数据或设置密码时保留的上一份数据文件）无法用数据文件现在的密码打开，"
    "可能使用的是以前设置的密码。为了不把它误当作现在的数据文件的副本，已把它改名为“%1”，没有删除；"
    "需要时可以用当时的密码打开它。");

namespace {

[[noreturn]] void failOn(const QString& path, int error)
{
    throw Error(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

void removeAside(const QString& aside)
{
    if (::unlink(QFile::encodeName(aside).constData()) != 0 && errno != ENOENT)
        failOn(aside, errno);
    platform::syncFolder(QFileInfo(aside).absolutePath());
}

// A kept copy under the program's password, which anyone who knows the program can read, while
// the working file has a passphrase: it takes the working file's key through a new file beside
// it, synced and checked before it is renamed over it.
void giveKeptCopyTheKey(const QString& kept, const DatabaseKey& key)
{
    Connection keptCopy;
    openOwn(keptCopy, kept, nullptr);
    QString copy;
    try {
        copy = newFileBeside(kept);
        keptCopy.copyTo(copy, &key);
        checkCopy(copy, &key, contentsOf(keptCopy));
        keptCopy.disconnect();
        QString why;
        if (!platform::replaceFile(copy, kept, &why))
            throw Error(why);
    } catch (...) {
        removeNewFile(copy);
        throw;
    }
}

// The kept copy under a name of its own that says what it is, never replacing a file: the first
// free one of "Data.mdb.旧密码.bak", "Data.mdb.旧密码2.bak", ...
QString setAside(const QString& kept)
{
    const QFileInfo info(kept);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    QString why;
    for (int n = 1; n <= 100; ++n) {
        QString name = base + QStringLiteral(".旧密码") + (n > 1 ? QString::number(n) : QString())
            + QStringLiteral(".bak");
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        if (platform::publishNoReplace(kept, name, &why))
            return name;
    }
    throw Error(why.isEmpty() ? QStringLiteral("%1: no free name").arg(kept) : why);
}

} // namespace

QString keptCopyAsideFor(const QString& dataFile)
{
    const QFileInfo kept(keptCopyFor(dataFile));
    return kept.absolutePath() + QStringLiteral("/.") + kept.fileName() + QStringLiteral(".old");
}

void endInterruptedKeyChange(const QString& dataFile, const DatabaseKey* workingKey)
{
    const QString aside = keptCopyAsideFor(dataFile);
    if (!isPlainFile(aside))
        return;
    const QString kept = keptCopyFor(dataFile);
    // Killed once the working file had the new key: the kept copy has it too.
    if (isPlainFile(kept) && opensWith(kept, workingKey)) {
        removeAside(aside);
        return;
    }
    // Killed before: the kept copy has the key the working file never got, or is missing.
    QString why;
    if (!platform::replaceFile(aside, kept, &why))
        throw Error(why);
}

KeptCopyAtStart settleKeptCopyAtStart(const QString& dataFile)
{
    const QString kept = keptCopyFor(dataFile);
    const std::optional<DatabaseKey> key = fileKey(dataFile);
    const DatabaseKey* workingKey = key ? &*key : nullptr;
    // Two looks at the folder, and a read of 16 bytes with a passphrase: a normal start takes no
    // longer for them.
    const bool interrupted = isPlainFile(keptCopyAsideFor(dataFile));
    const bool otherSalt = key && isPlainFile(kept) && !key->mayBeKeyOf(kept);
    if (!interrupted && !otherSalt)
        return KeptCopyAtStart::Fine;

    // Held while the files change, as a key change holds it: another running copy may be in the
    // middle of one, and its files are not ours to put right.
    WorkingFileAtStart working(dataFile);
    std::optional<WorkingFileSwap> held;
    try {
        held.emplace(working);
    } catch (const std::exception&) {
        return KeptCopyAtStart::NotNow;
    }
    KeptCopyAtStart result = KeptCopyAtStart::NotNow;
    QString setAsideAs;
    try {
        endInterruptedKeyChange(dataFile, workingKey);
        if (!isPlainFile(kept) || opensWith(kept, workingKey)) {
            result = interrupted ? KeptCopyAtStart::Repaired : KeptCopyAtStart::Fine;
        } else if (key && opensWith(kept, nullptr)) {
            giveKeptCopyTheKey(kept, *key);
            result = KeptCopyAtStart::Repaired;
        } else {
            setAsideAs = setAside(kept);
            result = KeptCopyAtStart::SetAside;
        }
    } catch (const std::exception&) {
        // Left as it is; the next start looks again.
    }
    // Let go, and closed with the connection it was held through.
    held.reset();
    if (result == KeptCopyAtStart::SetAside)
        platform::dialogs().message(nullptr, kKeptCopySetAside.arg(QFileInfo(setAsideAs).fileName()));
    return result;
}

} // namespace korimo::privacy
