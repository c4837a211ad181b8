#include "privacy/passphrase_strength.h"

#include <QStringView>

#include <cmath>
#include <cstdlib>

namespace korimo::privacy {

const QString kTooShort = QStringLiteral("新密码太短：至少需要%1个字符。").arg(kShortestPassphrase);
const QString kTooCommon = QStringLiteral("新密码是最常用的密码之一，很容易被猜到，请换一个。");

// The list itself (common_passphrases.cpp).
extern const char* const kCommonPassphrases[];
extern const int kCommonPassphraseCount;

namespace {

// The keyboard's rows as a guesser walks them.
constexpr QStringView kRows[] = {u"1234567890-=", u"qwertyuiop[]", u"asdfghjkl;'", u"zxcvbnm,./"};

// Whether b comes right after a on the keyboard or in the alphabet or the digits, either way.
bool follows(QChar a, QChar b)
{
    const QChar x = a.toLower();
    const QChar y = b.toLower();
    if (x.isLetterOrNumber() && y.isLetterOrNumber() && x.unicode() < 128 && y.unicode() < 128
        && std::abs(static_cast<int>(x.unicode()) - static_cast<int>(y.unicode())) == 1)
        return true;
    for (const QStringView row : kRows) {
        const qsizetype i = row.indexOf(x);
        const qsizetype j = row.indexOf(y);
        if (i >= 0 && j >= 0 && std::abs(i - j) == 1)
            return true;
    }
    return false;
}

// The bits of a character drawn at random from the set it belongs to. Han characters are counted
// as the few thousand in daily use, and lower than that, since passphrases are words and lines.
double bitsOf(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return std::log2(10.0);
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
        return std::log2(26.0);
    if (c < 128)
        return std::log2(33.0); // the signs and the space
    return 6.0;
}

} // namespace

int characterCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++count;
    return count;
}

bool isCommonPassphrase(const QString& passphrase)
{
    const QStringView typed = QStringView(passphrase).trimmed();
    for (int i = 0; i < kCommonPassphraseCount; ++i)
        if (typed.compare(QLatin1String(kCommonPassphrases[i]), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

PassphraseVerdict judgePassphrase(const QString& passphrase)
{
    if (passphrase.isEmpty())
        return {};
    if (characterCount(passphrase) < kShortestPassphrase)
        return {Strength::VeryWeak, 0, kTooShort};
    if (isCommonPassphrase(passphrase))
        return {Strength::VeryWeak, 0, kTooCommon};
    double bits = 0;
    QChar previous;
    for (qsizetype i = 0; i < passphrase.size(); ++i) {
        const QChar c = passphrase.at(i);
        if (c.isLowSurrogate())
            continue;
        const char32_t code = c.isHighSurrogate() && i + 1 < passphrase.size()
            ? QChar::surrogateToUcs4(c, passphrase.at(i + 1))
            : c.unicode();
        if (i > 0 && c == previous)
            bits += 1;
        else if (i > 0 && follows(previous, c))
            bits += 2;
        else
            bits += bitsOf(code);
        previous = c;
    }
    const Strength strength = bits < 30 ? Strength::VeryWeak
        : bits < 45                     ? Strength::Weak
        : bits < 60                     ? Strength::Fair
        : bits < 80                     ? Strength::Strong
                                        : Strength::VeryStrong;
    return {strength, bits, QString()};
}

QString strengthName(Strength strength)
{
    switch (strength) {
    case Strength::None: return {};
    case Strength::VeryWeak: return QStringLiteral("很弱");
    case Strength::Weak: return QStringLiteral("弱");
    case Strength::Fair: return QStringLiteral("中等");
    case Strength::Strong: return QStringLiteral("强");
    case Strength::VeryStrong: return QStringLiteral("很强");
    }
    return {};
}

} // namespace korimo::privacy
