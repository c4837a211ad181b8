/*
 * Reads the names stored in a CHM file's directory. It checks the ITSF signature, then follows the
 * 64-bit offset at 0x48 to the ITSP header. It then walks each directory chunk, skipping index
 * chunks and decoding each listing chunk's entries as a name followed by three encoded numbers.
 * Every read goes through Bytes, whose range checks turn a truncated file or a bad offset into an
 * error message in the result.
 */
#include "chm_directory.h"

#include <QtEndian>

#include <optional>

namespace korimo::testing {
namespace {

// Bounds-checked little-endian reads: a damaged file must give an error, never a crash.
class Bytes {
public:
    explicit Bytes(const QByteArray& data) : data_(data) { }

    // A request fails when it starts before the data or ends past its last byte.
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= data_.size(); }
    std::optional<quint32> u32(qint64 at) const
    {
        if (!has(at, 4))
            return std::nullopt;
        return qFromLittleEndian<quint32>(data_.constData() + at);
    }
    std::optional<quint64> u64(qint64 at) const
    {
        if (!has(at, 8))
            return std::nullopt;
        return qFromLittleEndian<quint64>(data_.constData() + at);
    }
    // Compares the four bytes at the offset with the tag; the terminating zero of the literal is
    // not compared.
    bool tagAt(qint64 at, const char (&tag)[5]) const { return has(at, 4) && data_.mid(at, 4) == tag; }
    // The format's variable-length number: seven bits a byte, most significant first, the top
    // bit set on every byte but the last.
    std::optional<quint64> encint(qint64& at, qint64 end) const
    {
        quint64 value = 0;
        // The loop stops at nine bytes, at the chunk's end or at the data's end. Example: bytes
        // 0x81 0x00 give (1 << 7) | 0 = 128. The offset has already advanced when a failure is
        // reported.
        for (int i = 0; i < 9 && at < end && has(at, 1); ++i) {
            const auto byte = static_cast<unsigned char>(data_[at++]);
            value = (value << 7) | (byte & 0x7f);
            if ((byte & 0x80) == 0)
                return value;
        }
        return std::nullopt;
    }
    QByteArray slice(qint64 at, qint64 count) const { return data_.mid(at, count); }

private:
    // Only a reference is kept, so a Bytes must not outlive the QByteArray it reads.
    const QByteArray& data_;
};

// A failure carries no names, so a half-read list never comes with an error.
ChmDirectory failed(const QString& why)
{
    return {why, {}};
}

} // namespace

ChmDirectory readChmDirectory(const QByteArray& file)
{
    const Bytes bytes(file);
    if (!bytes.tagAt(0, "ITSF"))
        return failed(QStringLiteral("no ITSF signature"));
    const auto directory = bytes.u64(0x48);
    if (!directory || !bytes.tagAt(static_cast<qint64>(*directory), "ITSP"))
        return failed(QStringLiteral("no ITSP directory header"));
    const auto dir = static_cast<qint64>(*directory);
    // Fields of the ITSP header: header length at +0x08, chunk size at +0x10, chunk count at
    // +0x2c.
    const auto headerLength = bytes.u32(dir + 0x08);
    const auto chunkSize = bytes.u32(dir + 0x10);
    const auto chunkCount = bytes.u32(dir + 0x2c);
    // A listing chunk has a 20-byte header. A smaller chunk size would make chunkSize - 20 wrap
    // around in quint32 below.
    if (!headerLength || !chunkSize || !chunkCount || *chunkSize < 20)
        return failed(QStringLiteral("truncated directory header"));

    ChmDirectory result;
    for (quint32 i = 0; i < *chunkCount; ++i) {
        // Chunks follow the header back to back. For example, with a 0x54-byte header and
        // 4096-byte chunks, chunk 2 starts at dir + 0x54 + 8192. The qint64 cast keeps i *
        // chunkSize from overflowing 32 bits.
        const qint64 chunk = dir + *headerLength + qint64(i) * *chunkSize;
        if (!bytes.has(chunk, *chunkSize))
            return failed(QStringLiteral("directory chunk %1 lies outside the file").arg(i));
        if (!bytes.tagAt(chunk, "PMGL"))
            continue; // an index chunk (PMGI) repeats names that listing chunks hold
        const auto freeSpace = bytes.u32(chunk + 4);
        // Bounding the free space keeps end at or after the first entry, at chunk + 20.
        if (!freeSpace || *freeSpace > *chunkSize - 20)
            return failed(QStringLiteral("listing chunk %1 is damaged").arg(i));
        // Entries fill the chunk from byte 20 up to where its free space begins.
        const qint64 end = chunk + *chunkSize - *freeSpace;
        qint64 at = chunk + 20;
        while (at < end) {
            const auto length = bytes.encint(at, end);
            if (!length || at + qint64(*length) > end)
                return failed(QStringLiteral("a name in listing chunk %1 is damaged").arg(i));
            result.names << QString::fromUtf8(bytes.slice(at, qint64(*length)));
            at += qint64(*length);
            // The three numbers are decoded only to step past them; the names are all the tests
            // need.
            for (int field = 0; field < 3; ++field) { // content section, offset, length
                if (!bytes.encint(at, end))
                    return failed(QStringLiteral("an entry in listing chunk %1 is damaged").arg(i));
            }
        }
    }
    return result;
}

} // namespace korimo::testing
