/*
 * Builds and keeps the keys that open encrypted database files. A DatabaseKey holds a key followed
 * by a salt in one block of secure memory; the key is derived from a passphrase and either the
 * salt a file keeps unencrypted in its first bytes or fresh random bytes for a new file. A key can
 * be written out as a hex literal of the form x'…' and read back from one. Two process-wide maps,
 * each under its own mutex, remember keys: one by password and salt, so a password is derived only
 * once per run, and one by absolute file path for setFileKey and fileKey.
 */
#include "data/database_key.h"

#include "data/key_derivation.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <bitset>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

namespace korimo {
namespace {

// The engine's page; an encrypted file is a whole number of them.
constexpr qint64 kPageSize = 1024;

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

// One block of kKeySize + kSaltSize bytes, key first and salt after it, a layout that hexForm and
// fromEngineForm rely on.
DatabaseKey::DatabaseKey() : bytes_(std::make_shared<SecureBytes>(kKeySize + kSaltSize))
{
}

DatabaseKey DatabaseKey::derive(const Secret& passphrase, const std::array<unsigned char, kSaltSize>& salt,
                                KeyDerivation how)
{
    DatabaseKey key;
    // The salt is kept with the key, so the engine form carries it and comesFrom can derive again
    // from it.
    std::memcpy(key.salt(), salt.data(), kSaltSize);
    // Derived straight into the key's own memory.
    if (how == KeyDerivation::Argon2id)
        deriveArgon2id(passphrase, salt.data(), kSaltSize, passphraseCost(), key.key(), kKeySize);
    else
        deriveEngineKey(passphrase, salt.data(), kSaltSize, key.key(), kKeySize);
    return key;
}

DatabaseKey DatabaseKey::forFile(const QString& path, const Secret& passphrase, KeyDerivation how)
{
    // The engine keeps a file's salt in its first bytes, unencrypted.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    std::array<unsigned char, kSaltSize> salt{};
    // A file shorter than a salt cannot hold one, so it is refused as a key mismatch rather than
    // as a read error.
    if (file.read(reinterpret_cast<char*>(salt.data()), kSaltSize) != kSaltSize)
        throw KeyRefused(QStringLiteral("file is encrypted or is not a database"));
    return derive(passphrase, salt, how);
}

DatabaseKey DatabaseKey::forNewFile(const Secret& passphrase, KeyDerivation how)
{
    std::array<unsigned char, kSaltSize> salt{};
    // RAND_bytes returns 1 only on success; a fresh salt makes the same passphrase give a
    // different key for each new file.
    if (RAND_bytes(salt.data(), kSaltSize) != 1)
        throw Error(QStringLiteral("无法生成随机数"));
    return derive(passphrase, salt, how);
}

namespace {

// The keys of passwords derived in this run, by password and salt.
struct PasswordKeys {
    std::mutex lock;
    std::map<std::pair<QString, QByteArray>, DatabaseKey> known;
};

PasswordKeys& passwordKeys()
{
    static PasswordKeys keys;
    return keys;
}

} // namespace

std::optional<DatabaseKey> DatabaseKey::ofPassword(const QString& path, const QString& password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray salt = file.read(kSaltSize);
    // An unencrypted database begins with its format's name, not with a salt.
    if (salt.size() != kSaltSize || file.size() < kPageSize || salt.startsWith("SQLite format 3"))
        return std::nullopt;
    PasswordKeys& keys = passwordKeys();
    {
        const std::lock_guard<std::mutex> hold(keys.lock);
        // Only the lookup and the store run under the lock; the derivation runs outside it, so two
        // threads may both derive one key, and insert_or_assign keeps the later.
        const auto found = keys.known.find({password, salt});
        if (found != keys.known.end())
            return found->second;
    }
    std::array<unsigned char, kSaltSize> bytes{};
    std::memcpy(bytes.data(), salt.constData(), kSaltSize);
    QString text = password;
    const DatabaseKey key = derive(Secret::fromText(text), bytes, KeyDerivation::Engine);
    const std::lock_guard<std::mutex> hold(keys.lock);
    keys.known.insert_or_assign({password, salt}, key);
    return key;
}

DatabaseKey DatabaseKey::ofPasswordForNewFile(const QString& password)
{
    QString text = password;
    const DatabaseKey key = forNewFile(Secret::fromText(text), KeyDerivation::Engine);
    PasswordKeys& keys = passwordKeys();
    const std::lock_guard<std::mutex> hold(keys.lock);
    // Stored under the new salt, so a later ofPassword on the file made with this key finds it
    // without deriving again.
    keys.known.insert_or_assign({password, QByteArray(reinterpret_cast<const char*>(key.salt()), kSaltSize)}, key);
    return key;
}

Secret DatabaseKey::hexForm(int bytes) const
{
    static const char digits[] = "0123456789abcdef";
    // Written straight into the secret's own memory.
    Secret text = Secret::ofSize(3 + (2 * static_cast<qsizetype>(bytes)));
    char* out = text.data();
    *out++ = 'x';
    *out++ = '\'';
    // Each byte becomes two lowercase hex digits, high half first: 0x3a gives "3a".
    for (const unsigned char* b = key(); b != key() + bytes; ++b) {
        *out++ = digits[*b >> 4];
        *out++ = digits[*b & 0x0f];
    }
    *out = '\'';
    return text;
}

Secret DatabaseKey::engineForm() const
{
    // The key and the salt follow each other in memory as in the form.
    return hexForm(kKeySize + kSaltSize);
}

Secret DatabaseKey::rawKeyForm() const
{
    return hexForm(kKeySize);
}

bool DatabaseKey::comesFrom(const Secret& passphrase) const
{
    std::array<unsigned char, kSaltSize> fileSalt{};
    std::memcpy(fileSalt.data(), salt(), kSaltSize);
    // Tries each derivation in kKeyDerivations with this key's own salt; a match with any one
    // counts.
    for (const KeyDerivation how : kKeyDerivations)
        if (derive(passphrase, fileSalt, how) == *this)
            return true;
    return false;
}

DatabaseKey DatabaseKey::fromEngineForm(const Secret& form)
{
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const char* text = form.data();
    // The form must be x, a quote, two digits per byte of key and salt, and a closing quote;
    // anything else is refused before any byte is written.
    if (form.size() != 3 + 2 * (kKeySize + kSaltSize) || text[0] != 'x' || text[1] != '\''
        || text[form.size() - 1] != '\'')
        throw Error(QStringLiteral("不是有效的密钥"));
    DatabaseKey key;
    // The key and the salt follow each other in both forms.
    unsigned char* bytes = key.key();
    for (int i = 0; i < kKeySize + kSaltSize; ++i) {
        const int high = digit(text[2 + (2 * i)]);
        const int low = digit(text[3 + (2 * i)]);
        if (high < 0 || low < 0)
            throw Error(QStringLiteral("不是有效的密钥"));
        // Digits of either case are taken: high 3 and low 10 give 58, that is 0x3a.
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return key;
}

bool DatabaseKey::operator==(const DatabaseKey& other) const
{
    // CRYPTO_memcmp takes the same time whatever the bytes, and compares the salt as well as the
    // key.
    return CRYPTO_memcmp(key(), other.key(), kKeySize + kSaltSize) == 0;
}

bool DatabaseKey::mayBeKeyOf(const QString& path) const
{
    QFile file(path);
    std::array<unsigned char, kSaltSize> start{};
    // Only the salt is compared, so a match says the file was made with this key's salt, not that
    // the key opens it.
    return file.open(QIODevice::ReadOnly) && file.read(reinterpret_cast<char*>(start.data()), kSaltSize) == kSaltSize
        && std::memcmp(start.data(), salt(), kSaltSize) == 0;
}

bool couldBeKeyedDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // A file of 2,500 bytes fails here, as it is not a whole number of 1,024-byte pages.
    if (size < kPageSize || size % kPageSize != 0)
        return false;
    const QByteArray page = file.read(kPageSize);
    // An unencrypted database says what it is in its first 16 bytes.
    if (page.size() != kPageSize || page.startsWith(QByteArray("SQLite format 3", 16)))
        return false;
    // 1,024 random bytes take about 251 of the 256 values; text, zeros and the engine's unencrypted
    // pages (a header and mostly zeros) take far fewer.
    std::bitset<256> seen;
    for (const char c : page)
        seen.set(static_cast<unsigned char>(c));
    // The threshold of 200 lies between the roughly 251 values of random bytes and the few of text
    // or zeros.
    return seen.count() >= 200;
}

namespace {

std::mutex& keysLock()
{
    static std::mutex lock;
    return lock;
}

std::map<QString, DatabaseKey>& keys()
{
    static std::map<QString, DatabaseKey> known;
    return known;
}

} // namespace

void setFileKey(const QString& path, const DatabaseKey& key)
{
    const std::lock_guard<std::mutex> hold(keysLock());
    // Keyed by absolute path, so a relative and an absolute name of one file share a single entry.
    keys().insert_or_assign(absolute(path), key);
}

void forgetFileKey(const QString& path)
{
    const std::lock_guard<std::mutex> hold(keysLock());
    keys().erase(absolute(path));
}

std::optional<DatabaseKey> fileKey(const QString& path)
{
    const std::lock_guard<std::mutex> hold(keysLock());
    const auto known = keys().find(absolute(path));
    if (known == keys().end())
        return std::nullopt;
    return known->second;
}

} // namespace korimo
