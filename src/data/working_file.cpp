#include "data/working_file.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/engine_error.h"
#include "platform/file_copy.h"

#include <QFileInfo>

#include <exception>

namespace korimo {

static_assert(static_cast<int>(WorkingFileSwap::Step::OldNamedTwice)
                  == static_cast<int>(platform::KeepingStep::OldNamedTwice)
              && static_cast<int>(WorkingFileSwap::Step::Replaced) == static_cast<int>(platform::KeepingStep::Replaced)
              && static_cast<int>(WorkingFileSwap::Step::Kept) == static_cast<int>(platform::KeepingStep::Kept));

const QString kHeldByAnotherCopy = QStringLiteral("另一个正在运行的本系统程序打开着数据文件，请先关闭它。");

QString keptCopyFor(const QString& dataFile)
{
    return dataFile + QStringLiteral(".bak");
}

QString newFileBeside(const QString& target)
{
    QString why;
    QString fresh = platform::createTemporary(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), &why,
                                              platform::Temporary::Database);
    if (fresh.isEmpty())
        throw Error(why);
    return fresh;
}

void removeNewFile(const QString& path)
{
    if (!path.isEmpty())
        platform::removeTemporary(path);
}

WorkingFileSwap::WorkingFileSwap(WorkingDatabase& db) : data_file_(db.dataFile()), held_(db.connection())
{
    if (held_ == nullptr) {
        own_ = std::make_unique<Connection>();
        own_->setConnectionString(BuildConnectionString(data_file_));
        held_ = own_.get();
    }
    try {
        // Held until the file is replaced or let go, so that no copy starting meanwhile opens the
        // old one.
        held_->lockExclusively();
    } catch (const std::exception& e) {
        // The engine says whether another connection holds the file, while opening it or taking it.
        if (isLockedFailure(e))
            throw HeldByAnotherCopy(reasonOf(e));
        throw;
    }
}

WorkingFileSwap::~WorkingFileSwap()
{
    if (swapped_)
        return;
    try {
        held_->unlockExclusive();
    } catch (const std::exception&) {
        // The first error is the one to tell; the connection lets go when it closes.
    }
}

void WorkingFileSwap::swapIn(const QString& fresh, Replaced replaced, const std::function<void(Step)>& onStep)
{
    QString why;
    const auto step = [&](platform::KeepingStep done) {
        if (onStep)
            onStep(static_cast<Step>(done));
    };
    const bool done = replaced == Replaced::Kept
        ? platform::replaceKeeping(fresh, data_file_, keptCopyFor(data_file_), &why, step)
        : platform::replaceFile(fresh, data_file_, &why);
    if (!done)
        throw Error(why);
    swapped_ = true;
}

void WorkingFileSwap::reopen()
{
    held_->takeReplacedFile();
}

} // namespace korimo
