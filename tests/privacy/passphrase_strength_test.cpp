// A new passphrase is refused when it is short or among the most common ones, with the reason; the
// others get an estimate of their strength.
#include "privacy/passphrase_strength.h"

#include <gtest/gtest.h>

#include <string>

using namespace korimo::privacy;

namespace {

struct Case {
    const char* passphrase;
    Strength strength;
    const QString* refusal; // nullptr: it may be set
};

const QString kMaySet;

} // namespace

TEST(PassphraseStrength, ShortAndCommonOnesAreRefusedTheOthersJudged)
{
    const Case cases[] = {
        {"", Strength::None, &kMaySet},
        {"abc", Strength::VeryWeak, &kTooShort},
        {"Tr0ub4dor", Strength::VeryWeak, &kTooShort},          // nine characters
        {"春眠不觉晓处处闻啼鸟", Strength::Fair, &kMaySet},     // ten Han characters are ten
        {"春眠不觉晓处处闻啼", Strength::VeryWeak, &kTooShort}, // nine
        {"𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈", Strength::VeryWeak, &kTooShort}, // nine outside the basic plane
        {"1234567890", Strength::VeryWeak, &kTooCommon},
        {"Password123", Strength::VeryWeak, &kTooCommon},   // whatever the case
        {"  qwertyuiop ", Strength::VeryWeak, &kTooCommon}, // and the spaces around it
        {"woaini1314", Strength::VeryWeak, &kTooCommon},
        {"5201314520", Strength::VeryWeak, &kTooCommon},
        {"correct horse battery staple", Strength::VeryWeak, &kTooCommon},
        {"aaaaaaaaaaa", Strength::VeryWeak, &kMaySet},  // repeated: not listed, but weak
        {"9182736450", Strength::Weak, &kMaySet},       // ten digits
        {"mnbvcxzlkjhg", Strength::VeryWeak, &kMaySet}, // walked along the keyboard
        {"kitchen-lamp", Strength::Fair, &kMaySet},
        {"月亮代表 my heart 1", Strength::Strong, &kMaySet},
        {"Vw9#qL2!xR7@pZ", Strength::Strong, &kMaySet},
        {"Vw9#qL2!xR7@pZ kitchen-lamp", Strength::VeryStrong, &kMaySet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passphrase);
        const PassphraseVerdict verdict = judgePassphrase(QString::fromUtf8(c.passphrase));
        EXPECT_EQ(strengthName(verdict.strength).toStdString(), strengthName(c.strength).toStdString())
            << verdict.bits << " bits";
        EXPECT_EQ(verdict.refusal, *c.refusal);
    }
}

// Every entry of the list is refused as it is written, and a character more makes it another.
TEST(PassphraseStrength, TheCommonListHoldsTheWellKnownOnes)
{
    for (const char* known : {"1qaz2wsx3edc", "iloveyou123", "qq123456789", "1q2w3e4r5t", "0000000000"}) {
        SCOPED_TRACE(known);
        EXPECT_TRUE(isCommonPassphrase(QString::fromLatin1(known)));
        EXPECT_FALSE(isCommonPassphrase(QString::fromLatin1(known) + QLatin1Char('x')));
    }
}
