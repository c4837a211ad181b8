#include "privacy/working_key.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/database_key.h"
#include "data/engine_error.h"
#include "data/working_file.h"
#include "platform/file_copy.h"
#include "privacy/kept_copy.h"
#include "privacy/key_copy.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>

#include <unistd.h>

namespace korimo::privacy {
namespace {

void setWhy(QString* why, const QString& text)
{
    if (why != nullptr)
        *why = text;
}

// The kept copy, open with the key it has when that is one the program may change: the working
// file's, or the program's password, under which anyone who knows the program could read it.
// Not connected when it has another key.
void openKeptCopy(Connection& keptCopy, const QString& kept, const DatabaseKey* workingKey)
{
    for (const DatabaseKey* key : {workingKey, static_cast<const DatabaseKey*>(nullptr)}) {
        openOwn(keptCopy, kept, key);
        try {
            keptCopy.connect();
            return;
        } catch (const KeyRefused&) {
            // Not under this key; perhaps the next.
        }
        if (key == nullptr)
            return;
    }
}

} // namespace

bool hasPassphrase(const QString& dataFile)
{
    return fileKey(dataFile).has_value();
}

KeyChange changeWorkingKey(WorkingDatabase& db, const DatabaseKey* newKey, QString* why,
                           const std::function<void(KeyChangeStep)>& onStep)
{
    const auto step = [&](KeyChangeStep done) {
        if (onStep)
            onStep(done);
    };
    const QString dataFile = db.dataFile();
    const QString kept = keptCopyFor(dataFile);
    const std::optional<DatabaseKey> oldKey = fileKey(dataFile);

    std::optional<WorkingFileSwap> swap;
    try {
        swap.emplace(db);
    } catch (const HeldByAnotherCopy& e) {
        setWhy(why, e.reason());
        return KeyChange::Refused;
    } catch (const std::exception& e) {
        setWhy(why, reasonOf(e));
        return KeyChange::Failed;
    }
    step(KeyChangeStep::Held);
    Connection* working = &swap->connection();

    const QString aside = keptCopyAsideFor(dataFile);
    QString copy;
    QString keptReplacement;
    bool keptAside = false;
    try {
        // A change killed halfway whose start could not look (another copy had the file open)
        // left the kept copy aside: put right first.
        endInterruptedKeyChange(dataFile, oldKey ? &*oldKey : nullptr);
        copy = newFileBeside(dataFile);
        // Synced: the commit of the copy returns once it is on the disk.
        working->copyTo(copy, newKey);
        step(KeyChangeStep::Copied);
        checkCopy(copy, newKey, contentsOf(*working));
        step(KeyChangeStep::Checked);
        if (isPlainFile(kept)) {
            Connection keptCopy;
            openKeptCopy(keptCopy, kept, oldKey ? &*oldKey : nullptr);
            // Under another passphrase the program does not know it: not the program's to change.
            if (keptCopy.isConnected()) {
                keptReplacement = newFileBeside(kept);
                keptCopy.copyTo(keptReplacement, newKey);
                checkCopy(keptReplacement, newKey, contentsOf(keptCopy));
                step(KeyChangeStep::KeptCopyCopied);
            }
        }
        QString reason;
        if (!keptReplacement.isEmpty()) {
            // The kept copy first: a kill after the working file's rename must find it under the
            // new key, and one before it finds the old copy aside for the next start to put back.
            if (!platform::publishNoReplace(kept, aside, &reason))
                throw Error(reason);
            keptAside = true;
            step(KeyChangeStep::KeptCopySetAside);
            if (!platform::replaceFile(keptReplacement, kept, &reason))
                throw Error(reason);
            keptReplacement.clear();
            step(KeyChangeStep::KeptCopyReplaced);
        }
        swap->swapIn(copy, WorkingFileSwap::Replaced::Dropped);
    } catch (const std::exception& e) {
        setWhy(why, reasonOf(e));
        removeNewFile(copy);
        removeNewFile(keptReplacement);
        // Nothing changed: the old kept copy goes back under its name, and the swap lets the
        // working file go.
        if (keptAside)
            platform::replaceFile(aside, kept);
        return KeyChange::Failed;
    }
    step(KeyChangeStep::Replaced);

    // From here on the working file has the new key, whatever happens next, and so has the kept
    // copy when it was the program's to change: the old one aside has had its day.
    if (keptAside && ::unlink(QFile::encodeName(aside).constData()) == 0)
        platform::syncFolder(QFileInfo(aside).absolutePath());
    if (newKey != nullptr)
        setFileKey(dataFile, *newKey);
    else
        forgetFileKey(dataFile);
    swap->reopen();
    step(KeyChangeStep::Reopened);
    return KeyChange::Done;
}

} // namespace korimo::privacy
