/*
 * Checks the CSV reader and writer against tables of byte inputs. Each parsed record must carry
 * its fields and the 1-based line it starts on. Each malformed input must raise csv::SyntaxError
 * naming the line at fault, with a non-empty reason. The writing tests check that quoted adds
 * quotes only where a field needs them, that record joins fields and ends with CR LF, and that its
 * output parses back unchanged. The encoding test checks that parse reports, through its optional
 * out-parameter, which encoding it read.
 */
#include "analysis/csv.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace korimo::analysis;

struct Expected {
    // The line on which the record starts, counted from 1; for a record with a quoted line break
    // it is the first of its lines.
    int line;
    std::vector<const char*> fields; // UTF-8
};

struct ParseCase {
    const char* name;
    QByteArray bytes;
    std::vector<Expected> expected;
};

// Turns the expected UTF-8 literals into the QStringList form that Record::fields is compared
// against.
QStringList textsOf(const std::vector<const char*>& fields)
{
    QStringList texts;
    for (const char* f : fields)
        texts << QString::fromUtf8(f);
    return texts;
}

// Lets gtest print the case's name instead of its raw bytes when a parameterised test fails.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CsvParsing : public ::testing::TestWithParam<ParseCase> { };

TEST_P(CsvParsing, ReadsTheRecordsWithTheLinesTheyStartOn)
{
    const std::vector<csv::Record> records = csv::parse(GetParam().bytes);
    // Asserted first so that the loop can index expected by the records' indices without running
    // past its end.
    ASSERT_EQ(records.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].line, GetParam().expected[i].line) << i;
        EXPECT_EQ(records[i].fields, textsOf(GetParam().expected[i].fields)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParsing,
    ::testing::Values(
        ParseCase{"an empty file has no records", "", {}},
        ParseCase{"a byte-order mark is skipped",
                  "\xEF\xBB\xBF"
                  "a,b\r\n",
                  {{1, {"a", "b"}}}},
        ParseCase{"CR LF, LF and CR all end a record",
                  "a\r\nb\nc\rd",
                  {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}}},
        ParseCase{"empty fields are kept", ",,\r\n", {{1, {"", "", ""}}}},
        ParseCase{"a quoted field holds commas and doubled quotes", "\"a,\"\"b\"\"\",c\r\n", {{1, {"a,\"b\"", "c"}}}},
        ParseCase{"a quoted line break makes the record span lines, counted for the next",
                  "\"x\r\ny\",1\r\nz,2\r\n",
                  {{1, {"x\r\ny", "1"}}, {3, {"z", "2"}}}},
        ParseCase{"an empty quoted field", "\"\",a", {{1, {"", "a"}}}},
        ParseCase{"Chinese text", "编号,说明\r\n1,复查\r\n", {{1, {"编号", "说明"}}, {2, {"1", "复查"}}}}));

struct BadCase {
    const char* name;
    QByteArray bytes;
    int line;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CsvRefusing : public ::testing::TestWithParam<BadCase> { };

TEST_P(CsvRefusing, NamesTheLineThatIsWrong)
{
    try {
        csv::parse(GetParam().bytes);
        // Reached only if parse returned; an exception of any other type is not caught here and
        // gtest reports it as a failure.
        FAIL() << "accepted";
    } catch (const csv::SyntaxError& e) {
        EXPECT_EQ(e.line, GetParam().line);
        EXPECT_FALSE(e.reason.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvRefusing,
                         ::testing::Values(BadCase{"a quote that is never closed", "a\r\nb,\"c\r\nd\r\n", 2},
                                           BadCase{"text after a closing quote", "a\r\n\"b\"c,d\r\n", 2},
                                           BadCase{"a quote inside an unquoted field", "a\r\nb\r\nc\"d\r\n", 3},
                                           BadCase{"bytes that are neither UTF-8 nor GB18030",
                                                   "a\r\nb\r\n\xB1\xE0\xBA\xC5\xFF\r\n", 3}));

TEST(CsvWriting, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(csv::quoted(QStringLiteral("36.5")), QStringLiteral("36.5"));
    EXPECT_EQ(csv::quoted(QString()), QString());
    EXPECT_EQ(csv::quoted(QStringLiteral("a,b")), QStringLiteral("\"a,b\""));
    EXPECT_EQ(csv::quoted(QStringLiteral("说\"明")), QStringLiteral("\"说\"\"明\""));
    EXPECT_EQ(csv::quoted(QStringLiteral("a\nb")), QStringLiteral("\"a\nb\""));
    // A leading space alone makes the field quoted, as a comma, a quote or a line break does
    // above.
    EXPECT_EQ(csv::quoted(QStringLiteral(" a")), QStringLiteral("\" a\""));
    EXPECT_EQ(csv::record({QStringLiteral("1"), QString(), QStringLiteral("x,y")}), QStringLiteral("1,,\"x,y\"\r\n"));
}

TEST(CsvWriting, WhatIsWrittenReadsBack)
{
    const QStringList fields{QStringLiteral("a,\"b\"\r\nc"), QString(), QStringLiteral(" 带空格 "),
                             QStringLiteral("√")};
    const QString text = csv::record(fields) + csv::record(fields);
    const std::vector<csv::Record> back = csv::parse(text.toUtf8());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].fields, fields);
    EXPECT_EQ(back[1].fields, fields);
    EXPECT_EQ(back[1].line, 3);
}

TEST(CsvEncoding, TextThatIsNotUtf8IsReadAsGb18030AndSaidSo)
{
    csv::Encoding encoding = csv::Encoding::Utf8;
    const std::vector<csv::Record> gbk = csv::parse("a\r\n\xB1\xE0\xBA\xC5,1\r\n", &encoding);
    EXPECT_EQ(encoding, csv::Encoding::Gb18030);
    ASSERT_EQ(gbk.size(), 2u);
    EXPECT_EQ(gbk[1].fields, (QStringList{QStringLiteral("编号"), QStringLiteral("1")}));
    // encoding still holds Gb18030 from the first parse, so this checks that parse writes Utf8
    // back rather than leaving the old value.
    const std::vector<csv::Record> utf8 = csv::parse(QStringLiteral("编号,1\r\n").toUtf8(), &encoding);
    EXPECT_EQ(encoding, csv::Encoding::Utf8);
    ASSERT_EQ(utf8.size(), 1u);
    EXPECT_EQ(utf8[0].fields, (QStringList{QStringLiteral("编号"), QStringLiteral("1")}));
}

} // namespace
