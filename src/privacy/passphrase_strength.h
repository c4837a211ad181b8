#pragma once

#include <QString>

namespace korimo::privacy {

// How hard a new passphrase is to guess, as the "设置密码" window tells it while it is typed, and
// whether it may be set at all.

// The fewest characters a new passphrase may have (whatever their script: 春眠不觉晓 is five).
inline constexpr int kShortestPassphrase = 10;

enum class Strength { None, VeryWeak, Weak, Fair, Strong, VeryStrong };

struct PassphraseVerdict {
    Strength strength = Strength::None;
    // An estimate of the guesses it takes, as bits (2^bits guesses): 0 for one that is refused.
    double bits = 0;
    // Why it may not be set (kTooShort, kTooCommon); empty when it may.
    QString refusal;
};

extern const QString kTooShort;
extern const QString kTooCommon;

// The verdict on a passphrase typed as a new one. Refused: fewer than kShortestPassphrase
// characters, or one of the most common passwords (isCommonPassphrase). Otherwise its strength is
// estimated from its characters: each counts the bits of the set it is drawn from (digits, small or
// capital letters, signs, Han and other characters), a character that repeats the one before or
// follows it on the keyboard or in the alphabet (aaaa, 1234, qwer, dcba) little. An estimate for
// the user, not a promise: a line of a well-known poem counts as its characters do.
PassphraseVerdict judgePassphrase(const QString& passphrase);

// One of the most common passwords of ten characters or more (shorter ones are too short anyway),
// whatever their case and the spaces around them: a list shipped with the program.
bool isCommonPassphrase(const QString& passphrase);

// The characters of a text as the user counts them: a character outside the basic plane (a rare
// Han character, an emoji) is one, not two.
int characterCount(const QString& text);

// What the window says of the strength: "很弱", "弱", "中等", "强", "很强"; empty for None.
QString strengthName(Strength strength);

} // namespace korimo::privacy
