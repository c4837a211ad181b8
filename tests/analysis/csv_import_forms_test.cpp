// A CSV file as a spreadsheet on a Chinese desktop saves it, or as she typed it into one: GBK or
// GB18030 text, empty lines at its end, dates written 2024年1月5日 and numbers in full-width digits.
#include "analysis/csv.h"
#include "analysis/csv_import.h"
#include "analysis/cycle_records.h"
#include "data/connection.h"
#include "data/values.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

using namespace korimo;
using namespace korimo::analysis;
using korimo::testing::ScriptedDialogs;
using korimo::testing::TempDatabase;

const QString kHeader = QStringLiteral("编号,起始日期,天数,说明,序号,日期,体温,月经,同房,备注");

// Two days of one cycle, with Chinese text in the note and a remark; the remark holds 㐀, which
// GBK lacks and GB18030 writes in four bytes.
QString twoDays(const QString& lineEnd)
{
    return kHeader + lineEnd + QStringLiteral("1,2024-01-05,28,一月,1,2024-01-05,36.5,√,－,早起") + lineEnd
        + QStringLiteral("1,2024-01-05,28,一月,2,2024-01-06,36.6,－,－,㐀") + lineEnd;
}

QByteArray inGb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    QByteArray bytes = encoder(text);
    EXPECT_FALSE(encoder.hasError());
    return bytes;
}

struct Encoded {
    const char* name;
    QByteArray bytes;
    bool readAsGb18030;
};

void PrintTo(const Encoded& e, std::ostream* os)
{
    *os << e.name;
}

class CsvEncoding : public ::testing::TestWithParam<Encoded> { };

TEST_P(CsvEncoding, IsReadAsTheTextItHolds)
{
    const CsvContents read = readCsvContents(GetParam().bytes);
    EXPECT_EQ(read.encoding, GetParam().readAsGb18030 ? csv::Encoding::Gb18030 : csv::Encoding::Utf8);
    EXPECT_EQ(read.lines, 2);
    ASSERT_EQ(read.cycles.size(), 1u);
    EXPECT_EQ(read.cycles[0].note, QStringLiteral("一月"));
    ASSERT_EQ(read.cycles[0].records.size(), 2u);
    EXPECT_EQ(read.cycles[0].records[0].remark, QStringLiteral("早起"));
    EXPECT_EQ(read.cycles[0].records[1].remark, QStringLiteral("㐀"));
}

INSTANTIATE_TEST_SUITE_P(Table, CsvEncoding,
                         ::testing::Values(Encoded{"Utf8WithByteOrderMark",
                                                   "\xEF\xBB\xBF" + twoDays(QStringLiteral("\r\n")).toUtf8(), false},
                                           Encoded{"Utf8WithoutByteOrderMark", twoDays(QStringLiteral("\r\n")).toUtf8(),
                                                   false},
                                           Encoded{"Utf8WithLf", twoDays(QStringLiteral("\n")).toUtf8(), false},
                                           Encoded{"Gb18030", inGb18030(twoDays(QStringLiteral("\r\n"))), true},
                                           Encoded{"Gb18030WithItsByteOrderMark",
                                                   inGb18030(u'\xFEFF' + twoDays(QStringLiteral("\r\n"))), true}),
                         [](const ::testing::TestParamInfo<Encoded>& p) { return std::string(p.param.name); });

// What a spreadsheet on a Chinese Windows writes: GBK, the subset of GB18030 it has always been.
TEST(CsvEncodingGbk, AFileAsASpreadsheetSavesItInGbkIsRead)
{
    QString text = twoDays(QStringLiteral("\r\n"));
    text.replace(QStringLiteral("㐀"), QStringLiteral("感冒"));
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk(text);
    ASSERT_FALSE(gbk.hasError());
    ASSERT_TRUE(bytes.contains("\xB1\xE0\xBA\xC5")) << "编号 in GBK";
    const CsvContents read = readCsvContents(bytes);
    EXPECT_EQ(read.encoding, csv::Encoding::Gb18030);
    ASSERT_EQ(read.cycles.size(), 1u);
    ASSERT_EQ(read.cycles[0].records.size(), 2u);
    EXPECT_EQ(read.cycles[0].records[1].remark, QStringLiteral("感冒"));
}

// The first line beyond ASCII (the header, in a file of this program) tells the file's encoding:
// bytes it cannot read are reported on their line.
TEST(CsvEncodingGbk, BytesThatAreNeitherAreReportedOnTheirLine)
{
    const struct {
        const char* name;
        QByteArray bytes;
        int line;
        const char* reason;
    } cases[] = {
        {"a GB18030 file with a broken character", inGb18030(kHeader + QStringLiteral("\r\n1,2,3\r\n")) + "x\xFF\r\n",
         3, "不是UTF-8或GB18030编码的文本"},
        // Its header is UTF-8: a spreadsheet's GBK would break there already.
        {"a UTF-8 file with a broken character",
         (kHeader + QStringLiteral("\r\n1,一月\r\n")).toUtf8() + "\xE4\xB8\r\n" + QStringLiteral("二月\r\n").toUtf8(),
         3, "不是UTF-8编码的文本"},
        {"ASCII lines before a broken one", QByteArray("a,b\r\nc\r\n\xB1\xE0\xFF\r\n"), 3,
         "不是UTF-8或GB18030编码的文本"},
        {"a file that says it is UTF-8", "\xEF\xBB\xBF" + kHeader.toUtf8() + "\r\n\xB1\xE0\r\n", 2,
         "不是UTF-8编码的文本"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readCsvContents(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const CsvLineError& e) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.reason, QString::fromUtf8(c.reason));
        }
    }
}

// Lines to put after the two days of twoDays(), and what comes of them.
struct Ending {
    const char* name;
    const char* after;
    int errorLine; // 0: the file is taken, its two lines read
    const char* reason;
};

void PrintTo(const Ending& e, std::ostream* os)
{
    *os << e.name;
}

class CsvEnding : public ::testing::TestWithParam<Ending> { };

TEST_P(CsvEnding, EmptyLinesAtTheEndArePassedOverAndOnlyThere)
{
    const QByteArray bytes = twoDays(QStringLiteral("\r\n")).toUtf8() + GetParam().after;
    if (GetParam().errorLine == 0) {
        const CsvContents read = readCsvContents(bytes);
        EXPECT_EQ(read.lines, 2);
        ASSERT_EQ(read.cycles.size(), 1u);
        EXPECT_EQ(read.cycles[0].records.size(), 2u);
        return;
    }
    try {
        readCsvContents(bytes);
        FAIL() << "accepted";
    } catch (const CsvLineError& e) {
        EXPECT_EQ(e.line, GetParam().errorLine);
        EXPECT_EQ(e.reason, QString::fromUtf8(GetParam().reason));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CsvEnding,
    ::testing::Values(Ending{"NoEmptyLine", "", 0, ""}, Ending{"OneEmptyLine", "\r\n", 0, ""},
                      Ending{"SeveralEmptyLines", "\r\n\n\r\n", 0, ""},
                      Ending{"ALineOfEmptyFieldsAsASpreadsheetWritesIt", ",,,,,,,,,\r\n\r\n", 0, ""},
                      Ending{"BlanksOnly", "  \r\n", 0, ""},
                      Ending{"AnEmptyLineBeforeAnotherCycle", "\r\n2,2024-02-02,30,,,,,,,\r\n", 4, "应有10列，实有1列"},
                      Ending{"ALineOfEmptyFieldsBeforeAnotherCycle", ",,,,,,,,,\r\n2,2024-02-02,30,,,,,,,\r\n", 4,
                             "不是整数：“”"}),
    [](const ::testing::TestParamInfo<Ending>& p) { return std::string(p.param.name); });

// A value as she may have typed it into the spreadsheet, put in place of the first day's value of
// the column, and what the import reads.
struct Written {
    const char* name;
    int column;       // 1 起始日期, 2 天数, 5 日期, 6 体温
    const char* text; // as the file holds it (quoted where it needs quotes)
    std::optional<QDate> date;
    std::optional<double> number;
};

void PrintTo(const Written& w, std::ostream* os)
{
    *os << w.name;
}

class CsvWritten : public ::testing::TestWithParam<Written> { };

TEST_P(CsvWritten, IsReadAsTheGridReadsIt)
{
    const Written& w = GetParam();
    QStringList fields = QStringLiteral("1,2024-01-05,28,一月,1,2024-01-05,36.5,√,－,").split(u',');
    fields[w.column] = QString::fromUtf8(w.text);
    const QByteArray bytes = (kHeader + QStringLiteral("\r\n") + fields.join(u',') + QStringLiteral("\r\n")).toUtf8();
    const CsvContents read = readCsvContents(bytes);
    ASSERT_EQ(read.cycles.size(), 1u);
    const CycleRecord& cycle = read.cycles[0];
    ASSERT_EQ(cycle.records.size(), 1u);
    switch (w.column) {
    case 1: EXPECT_EQ(toDate(*cycle.startDate), *w.date); break;
    case 2: EXPECT_EQ(cycle.days, static_cast<int>(*w.number)); break;
    case 5: EXPECT_EQ(toDate(cycle.records[0].date.value_or(0)), *w.date); break;
    case 6: EXPECT_EQ(cycle.records[0].temperature, *w.number); break;
    default: FAIL() << "no such column in the table";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CsvWritten,
    ::testing::Values(Written{"StartInYearMonthDay", 1, "2024年1月5日", QDate(2024, 1, 5), {}},
                      Written{"StartWithHao", 1, "2024年1月5号", QDate(2024, 1, 5), {}},
                      Written{"StartWithPoints", 1, "2024.1.5", QDate(2024, 1, 5), {}},
                      Written{"StartInFullWidthDigits", 1, "２０２４-０１-０５", QDate(2024, 1, 5), {}},
                      Written{"StartWithSlashes", 1, "2024/1/5", QDate(2024, 1, 5), {}},
                      Written{"DateInYearMonthDay", 5, "２０２４年１月７日", QDate(2024, 1, 7), {}},
                      Written{"DaysInFullWidthDigits", 2, "２８", {}, 28},
                      Written{"TemperatureInFullWidthDigits", 6, "３６．４５", {}, 36.45},
                      Written{"TemperatureWithIdeographicFullStop", 6, "36。45", {}, 36.45},
                      Written{"TemperatureWithAComma", 6, "\"36,45\"", {}, 36.45},
                      Written{"FahrenheitWithAComma", 6, "\"97,7\"", {}, 97.7}),
    [](const ::testing::TestParamInfo<Written>& p) { return std::string(p.param.name); });

TEST(CsvWrittenRefused, AValueThatIsStillNoDateOrNumberIsQuotedAsTheFileHoldsIt)
{
    const struct {
        const char* line;
        const char* column;
        const char* reason;
    } cases[] = {
        {"1,2024年13月5日,28,,,,,,,", "起始日期", "不是日期（应如2024-01-05或2024年1月5日）：“2024年13月5日”"},
        {"1,5.1.2024,28,,,,,,,", "起始日期", "不是日期（应如2024-01-05或2024年1月5日）：“5.1.2024”"},
        {"1,2024-01-05,28,,1,,\"3,650\",－,－,", "体温", "不是数字：“3,650”"},
        {"1,2024-01-05,28,,1,,３６５,－,－,", "体温",
         "“３６５”不是体温：摄氏体温应在34.0到43.0 °C之间，华氏体温应在93.0到109.5 °F之间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            readCsvContents((kHeader + QStringLiteral("\r\n") + QString::fromUtf8(c.line)).toUtf8());
            ADD_FAILURE() << "accepted";
        } catch (const CsvLineError& e) {
            EXPECT_EQ(e.line, 2);
            EXPECT_EQ(e.column, QString::fromUtf8(c.column));
            EXPECT_EQ(e.reason, QString::fromUtf8(c.reason));
        }
    }
}

// What "导入CSV" says at its end: what it added, how many lines of the file it read, and that it
// read the file as GB18030 when it did.
class CsvImportResult : public ::testing::Test {
protected:
    void SetUp() override { conn.setConnectionString(db.connectionString()); }

    QStringList import(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("导入.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ScriptedDialogs dialogs;
        dialogs.choose(path);
        importCsvCommand(nullptr, conn, false, {});
        return dialogs.texts(ScriptedDialogs::Kind::Message);
    }

    QTemporaryDir dir;
    TempDatabase db;
    Connection conn;
};

TEST_F(CsvImportResult, SaysHowManyLinesCameInAndInWhichEncoding)
{
    const QString trailing = twoDays(QStringLiteral("\r\n")) + QStringLiteral("2,2024-02-02,30,二月,,,,,,\r\n\r\n\r\n");
    EXPECT_EQ(import(inGb18030(trailing)),
              QStringList{QStringLiteral("导入完成：新增2个周期，2条体温记录；0个周期的起始日期已存在，未导入。"
                                         "共读取3行数据（文件按GB18030编码读取）。")});
    EXPECT_EQ(korimo::testing::rowsIn(db.path(), QStringLiteral("select * from Heat")), 2);
    // The same file again, in UTF-8: nothing new, the lines read all the same.
    EXPECT_EQ(import(trailing.toUtf8()),
              QStringList{QStringLiteral("导入完成：新增0个周期，0条体温记录；2个周期的起始日期已存在，未导入。"
                                         "共读取3行数据。")});
}

TEST_F(CsvImportResult, AFaultInAFileReadAsGb18030SaysHowItWasRead)
{
    QString text = twoDays(QStringLiteral("\r\n"));
    text.replace(QStringLiteral("36.6"), QStringLiteral("36.6x"));
    EXPECT_EQ(import(inGb18030(text)),
              QStringList{QStringLiteral(
                  "导入失败，未保存任何数据：第3行“体温”列不是数字：“36.6x”（文件按GB18030编码读取）。")});
    EXPECT_EQ(korimo::testing::rowsIn(db.path(), QStringLiteral("select * from Comment")), 0);
}

} // namespace
