#include "core/error.h"
#include "error_of.h"
#include "file_contents.h"
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace korimo;
using korimo::testing::errorOf;
using korimo::testing::namesIn;
using korimo::testing::readAll;
using korimo::testing::writeAll;

namespace {

// A device that takes `limit` bytes and then fails, like a disk that fills up mid-write.
class FillingDevice final : public QIODevice {
public:
    explicit FillingDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }
    QByteArray taken;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 room = limit_ - taken.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = std::min(room, size);
        taken.append(data, n);
        return n;
    }

private:
    qint64 limit_;
};

TEST(AtomicFile, AWriteThatFailsPartWayLeavesTheOldFileAndNoTemporaryFile)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("a.jpg"));
    const QByteArray old("the old picture");
    writeAll(target, old);

    const QString message = errorOf([&] {
        platform::writeFileAtomically(target, [](QIODevice& file) {
            platform::writeAll(file, QByteArray(100000, 'B'));
            throw Error(QStringLiteral("No space left on device"));
        });
    });
    EXPECT_EQ(message, QStringLiteral("Cannot create file \"%1\". No space left on device").arg(target));
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(namesIn(folder.path()), QStringList{QStringLiteral("a.jpg")});

    // And when there was no file before, there is none after.
    const QString fresh = folder.filePath(QStringLiteral("b.jpg"));
    EXPECT_FALSE(errorOf([&] {
                     platform::writeFileAtomically(fresh, [](QIODevice&) { throw Error(QStringLiteral("stop")); });
                 }).isEmpty());
    EXPECT_EQ(namesIn(folder.path()), QStringList{QStringLiteral("a.jpg")});
}

TEST(AtomicFile, WritingRaisesTheDevicesReasonWhenItFailsPartWay)
{
    // About the size of the chart's picture, in bytes that differ from their neighbours.
    QByteArray bytes;
    for (int i = 0; i < 918998; ++i)
        bytes.append(static_cast<char>(i * 7 % 251));
    FillingDevice device(1000);
    EXPECT_EQ(errorOf([&] { platform::writeAll(device, bytes); }), QStringLiteral("No space left on device"));
    EXPECT_EQ(device.taken, bytes.left(1000));

    // A real full disk reports itself when the buffered bytes are flushed at the latest.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "/dev/full is not available";
    EXPECT_EQ(errorOf([&] { platform::writeAll(full, bytes); }), QStringLiteral("No space left on device"));
}

// A link the user (or anyone) put under the chosen name never leads the write to another file:
// the link itself is replaced.
TEST(AtomicFile, ALinkUnderTheNameIsReplacedAndTheFileItPointsToIsLeftAlone)
{
    const struct {
        const char* what;
        bool pointsToAFile;
    } cases[] = {{"a link to a file", true}, {"a link to nothing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.mdb"));
        if (c.pointsToAFile)
            writeAll(elsewhere, "the working file");
        const QString target = folder.filePath(QStringLiteral("report.pdf"));
        ASSERT_TRUE(QFile::link(elsewhere, target));

        platform::writeFileAtomically(target, [](QIODevice& file) { platform::writeAll(file, "the report"); });

        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(readAll(target), QByteArray("the report"));
        if (c.pointsToAFile) {
            EXPECT_EQ(readAll(elsewhere), QByteArray("the working file"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(elsewhere));
        }
        const QStringList expected = c.pointsToAFile
            ? QStringList{QStringLiteral("elsewhere.mdb"), QStringLiteral("report.pdf")}
            : QStringList{QStringLiteral("report.pdf")};
        EXPECT_EQ(namesIn(folder.path()), expected);
    }
}

} // namespace
