/*
 * Tests the update module's helpers with table-driven gtest cases: deriving a referer from a URL,
 * ordering versions byte by byte, converting text to and from the ANSI code page, building service
 * URLs, expanding the version marker and formatting byte sizes. Each parameterized suite pairs a
 * plain case struct with a PrintTo overload, so a failing case names its input. The locale test
 * changes the process-wide default QLocale and puts it back.
 */
#include "qt_printers.h"
#include "update/version.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace korimo::update {
namespace {

struct RefererCase {
    const char* url;
    const char* referer;
};

// gtest calls this to name a failing parameter, and it prints only the URL.
void PrintTo(const RefererCase& c, std::ostream* os)
{
    PrintTo(QByteArray(c.url), os);
}

class RefererForTest : public ::testing::TestWithParam<RefererCase> { };

TEST_P(RefererForTest, CutsAtTheLastSlash)
{
    EXPECT_EQ(RefererFor(GetParam().url), QByteArray(GetParam().referer));
}

// The cut ignores URL structure. A slash inside the query string wins, as in the third case. A
// bare host is cut inside "//", which leaves "http:/". Input with no slash at all, the empty
// string included, comes back whole.
INSTANTIATE_TEST_SUITE_P(Urls, RefererForTest,
                         ::testing::Values(RefererCase{"http://up.example.cn/Update.asp?Command=Version",
                                                       "http://up.example.cn"},
                                           RefererCase{"http://up.example.cn/soft/bbt/Update.asp?Command=Version",
                                                       "http://up.example.cn/soft/bbt"},
                                           RefererCase{"http://h:8080/Update.asp?Command=Download&Version=1/2",
                                                       "http://h:8080/Update.asp?Command=Download&Version=1"},
                                           RefererCase{"http://up.example.cn", "http:/"},
                                           RefererCase{"no-slash-at-all", "no-slash-at-all"}, RefererCase{"", ""}));

// One ordered pair; order is -1, 0 or 1 when a sorts before, equal to or after b.
struct VersionCase {
    QByteArray a;
    QByteArray b;
    int order; // sign of the comparison of a with b
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    PrintTo(c.a, os);
    *os << " vs ";
    PrintTo(c.b, os);
}

class CompareVersionsTest : public ::testing::TestWithParam<VersionCase> { };

TEST_P(CompareVersionsTest, ComparesBytesNotNumbers)
{
    const VersionCase& c = GetParam();
    // compareVersions may return any magnitude, so only its sign is checked, folded to -1, 0 or 1
    // by (x > 0) - (x < 0). Running both directions checks that swapping the arguments flips the
    // sign.
    const int forward = compareVersions(c.a, c.b);
    const int backward = compareVersions(c.b, c.a);
    EXPECT_EQ((forward > 0) - (forward < 0), c.order);
    EXPECT_EQ((backward > 0) - (backward < 0), -c.order);
    // isNewerVersion(a, b) must hold exactly when a sorts after b, and never for equal versions.
    EXPECT_EQ(isNewerVersion(c.a, c.b), c.order > 0);
    EXPECT_EQ(isNewerVersion(c.b, c.a), c.order < 0);
}

// The comparison is plain bytes. "1.10" sorts below "1.9" because '1' (0x31) is below '9' (0x39).
// A prefix sorts below anything longer, so "" < "0" and "2.0" < "2.0 ". A leading blank drops "
// 1.0" below "0".
INSTANTIATE_TEST_SUITE_P(Versions, CompareVersionsTest,
                         ::testing::Values(VersionCase{"1.10", "1.9", -1}, VersionCase{"10.0", "2.0", -1},
                                           VersionCase{"2.0", "2.0", 0}, VersionCase{"2.0", "2.1", -1},
                                           VersionCase{"2.0", "2.0 ", -1}, VersionCase{"2.0", "2.0\r\n", -1},
                                           // A blank (0x20) sorts above CR (0x0D).
                                           VersionCase{"2.0\r\n", "2.0 ", -1}, VersionCase{"", "0", -1},
                                           VersionCase{"", "", 0}, VersionCase{"0", "1.0", -1},
                                           VersionCase{"0", " 1.0", 1},
                                           // Bytes count unsigned: a GBK lead byte is above every ASCII byte.
                                           VersionCase{"2.0\xb0\xe6", "2.0z", 1}));

TEST(AnsiText, RoundTripsThroughGbk)
{
    const QString text = QStringLiteral("版本2.0");
    // toAnsi output is compared with fixed bytes, and fromAnsi must give back the original
    // QString, so the two invert each other for this text.
    const QByteArray bytes = toAnsi(text);
    EXPECT_EQ(bytes,
              QByteArray("\xb0\xe6\xb1\xbe"
                         "2.0"));
    EXPECT_EQ(fromAnsi(bytes), text);
}

TEST(ServiceUrls, AreComposedFromTheHost)
{
    // The host argument may carry a path, which stays in front of /Update.asp.
    EXPECT_EQ(versionUrlFor(QStringLiteral("up.example.cn/bbt")),
              QStringLiteral("http://up.example.cn/bbt/Update.asp?Command=Version"));
    EXPECT_EQ(downloadUrlTemplateFor(QStringLiteral("up.example.cn")),
              QStringLiteral("http://up.example.cn/Update.asp?Command=Download&Version=<VERSION>"));
}

struct MarkerCase {
    const char* urlTemplate;
    const char* version;
    const char* url;
};

void PrintTo(const MarkerCase& c, std::ostream* os)
{
    PrintTo(QByteArray(c.urlTemplate), os);
    *os << " with ";
    PrintTo(QByteArray(c.version), os);
}

class ExpandVersionMarkerTest : public ::testing::TestWithParam<MarkerCase> { };

TEST_P(ExpandVersionMarkerTest, ReplacesExactMarkersOnly)
{
    EXPECT_EQ(expandVersionMarker(QString::fromUtf8(GetParam().urlTemplate), QString::fromUtf8(GetParam().version)),
              QString::fromUtf8(GetParam().url));
}

// Only the upper-case <VERSION> is a marker, and every occurrence is replaced. An empty version
// leaves the parameter empty. Only blanks and tabs are percent-encoded; a '%' already in the
// version stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Templates, ExpandVersionMarkerTest,
    ::testing::Values(MarkerCase{"http://h/Update.asp?Command=Download&Version=<VERSION>", "2.0",
                                 "http://h/Update.asp?Command=Download&Version=2.0"},
                      MarkerCase{"http://h/u?Version=<version>", "2.0", "http://h/u?Version=<version>"},
                      MarkerCase{"http://h/u?Version=<Version>", "2.0", "http://h/u?Version=<Version>"},
                      MarkerCase{"http://h/<VERSION>/u?v=<VERSION>", "2.0", "http://h/2.0/u?v=2.0"},
                      MarkerCase{"http://h/u", "2.0", "http://h/u"},
                      MarkerCase{"http://h/u?v=<VERSION>", "", "http://h/u?v="},
                      // A blank or a tab in the version would break the request line; other characters,
                      // Chinese ones included, go in unchanged.
                      MarkerCase{"http://h/u?v=<VERSION>", "2.0 b", "http://h/u?v=2.0%20b"},
                      MarkerCase{"http://h/u?v=<VERSION>", "2.0\tb%", "http://h/u?v=2.0%09b%"},
                      MarkerCase{"http://h/u?v=<VERSION>", "版本2.0", "http://h/u?v=版本2.0"}));

struct SizeCase {
    std::int64_t bytes;
    const char* text;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.bytes;
}

class FormatByteSizeTest : public ::testing::TestWithParam<SizeCase> { };

TEST_P(FormatByteSizeTest, PicksTheUnitAndRoundsHalvesAway)
{
    EXPECT_EQ(FormatByteSize(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

// Below 1024 the size prints as an integer with B; from 1024 up it has two decimals, with halves
// rounded away from zero, so 1152 / 1024 = 1.125 gives 1.13. The unit follows the byte count, not
// the rounded value: 1048575 / 1024 = 1023.999 prints as 1024.00KB. Likewise 5000000 / 1048576 =
// 4.768 gives 4.77MB. Negative sizes pick the unit by magnitude and also round away from zero.
INSTANTIATE_TEST_SUITE_P(Sizes, FormatByteSizeTest,
                         ::testing::Values(SizeCase{0, "0B"}, SizeCase{1, "1B"}, SizeCase{1023, "1023B"},
                                           SizeCase{1024, "1.00KB"}, SizeCase{1152, "1.13KB"}, // 1.125: a true half
                                           SizeCase{1536, "1.50KB"}, SizeCase{1048575, "1024.00KB"},
                                           SizeCase{1048576, "1.00MB"}, SizeCase{5000000, "4.77MB"},
                                           SizeCase{1073741823, "1024.00MB"}, SizeCase{1073741824, "1.00GB"},
                                           SizeCase{5368709120, "5.00GB"}, SizeCase{-1023, "-1023B"},
                                           SizeCase{-1152, "-1.13KB"}));

TEST(FormatByteSize, UsesTheLocaleDecimalSeparator)
{
    // A default-constructed QLocale copies the current default, which is kept here for restoring.
    // Restoring it right after the call keeps the German default from reaching later tests in the
    // same process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = FormatByteSize(1536);
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("1,50KB"));
}

} // namespace
} // namespace korimo::update
