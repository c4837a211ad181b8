#pragma once

#include <QByteArray>
#include <QString>

namespace korimo {

// Overwrites the text's characters before letting go of them, when this is their only holder; a
// text shared with another holder (a line edit's own) can only be let go of.
void wipe(QString& text);
void wipe(QByteArray& bytes);

// A passphrase on its way to becoming a key: its UTF-8 bytes, the form the database engine takes a
// passphrase in, overwritten when the secret goes. Only moved, never copied, so that no copy is
// left behind unwiped.
class Secret {
public:
    Secret() = default;
    // Takes the text's bytes and wipes the text.
    static Secret fromText(QString& text);
    // Takes the bytes and wipes them where they were.
    static Secret fromBytes(QByteArray& bytes);
    ~Secret();
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const char* data() const { return bytes_.constData(); }
    qsizetype size() const { return bytes_.size(); }
    bool isEmpty() const { return bytes_.isEmpty(); }
    bool operator==(const Secret& other) const;

private:
    QByteArray bytes_; // never shared with another QByteArray
};

} // namespace korimo
