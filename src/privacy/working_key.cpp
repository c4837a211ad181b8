#include "privacy/working_key.h"

#include "backup/backup_restore.h"
#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/cycle_store.h"
#include "data/database_key.h"
#include "data/schema.h"
#include "platform/file_copy.h"

#include <QFileInfo>

#include <exception>
#include <optional>

namespace korimo::privacy {
namespace {

void setWhy(QString* why, const QString& text)
{
    if (why != nullptr)
        *why = text;
}

void removeCopy(const QString& path)
{
    if (!path.isEmpty())
        platform::removeTemporary(path);
}

// What a file holds, as far as a copy must hold the same.
struct Contents {
    int cycles = 0;
    int days = 0;
    bool operator==(const Contents&) const = default;
};

Contents contentsOf(Connection& c)
{
    CycleStore store(c);
    return {store.cycleCount(), store.dayCount()};
}

// A connection of its own to a file, keyed with key (the program's password when nullptr) and
// only read: a copy being checked, or the kept copy being copied.
void openOwn(Connection& c, const QString& path, const DatabaseKey* key)
{
    c.setConnectionString(BuildConnectionString(path));
    c.setReadOnly(true);
    c.useKey(key);
}

// The copy opens with the new key, is a sound Korimo file and holds what its source holds.
void checkCopy(const QString& path, const DatabaseKey* key, const Contents& expected)
{
    Connection copy;
    openOwn(copy, path, key);
    checkKorimoTables(copy);
    if (copy.valueText(QStringLiteral("PRAGMA quick_check")) != QLatin1String("ok"))
        throw Error(QStringLiteral("The new file is damaged."));
    if (contentsOf(copy) != expected)
        throw Error(QStringLiteral("The new file does not hold every row."));
}

// A new file beside target, to be renamed over it once complete; on the pending-deletions list
// before it exists, with the engine's files beside it, so that a kill leaves nothing the next
// start does not remove.
QString newFileBeside(const QString& target)
{
    QString why;
    QString temporary = platform::createTemporary(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), &why,
                                                  platform::Temporary::Database);
    if (temporary.isEmpty())
        throw Error(why);
    return temporary;
}

} // namespace

bool hasPassphrase(const QString& dataFile)
{
    return fileKey(dataFile).has_value();
}

KeyChange changeWorkingKey(backup::WorkingDatabase& db, const DatabaseKey* newKey, QString* why,
                           const std::function<void(KeyChangeStep)>& onStep)
{
    const auto step = [&](KeyChangeStep done) {
        if (onStep)
            onStep(done);
    };
    const QString dataFile = db.dataFile();
    const QString kept = backup::keptCopyFor(dataFile);
    const std::optional<DatabaseKey> oldKey = fileKey(dataFile);

    // The program's own connection: the program never opens its working file a second time.
    Connection own;
    Connection* working = db.connection();
    if (working == nullptr) {
        own.setConnectionString(BuildConnectionString(dataFile));
        working = &own;
    }
    try {
        // Refused while another running copy has the file open: its next edit would go into the
        // replaced file.
        working->lockExclusively();
    } catch (const std::exception& e) {
        setWhy(why, QString::fromUtf8(e.what()));
        return working->isConnected() && QString::fromUtf8(e.what()) == QLatin1String("database is locked")
            ? KeyChange::Refused
            : KeyChange::Failed;
    }
    step(KeyChangeStep::Held);

    QString copy;
    QString keptReplacement;
    try {
        copy = newFileBeside(dataFile);
        // Synced: the commit of the copy returns once it is on the disk.
        working->copyTo(copy, newKey);
        step(KeyChangeStep::Copied);
        checkCopy(copy, newKey, contentsOf(*working));
        step(KeyChangeStep::Checked);
        if (QFileInfo(kept).isFile()) {
            Connection keptCopy;
            openOwn(keptCopy, kept, oldKey ? &*oldKey : nullptr);
            try {
                keptCopy.connect();
            } catch (const KeyRefused&) {
                // Not under the working file's key: not the program's to change.
            }
            if (keptCopy.isConnected()) {
                keptReplacement = newFileBeside(kept);
                keptCopy.copyTo(keptReplacement, newKey);
                checkCopy(keptReplacement, newKey, contentsOf(keptCopy));
                step(KeyChangeStep::KeptCopyCopied);
            }
        }
        QString reason;
        if (!platform::replaceFile(copy, dataFile, &reason))
            throw Error(reason);
    } catch (const std::exception& e) {
        setWhy(why, QString::fromUtf8(e.what()));
        removeCopy(copy);
        removeCopy(keptReplacement);
        try {
            working->unlockExclusive();
        } catch (const std::exception&) {
            // The first error is the one to tell.
        }
        return KeyChange::Failed;
    }
    step(KeyChangeStep::Replaced);

    // From here on the working file has the new key, whatever happens next.
    if (newKey != nullptr)
        setFileKey(dataFile, *newKey);
    else
        forgetFileKey(dataFile);
    working->takeReplacedFile();
    step(KeyChangeStep::Reopened);
    if (!keptReplacement.isEmpty()) {
        if (platform::replaceFile(keptReplacement, kept))
            step(KeyChangeStep::KeptCopyReplaced);
        else
            removeCopy(keptReplacement);
    }
    return KeyChange::Done;
}

} // namespace korimo::privacy
