// The raw key of a passphrase is in one place of the program's memory, however often the program
// hands it on: pages of its own that no core file holds and, where the system allows, that never
// go to swap; zeroed once the last holder lets go of it. (The engine keeps its own copies of a key
// it was given; nothing here is connected.)
#include "data/database_key.h"

#include "process_memory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace korimo;
using korimo::testing::Mapping;
using korimo::testing::mappingOf;
using korimo::testing::mayLockAPage;
using korimo::testing::placesInMemory;

namespace {

constexpr unsigned char kMask = 0xa5;

// The raw key, each byte XORed with kMask: read from the engine's form of the key (its hex digits)
// without the raw bytes ever being in memory outside the key itself.
std::vector<unsigned char> maskedRawKey(const DatabaseKey& key)
{
    const Secret form = key.engineForm();
    const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::vector<unsigned char> masked;
    for (int i = 0; i < DatabaseKey::kKeySize; ++i) {
        const char* hex = form.data() + 2 + (2 * i);
        masked.push_back(static_cast<unsigned char>(((digit(hex[0]) << 4) | digit(hex[1])) ^ kMask));
    }
    return masked;
}

Secret secret(const char* text)
{
    QString t = QString::fromUtf8(text);
    return Secret::fromText(t);
}

} // namespace

TEST(KeyMemory, OneCopyOfTheRawKeyLeftOutOfCoreFilesAndLockedAndZeroedWhenItGoes)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is too large to search";
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.mdb"));
    std::vector<unsigned char> masked;
    {
        const DatabaseKey key = DatabaseKey::forNewFile(secret("月光 moonlight 42"));
        masked = maskedRawKey(key);
        // Handed on as the program hands it on: copies, an optional, the keys of the files.
        const DatabaseKey copy = key;
        std::optional<DatabaseKey> held = copy;
        setFileKey(path, key);
        const std::optional<DatabaseKey> known = fileKey(path);
        ASSERT_TRUE(known && *known == key && held && *held == key);

        const std::vector<std::uintptr_t> places = placesInMemory(masked, kMask);
        ASSERT_EQ(places.size(), 1u);
        const Mapping mapping = mappingOf(reinterpret_cast<const void*>(places[0]));
        EXPECT_TRUE(mapping.has("dd")) << mapping.flags;
        if (mayLockAPage()) {
            EXPECT_TRUE(mapping.has("lo")) << mapping.flags;
        }
        forgetFileKey(path);
    }
    EXPECT_TRUE(placesInMemory(masked, kMask).empty()) << "zeroed once the last holder let go";
}
