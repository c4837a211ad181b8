#pragma once

#include "core/error.h"

#include <QString>

#include <exception>

namespace korimo {

// A failure of the database engine. For the failures the user can meet and do something about (a
// full disk, a file or folder that cannot be written, a file another program holds, a disk that
// fails, a file that is missing, damaged or none of the program's) she reads a first line in her
// own words and the engine's text after "原因：" on the next; any other failure is said in the
// engine's words alone. The engine's result code and its text stay at hand, for code that tells
// one failure from another or says the reason inside a sentence of its own.
class EngineError : public Error {
public:
    // The engine's primary result codes that the program tells apart.
    static constexpr int kBusy = 5;          // SQLITE_BUSY
    static constexpr int kLocked = 6;        // SQLITE_LOCKED
    static constexpr int kReadOnly = 8;      // SQLITE_READONLY
    static constexpr int kIoError = 10;      // SQLITE_IOERR
    static constexpr int kCorrupt = 11;      // SQLITE_CORRUPT
    static constexpr int kFull = 13;         // SQLITE_FULL
    static constexpr int kCannotOpen = 14;   // SQLITE_CANTOPEN
    static constexpr int kNotADatabase = 26; // SQLITE_NOTADB

    // code: the engine's result code, extended or not.
    EngineError(int code, const QString& engineText);

    int code() const { return code_; } // the primary result code
    const QString& engineText() const { return engine_text_; }
    // Another connection, of this program or another, holds the file.
    bool isLocked() const { return code_ == kBusy || code_ == kLocked; }

private:
    int code_;
    QString engine_text_;
};

// The user's words for a failure of the engine, without a final full stop ("磁盘已满，数据不能写入"),
// or an empty text for a failure she cannot act on.
QString engineFailureWords(int code);

// The reason of a failure inside a sentence of the caller's own: the user's words with the
// engine's text in brackets for a failure of the engine ("磁盘已满，数据不能写入（database or disk is
// full）"), the message of any other error.
QString reasonOf(const std::exception& error);

// The engine's own text of a failure of the engine, the message of any other error: for a sentence
// that already says what failed in the user's words.
QString engineTextOf(const std::exception& error);

// Whether the error is the engine's saying that another connection holds the file.
bool isLockedFailure(const std::exception& error);

} // namespace korimo
