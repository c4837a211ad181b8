#pragma once

#include "core/error.h"
#include "core/secret.h"
#include "data/engine_error.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace korimo {

// How the key of a passphrase is derived from it and the file's salt.
enum class KeyDerivation {
    // Argon2id at passphraseCost() (data/key_derivation.h): what every passphrase set now gets.
    Argon2id,
    // The database engine's own, PBKDF2-HMAC-SHA1 with 64,000 rounds: files keyed before, which
    // open with the passphrase in the engine too.
    Engine,
};

// Both, in the order a passphrase is tried on a file: the one files have now first.
inline constexpr KeyDerivation kKeyDerivations[] = {KeyDerivation::Argon2id, KeyDerivation::Engine};

// The key of a database file whose user gave it a passphrase of their own, derived by the program
// from the passphrase and the file's salt (its first 16 bytes) and handed to the engine as a raw
// key, so that the program keeps the key and never the passphrase. A copy shares the one place
// that holds the key (in memory of its own, SecureBytes), which is zeroed when the last copy goes.
class DatabaseKey {
public:
    static constexpr int kKeySize = 32;
    static constexpr int kSaltSize = 16;

    // The key of the existing file at path for the passphrase, derived as how says: half a second
    // with Argon2id, tens of milliseconds with the engine's derivation, never on the GUI thread.
    // Throws Error when the file cannot be read.
    static DatabaseKey forFile(const QString& path, const Secret& passphrase,
                               KeyDerivation how = KeyDerivation::Argon2id);
    // The key of a file still to be made, with a fresh random salt, derived with Argon2id.
    static DatabaseKey forNewFile(const Secret& passphrase, KeyDerivation how = KeyDerivation::Argon2id);

    DatabaseKey(const DatabaseKey& other) = default;
    DatabaseKey& operator=(const DatabaseKey& other) = default;
    ~DatabaseKey() = default;

    // The key the engine derives from a password (the program's own) for the file at path, from the
    // file's salt, with the engine's derivation: derived once per password and salt in a run and
    // kept, so that every later open of the file, and of a copy with the same salt, hands the
    // engine the raw key instead of 64,000 rounds. The file's bytes are the same either way.
    // nullopt for a file without a salt to read (empty, short, or not encrypted).
    static std::optional<DatabaseKey> ofPassword(const QString& path, const QString& password);
    // The same for a file still to be made, with a fresh random salt; kept likewise.
    static DatabaseKey ofPasswordForNewFile(const QString& password);

    // The key and salt in the engine's form for a raw key: "x'" + 96 hex digits + "'". The text
    // is wiped when the Secret goes.
    Secret engineForm() const;
    // The key alone as the engine's command line takes it by hand, for "PRAGMA key": "x'" + 64 hex
    // digits + "'" (the engine reads the salt from the file).
    Secret rawKeyForm() const;
    // The key of that form; throws Error for anything else.
    static DatabaseKey fromEngineForm(const Secret& form);
    // Whether passphrase gives this key with its salt, with either derivation (a wrong one costs
    // both).
    bool comesFrom(const Secret& passphrase) const;
    // The same key (constant time: nothing learns how much of a wrong key was right).
    bool operator==(const DatabaseKey& other) const;
    // Whether the file at path begins with this key's salt, as every file keyed with it does: a
    // quick test that a file has another key (it never proves that it has this one).
    bool mayBeKeyOf(const QString& path) const;

private:
    DatabaseKey();
    static DatabaseKey derive(const Secret& passphrase, const std::array<unsigned char, kSaltSize>& salt,
                              KeyDerivation how);
    Secret hexForm(int bytes) const;
    unsigned char* key() { return bytes_->data(); }
    const unsigned char* key() const { return bytes_->data(); }
    unsigned char* salt() { return bytes_->data() + kKeySize; }
    const unsigned char* salt() const { return bytes_->data() + kKeySize; }

    std::shared_ptr<SecureBytes> bytes_; // the key, then the salt
};

// A file that the engine refused with the key it was given: another key, or no database at all.
class KeyRefused : public EngineError {
public:
    explicit KeyRefused(const QString& engineText) : EngineError(kNotADatabase, engineText) { }
};

// Whether a file that did not open with the program's password could still be a Korimo file keyed
// with a passphrase: the engine's encrypted format is indistinguishable from random bytes from
// its first byte on, in whole pages of 1,024 bytes. A file of another size, an unencrypted
// database, a text or a file of zeros is damaged or foreign. (A Korimo file whose first page was
// overwritten with random bytes cannot be told from a keyed one without the key.)
bool couldBeKeyedDatabase(const QString& path);

// The keys of the files whose passphrase the user gave during this run, by path. A file without
// one opens with the program's password. Every connection to such a file uses its key.
void setFileKey(const QString& path, const DatabaseKey& key);
void forgetFileKey(const QString& path);
std::optional<DatabaseKey> fileKey(const QString& path);

} // namespace korimo
