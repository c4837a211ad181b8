#include "core/secret.h"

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

Secret Secret::fromText(QString& text)
{
    Secret secret;
    secret.bytes_ = text.toUtf8();
    wipe(text);
    return secret;
}

Secret Secret::fromBytes(QByteArray& bytes)
{
    Secret secret;
    // A copy of its own, never shared: its wipe reaches the only buffer holding it.
    secret.bytes_ = QByteArray(bytes.constData(), bytes.size());
    wipe(bytes);
    return secret;
}

Secret::~Secret()
{
    wipe(bytes_);
}

Secret::Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_))
{
    other.bytes_ = QByteArray();
}

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this != &other) {
        wipe(bytes_);
        bytes_ = std::move(other.bytes_);
        other.bytes_ = QByteArray();
    }
    return *this;
}

bool Secret::operator==(const Secret& other) const
{
    return bytes_ == other.bytes_;
}

} // namespace korimo
