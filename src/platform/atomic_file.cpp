#include "platform/atomic_file.h"

#include "core/error.h"
#include "platform/file_copy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace korimo::platform {
namespace {

// The platform's file helpers give a reason as "<path>: <reason>"; the message names the target
// itself, so only the reason is kept.
QString reasonAfter(const QString& path, const QString& why)
{
    const QString prefix = path + QStringLiteral(": ");
    return why.startsWith(prefix) ? why.mid(prefix.size()) : why;
}

// The replacing file keeps the permissions the user gave the old one; a new file is the owner's
// alone, whatever the creation mask: it shows the user's readings.
mode_t modeFor(const QString& target)
{
    struct stat old { };
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    return 0600;
}

// Removes the new file on every way out until it has taken the target's name.
class Unfinished {
public:
    explicit Unfinished(QString path) : path_(std::move(path)) { }
    ~Unfinished()
    {
        if (!path_.isEmpty())
            removeTemporary(path_);
    }
    Unfinished(const Unfinished&) = delete;
    Unfinished& operator=(const Unfinished&) = delete;

    void finished() { path_.clear(); }

private:
    QString path_;
};

} // namespace

QString cannotCreateFileText(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason);
}

void writeAll(QIODevice& device, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw Error(device.errorString());
        done += n;
    }
    if (auto* file = qobject_cast<QFileDevice*>(&device); file != nullptr && !file->flush())
        throw Error(file->errorString());
}

void writeFileAtomically(const QString& target, const std::function<void(QIODevice& file)>& write)
{
    const QFileInfo targetInfo(target);
    const QString path = targetInfo.absoluteFilePath();
    const QString folder = targetInfo.absolutePath();
    const auto fail = [&](const QString& reason) { throw Error(cannotCreateFileText(path, reason)); };

    QString why;
    // Hidden, so a file manager does not show a half-written file.
    const QString temporary = createTemporary(folder, targetInfo.fileName(), &why);
    if (temporary.isEmpty())
        fail(reasonAfter(folder, why));
    Unfinished unfinished(temporary);

    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    ::fchmod(file.handle(), modeFor(path));
    try {
        write(file);
    } catch (const Error& e) {
        fail(e.message());
    }
    if (!file.flush())
        fail(file.errorString());
    // The content is on the disk before its name replaces the old file.
    if (::fsync(file.handle()) != 0)
        fail(qt_error_string(errno));
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    // A rename replaces a link under the target's name, never the file it points to.
    if (!replaceFile(temporary, path, &why))
        fail(reasonAfter(path, why));
    unfinished.finished();
}

} // namespace korimo::platform
