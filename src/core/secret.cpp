/*
 * Builds Secret objects whose bytes live in one SecureBytes block. ofSize allocates the block;
 * fromText and fromBytes fill it through data() and then wipe their input. The move operations
 * hand the block over and leave the source at size zero.
 */
#include "core/secret.h"

#include <QStringEncoder>

#include <cstring>

namespace korimo {
namespace {

// A plain memset of memory about to be freed may be left out by the compiler; this one stays.
void overwrite(void* data, std::size_t size)
{
    if (size > 0)
        explicit_bzero(data, size);
}

} // namespace

void wipe(QString& text)
{
    // Only a detached string is overwritten, because a shared buffer also holds another holder's
    // characters; either way the reference is dropped.
    if (text.isDetached())
        overwrite(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text = QString();
}

void wipe(QByteArray& bytes)
{
    if (bytes.isDetached())
        overwrite(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes = QByteArray();
}

Secret Secret::ofSize(qsizetype size)
{
    Secret secret;
    if (size > 0) {
        secret.bytes_ = std::make_unique<SecureBytes>(static_cast<std::size_t>(size));
        secret.size_ = size;
    }
    return secret;
}

Secret Secret::fromText(QString& text)
{
    // Encoded straight into the secret's own memory: no other array ever holds the UTF-8 bytes.
    QStringEncoder utf8(QStringEncoder::Utf8);
    // requiredSpace gives an upper bound on the UTF-8 length, and size_ is then cut down to the
    // bytes actually written.
    Secret secret = ofSize(utf8.requiredSpace(text.size()));
    if (secret.size_ > 0) {
        const char* end = utf8.appendToBuffer(secret.data(), text);
        secret.size_ = end - secret.data();
    }
    wipe(text);
    return secret;
}

Secret Secret::fromBytes(QByteArray& bytes)
{
    Secret secret = ofSize(bytes.size());
    if (secret.size_ > 0)
        std::memcpy(secret.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    wipe(bytes);
    return secret;
}

Secret::Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_)), size_(other.size_)
{
    other.size_ = 0;
}

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this != &other) {
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

const char* Secret::data() const
{
    // Without a block, this returns an empty string instead of null, so operator== can memcmp zero
    // bytes on an empty secret.
    return bytes_ ? reinterpret_cast<const char*>(bytes_->data()) : "";
}

char* Secret::data()
{
    static char none = '\0';
    return bytes_ ? reinterpret_cast<char*>(bytes_->data()) : &none;
}

bool Secret::operator==(const Secret& other) const
{
    return size_ == other.size_ && std::memcmp(data(), other.data(), static_cast<std::size_t>(size_)) == 0;
}

} // namespace korimo
