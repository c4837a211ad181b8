#pragma once

#include "core/secure_memory.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace korimo {

// Overwrites the text's characters before letting go of them, when this is their only holder; a
// text shared with another holder (a line edit's own) can only be let go of.
void wipe(QString& text);
void wipe(QByteArray& bytes);

// A passphrase on its way to becoming a key, or a key in the engine's form: its bytes (UTF-8, the
// form the database engine takes a passphrase in) in memory of its own (SecureBytes), zeroed when
// the secret goes. Only moved, never copied, so that no copy is left behind.
class Secret {
public:
    Secret() = default;
    // Takes the text's bytes and wipes the text.
    static Secret fromText(QString& text);
    // Takes the bytes and wipes them where they were.
    static Secret fromBytes(QByteArray& bytes);
    // size zero bytes, for the caller to fill in through data().
    static Secret ofSize(qsizetype size);
    ~Secret() = default;
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const char* data() const;
    char* data();
    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    bool operator==(const Secret& other) const;

private:
    std::unique_ptr<SecureBytes> bytes_;
    qsizetype size_ = 0;
};

} // namespace korimo
