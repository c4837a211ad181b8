/*
 * Turns the engine's result codes into the user's words and builds the messages of EngineError
 * from them. The constructor keeps only the primary code, so an extended code gets the same words
 * as its primary one. reasonOf, engineTextOf and isLockedFailure accept any std::exception and
 * look for an EngineError inside it; otherwise they fall back to an Error's own message, or to
 * what() for anything else.
 */
#include "data/engine_error.h"

#include <sqlcipher/sqlite3.h>

namespace korimo {
namespace {

// Ties the header's constants to the engine's own values, so the header does not need the engine's
// header; if the two ever differ, the build fails.
static_assert(EngineError::kBusy == SQLITE_BUSY && EngineError::kLocked == SQLITE_LOCKED
              && EngineError::kReadOnly == SQLITE_READONLY && EngineError::kIoError == SQLITE_IOERR
              && EngineError::kCorrupt == SQLITE_CORRUPT && EngineError::kFull == SQLITE_FULL
              && EngineError::kCannotOpen == SQLITE_CANTOPEN && EngineError::kNotADatabase == SQLITE_NOTADB);

QString messageFor(int code, const QString& engineText)
{
    // A code without words gives the engine's text alone. A known code puts the user's words on
    // the first line and the engine's text after "原因：" on the second.
    const QString words = engineFailureWords(code);
    if (words.isEmpty())
        return engineText;
    return words + QStringLiteral("。\n原因：") + engineText;
}

QString messageOf(const std::exception& error)
{
    // An Error gives its own message. Other exceptions give what(), read as UTF-8.
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace

// Masking keeps the primary code: SQLITE_IOERR_READ, 266 (10 | 1 << 8), becomes 10. Both the
// message and code() then treat it as SQLITE_IOERR.
EngineError::EngineError(int code, const QString& engineText)
    : Error(messageFor(code & 0xff, engineText)), code_(code & 0xff), engine_text_(engineText)
{
}

QString engineFailureWords(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL: return QStringLiteral("磁盘已满，数据不能写入");
    case SQLITE_READONLY: return QStringLiteral("修改不能保存：数据文件或它所在的文件夹是只读的");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("数据文件正被另一个程序使用，请稍后再试");
    case SQLITE_IOERR: return QStringLiteral("读写数据文件时出错，磁盘可能已满或已损坏");
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开数据文件");
    case SQLITE_CORRUPT: return QStringLiteral("数据文件已损坏");
    case SQLITE_NOTADB: return QStringLiteral("数据文件已损坏，或不是本系统的数据文件");
    default: return {};
    }
}

QString reasonOf(const std::exception& error)
{
    if (const auto* engine = dynamic_cast<const EngineError*>(&error)) {
        const QString words = engineFailureWords(engine->code());
        if (!words.isEmpty())
            return words + QStringLiteral("（") + engine->engineText() + QStringLiteral("）");
    }
    return messageOf(error);
}

QString engineTextOf(const std::exception& error)
{
    if (const auto* engine = dynamic_cast<const EngineError*>(&error))
        return engine->engineText();
    return messageOf(error);
}

bool isLockedFailure(const std::exception& error)
{
    const auto* engine = dynamic_cast<const EngineError*>(&error);
    return engine != nullptr && engine->isLocked();
}

} // namespace korimo
