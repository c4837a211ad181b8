#pragma once

#include "core/secret.h"

#include <cstddef>
#include <cstdint>

namespace korimo {

// What deriving a passphrase's key with Argon2id costs, the guesser as much as the user: memory in
// KiB, passes over it, and lanes (each on a thread of its own).
struct Argon2Cost {
    std::uint32_t memoryKiB = 0;
    std::uint32_t passes = 0;
    std::uint32_t lanes = 0;
    bool operator==(const Argon2Cost&) const = default;
};

// The cost of every passphrase's key: 64 MiB in 4 lanes, with as many passes as take about half a
// second on a two-core machine while nothing else runs (measured, README "Privacy"; each pass adds
// about 45 ms there). Changing any of them changes every key: files keyed before would no longer
// open.
inline constexpr Argon2Cost kPassphraseCost{64 * 1024, 11, 4};

// The cost the program derives with: kPassphraseCost, unless a test lowered it for its whole
// process (to a few KiB and one pass, so that the many tests that key files stay fast; every key
// of that process is then derived the same way, and its files open with them).
Argon2Cost passphraseCost();
void setPassphraseCost(const Argon2Cost& cost);

// Argon2id (version 1.3) of the passphrase and the salt, into out. Its working memory is taken in
// pages of a secret's own (kept out of core files and children, locked where the system allows)
// and zeroed before it goes back. Throws Error when it cannot be done (no memory, a cost the
// function refuses).
void deriveArgon2id(const Secret& passphrase, const unsigned char* salt, std::size_t saltSize, const Argon2Cost& cost,
                    unsigned char* out, std::size_t outSize);

// The database engine's own derivation of a key from a passphrase, PBKDF2-HMAC-SHA1 with 64,000
// rounds (SQLCipher 3's defaults): the key of every file keyed before Korimo derived with Argon2id,
// and of a file keyed with a passphrase in the engine itself.
inline constexpr int kEngineRounds = 64000;
void deriveEngineKey(const Secret& passphrase, const unsigned char* salt, std::size_t saltSize, unsigned char* out,
                     std::size_t outSize);

// Clears the upper halves of the vector registers (vzeroupper) where the processor has them. Code
// that ran before (Qt's drawing among it) may leave them in use; the SHA-1 rounds of the engine's
// derivation, written for the narrower registers, then pay for every instruction, and the key of
// the program's password took twice as long once the window was up. Called before each
// derivation of the engine's kind.
void clearUpperVectorHalves();

} // namespace korimo
