// The key of a passphrase: Argon2id as its reference vectors say, at the cost the README states,
// and the engine's own derivation for files keyed before.
#include "data/database_key.h"
#include "data/key_derivation.h"
#include "error_of.h"
#include "test_passphrase_cost.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace korimo;

namespace {

Secret secret(const char* text)
{
    QString t = QString::fromUtf8(text);
    return Secret::fromText(t);
}

std::string hex(const unsigned char* bytes, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)).toHex().toStdString();
}

// The cost of the process for as long as a test runs, then the tests' own again.
struct CostFor {
    explicit CostFor(const Argon2Cost& cost) { setPassphraseCost(cost); }
    ~CostFor() { setPassphraseCost(korimo::testing::kTestPassphraseCost); }
};

struct Vector {
    std::uint32_t passes;
    std::uint32_t memoryKiB;
    std::uint32_t lanes;
    const char* password;
    const char* salt;
    const char* tag;
};

} // namespace

// The Argon2id (version 1.3) vectors of the reference implementation's own tests: 32 bytes of
// output, "somesalt" and "diffsalt" as salts. Lanes above one and the memory of the program's own
// cost are among them.
TEST(KeyDerivation, Argon2idGivesTheReferenceVectors)
{
    const Vector vectors[] = {
        {2, 1 << 8, 1, "password", "somesalt", "9dfeb910e80bad0311fee20f9c0e2b12c17987b4cac90c2ef54d5b3021c68bfe"},
        {2, 1 << 8, 2, "password", "somesalt", "6d093c501fd5999645e0ea3bf620d7b8be7fd2db59c20d9fff9539da2bf57037"},
        {1, 1 << 16, 1, "password", "somesalt", "f6a5adc1ba723dddef9b5ac1d464e180fcd9dffc9d1cbf76cca2fed795d9ca98"},
        {2, 1 << 16, 1, "password", "somesalt", "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7"},
        {2, 1 << 16, 1, "differentpassword", "somesalt",
         "0b84d652cf6b0c4beaef0dfe278ba6a80df6696281d7e0d2891b817d8c458fde"},
        {2, 1 << 16, 1, "password", "diffsalt", "bdf32b05ccc42eb15d58fd19b1f856b113da1e9a5874fdcc544308565aa8141c"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(std::string(v.password) + " " + v.salt + " t=" + std::to_string(v.passes)
                     + " m=" + std::to_string(v.memoryKiB) + " p=" + std::to_string(v.lanes));
        std::array<unsigned char, 32> out{};
        deriveArgon2id(secret(v.password), reinterpret_cast<const unsigned char*>(v.salt), 8,
                       {v.memoryKiB, v.passes, v.lanes}, out.data(), out.size());
        EXPECT_EQ(hex(out.data(), out.size()), v.tag);
    }
}

// The engine's derivation, PBKDF2-HMAC-SHA1 at 64,000 rounds, against a value worked out apart
// from it (Python's hashlib.pbkdf2_hmac('sha1', b'password', b'somesaltsomesalt', 64000, 32)).
TEST(KeyDerivation, TheEnginesDerivationIsPbkdf2Sha1With64000Rounds)
{
    std::array<unsigned char, 32> out{};
    deriveEngineKey(secret("password"), reinterpret_cast<const unsigned char*>("somesaltsomesalt"), 16, out.data(),
                    out.size());
    EXPECT_EQ(hex(out.data(), out.size()), "087df4825f0b3fa08ed66eadab5561210ceeb8b7fa2f0daf7ee0080d502efcae");
}

// Said as every failure Korimo names itself: in Chinese, the library's own reason on the line below.
TEST(KeyDerivation, ACostTheFunctionRefusesIsAnError)
{
    std::array<unsigned char, 32> out{};
    EXPECT_THROW(deriveArgon2id(secret("password"), reinterpret_cast<const unsigned char*>("somesalt"), 8, {8, 1, 4},
                                out.data(), out.size()),
                 Error)
        << "less than 8 KiB a lane";
    const QString said = korimo::testing::errorOf([&] {
        deriveArgon2id(secret("password"), reinterpret_cast<const unsigned char*>("somesalt"), 8, {8, 1, 4}, out.data(),
                       out.size());
    });
    EXPECT_EQ(said, QStringLiteral("无法由密码生成密钥。\n原因：Memory cost is too small"));
}

// The cost of every passphrase's key is what the README tells the user, and the program derives
// with it unless a test lowered it.
TEST(KeyDerivation, TheProgramsCostIsTheOneTheReadmeStates)
{
    EXPECT_EQ(kPassphraseCost.memoryKiB, 64u * 1024u);
    EXPECT_EQ(kPassphraseCost.lanes, 4u);
    QFile readme(QStringLiteral(KORIMO_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    const QRegularExpression stated(
        QStringLiteral("Argon2id with (\\d+) MiB of memory in (\\d+) lanes and (\\d+) passes"));
    const QRegularExpressionMatch said = stated.match(text);
    ASSERT_TRUE(said.hasMatch()) << "the README states the cost";
    EXPECT_EQ(said.captured(1).toUInt() * 1024u, kPassphraseCost.memoryKiB);
    EXPECT_EQ(said.captured(2).toUInt(), kPassphraseCost.lanes);
    EXPECT_EQ(said.captured(3).toUInt(), kPassphraseCost.passes);
}

// A key for a new file, derived as the program derives it at its real cost: the same as Argon2id
// of the passphrase and the key's salt at kPassphraseCost, and not the engine's derivation.
TEST(KeyDerivation, ANewFilesKeyIsArgon2idAtTheProgramsCost)
{
    const CostFor real(kPassphraseCost);
    ASSERT_EQ(passphraseCost(), kPassphraseCost);
    const DatabaseKey key = DatabaseKey::forNewFile(secret("春眠不觉晓 spring 1"));
    // The salt is the last 16 bytes of the engine's form.
    const Secret form = key.engineForm();
    const QByteArray salt = QByteArray::fromHex(QByteArray(form.data() + 2 + 64, 32));
    std::array<unsigned char, 32> expected{};
    deriveArgon2id(secret("春眠不觉晓 spring 1"), reinterpret_cast<const unsigned char*>(salt.constData()), 16,
                   kPassphraseCost, expected.data(), expected.size());
    EXPECT_EQ(QByteArray(form.data() + 2, 64).toStdString(), hex(expected.data(), expected.size()));
}
