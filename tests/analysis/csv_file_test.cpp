/*
 * Tests the CSV export and import of cycle records against temporary databases. readCycleRecords
 * reads a connection's cycles, and cyclesCsv or analysedCyclesCsv turns them into bytes.
 * readCyclesCsv parses the bytes back into records, and storeCycles writes them into a connection
 * and returns an ImportCount. The tests cover byte layout, order, round trips, skipping of taken
 * start dates, and rollback after a failure, including a full disk. They also check strict
 * checking of files with findings columns and the import and export commands driven through
 * ScriptedDialogs. Each fixture holds its own TempDatabase and Connection, and SetUp links the two
 * before any store.
 */
#include "analysis/csv.h"
#include "analysis/csv_export.h"
#include "analysis/csv_import.h"
#include "analysis/cycle_records.h"
#include "analysis_fixture.h"
#include "data/connection.h"
#include "error_of.h"
#include "file_size_limit.h"
#include "fixed_today.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace korimo;
using namespace korimo::analysis;
using korimo::testing::ScriptedDialogs;
using korimo::testing::TempDatabase;

// Decodes a UTF-8 literal, so the Chinese texts in this file compare equal to the QStrings the
// code under test builds.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Gives each test its own database; conn knows its connection string only after SetUp, so nothing
// may touch conn before that.
class CsvFile : public ::testing::Test {
protected:
    void SetUp() override { conn.setConnectionString(db.connectionString()); }

    // The records of the file as its lines, without the byte-order mark.
    QStringList exportedLines()
    {
        const QByteArray bytes = cyclesCsv(readCycleRecords(conn));
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        // Drops the three mark bytes and splits on CRLF; since every line ends with CRLF, the list
        // ends with an empty string, e.g. a header and three day lines give five entries.
        return QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    }

    // Declared before conn, so conn is destroyed first and the database outlives its connection.
    TempDatabase db;
    Connection conn;
};

TEST_F(CsvFile, IsUtf8WithAByteOrderMarkCrLfAndQuotesWhereNeeded)
{
    // A fixture day is {temperature, menstruation, intercourse, remark}; the note holds a comma,
    // quotes and a line break to force quoting.
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 5), 2, utf8("复查,带\"引号\"\n第二行"),
                                       {{36.5, true, false, utf8("早")}, {0, false, true, QString()}});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 4, 1), 30, utf8("无记录"), {});
    // The note is quoted and its quotes doubled; the embedded line break stays inside the quotes.
    // A temperature of 0 is written as an empty field, flags as √ or －, and a cycle without days
    // still gets one line with its day columns empty.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "编号,起始日期,天数,说明,序号,日期,体温,月经,同房,备注\r\n"
                                "1,2024-03-05,2,\"复查,带\"\"引号\"\"\n第二行\",1,2024-03-05,36.5,√,－,早\r\n"
                                "1,2024-03-05,2,\"复查,带\"\"引号\"\"\n第二行\",2,2024-03-06,,－,√,\r\n"
                                "2,2024-04-01,30,无记录,,,,,,\r\n";
    // Compares whole bytes, so the mark, separators and line ends are all held to this layout.
    EXPECT_EQ(cyclesCsv(readCycleRecords(conn)), expected);
}

TEST_F(CsvFile, TemperaturesAreWrittenAsTheGridShowsThem)
{
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 5), 3, QString(),
                                       {{36.55, false, false, {}}, {37.0, false, false, {}}, {98.6, false, false, {}}});
    // Index 0 is the header, so indexes 1 to 3 are the three days: 36.55 stays as is, 37.0 loses
    // its zeros, 98.6 is written unchanged.
    const QStringList lines = exportedLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",36.55,－,－,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",37,－,－,"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(",98.6,－,－,"))) << lines[3].toStdString();
}

TEST_F(CsvFile, CyclesAreWrittenByTheirStartOldestFirstAndTiesInTheOrderTheyWereMade)
{
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 1), 1, utf8("三月"), {});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 1, utf8("一月"), {});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 2, 1), 1, utf8("二月"), {});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 1, utf8("一月又一个"), {});
    // Ids follow the order of storing: 三月 is 1, 一月 2, 二月 3, 一月又一个 4; sorting by start then id puts
    // 2 before 4 for the shared 2024-01-01.
    const QStringList lines = exportedLines();
    ASSERT_EQ(lines.size(), 6); // the header, four cycles and the empty text after the last line end
    EXPECT_EQ(lines.mid(1, 4),
              (QStringList{utf8("2,2024-01-01,1,一月,,,,,,"), utf8("4,2024-01-01,1,一月又一个,,,,,,"),
                           utf8("3,2024-02-01,1,二月,,,,,,"), utf8("1,2024-03-01,1,三月,,,,,,")}));
}

TEST_F(CsvFile, AnExportImportedIntoAnEmptyFileGivesTheSameRows)
{
    korimo::testing::storeThreeCycles(conn);
    // Ids with a gap, so that the new file's own ids differ from the exported ones.
    conn.execute(QStringLiteral("delete from Heat where 编号=2"));
    conn.execute(QStringLiteral("delete from Comment where 编号=2"));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 30), 31, utf8("第四"), korimo::testing::flatCycle(31));
    // The export now carries ids 1, 3 and 4, which the target must not keep.
    const QByteArray exported = cyclesCsv(readCycleRecords(conn));

    TempDatabase empty;
    Connection target;
    target.setConnectionString(empty.connectionString());
    const ImportCount count = storeCycles(target, readCyclesCsv(exported));
    EXPECT_EQ(count.cyclesAdded, 3);
    // The expectation is written as 28 day records from the fixture cycles left plus the 31 of the
    // flat cycle.
    EXPECT_EQ(count.daysAdded, 28 + 31);
    EXPECT_EQ(count.cyclesSkipped, 0);

    const std::vector<CycleRecord> before = readCycleRecords(conn);
    const std::vector<CycleRecord> after = readCycleRecords(target);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Both reads come back in the same order, so index i is the same cycle; the target numbers
        // them 1, 2, 3 without the gap.
        EXPECT_EQ(after[i].id, static_cast<std::int64_t>(i) + 1); // new ids, given by the file
        EXPECT_EQ(after[i].startDate, before[i].startDate);
        EXPECT_EQ(after[i].days, before[i].days);
        EXPECT_EQ(after[i].note, before[i].note);
        ASSERT_EQ(after[i].records.size(), before[i].records.size());
        for (std::size_t k = 0; k < before[i].records.size(); ++k) {
            const DayRecord& a = after[i].records[k];
            const DayRecord& b = before[i].records[k];
            EXPECT_EQ(a.day, b.day);
            EXPECT_EQ(a.date, b.date);
            EXPECT_EQ(a.temperature, b.temperature);
            EXPECT_EQ(a.menstruation, b.menstruation);
            EXPECT_EQ(a.intercourse, b.intercourse);
            EXPECT_EQ(a.remark, b.remark);
        }
    }
}

TEST_F(CsvFile, CyclesWhoseStartDateIsTakenAreSkippedAndCounted)
{
    korimo::testing::storeThreeCycles(conn);
    // The file is read before cycle 2 is deleted, so it still holds all three cycles.
    const std::vector<CycleRecord> cycles = readCyclesCsv(cyclesCsv(readCycleRecords(conn)));
    conn.execute(QStringLiteral("delete from Heat where 编号=2"));
    conn.execute(QStringLiteral("delete from Comment where 编号=2"));
    const ImportCount count = storeCycles(conn, cycles);
    EXPECT_EQ(count.cyclesAdded, 1);
    EXPECT_EQ(count.daysAdded, 30);
    // Cycles 1 and 3 still have their start dates in the database and are skipped; only cycle 2
    // comes back, with its 30 days.
    EXPECT_EQ(count.cyclesSkipped, 2);
    EXPECT_EQ(importSummary(count), utf8("导入完成：新增1个周期，30条体温记录；2个周期的起始日期已存在，未导入。"));
    // Two kept cycles plus the one re-added give three rows.
    EXPECT_EQ(korimo::testing::rowsIn(db.path(), QStringLiteral("select * from Comment")), 3);
}

TEST_F(CsvFile, AFailureWhileStoringStoresNothing)
{
    korimo::testing::storeThreeCycles(conn);
    const std::vector<CycleRecord> cycles = readCyclesCsv(cyclesCsv(readCycleRecords(conn)));
    TempDatabase empty;
    Connection target;
    target.setConnectionString(empty.connectionString());
    // The engine refuses the second cycle's last day, after everything before it went in.
    target.execute(QStringLiteral("create trigger refuse before insert on Heat when new.序号 = 30 "
                                  "begin select raise(abort, 'refused'); end"));
    EXPECT_THROW(storeCycles(target, cycles), std::exception);
    // After the trigger aborts, storeCycles must leave no transaction open; the rows it had
    // already inserted must be gone.
    EXPECT_FALSE(target.inTransaction());
    EXPECT_EQ(korimo::testing::rowsIn(empty.path(), QStringLiteral("select * from Comment")), 0);
    EXPECT_EQ(korimo::testing::rowsIn(empty.path(), QStringLiteral("select * from Heat")), 0);
}

// A full disk makes the engine roll the transaction back by itself; the import's own rollback
// that follows must not put its "no transaction is active" in place of the disk's reason.
TEST_F(CsvFile, AnImportOnAFullDiskFailsWithTheDisksReasonAndStoresNothing)
{
    korimo::testing::storeThreeCycles(conn);
    const std::vector<CycleRecord> cycles = readCyclesCsv(cyclesCsv(readCycleRecords(conn)));
    TempDatabase empty;
    Connection target;
    target.setConnectionString(empty.connectionString());
    // Opens the connection before the size limit is set, so the limit meets only the import's
    // writes.
    target.connect();
    QString failure;
    {
        // The log beside the file cannot take a single page.
        korimo::testing::FileSizeLimit fullDisk(2048);
        // failure stays empty if nothing is thrown, and the comparison below then fails too.
        try {
            storeCycles(target, cycles);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    // The engine's own reason for a write the limit refuses (a real full disk gives "database or
    // disk is full"), below her words for it, never "cannot rollback - no transaction is active".
    EXPECT_EQ(failure.toStdString(), "读写数据文件时出错，磁盘可能已满或已损坏。\n原因：disk I/O error");
    EXPECT_FALSE(target.inTransaction());
    EXPECT_EQ(korimo::testing::rowsIn(empty.path(), QStringLiteral("select * from Comment")), 0);
    // With room again, the same connection imports the file.
    EXPECT_EQ(storeCycles(target, cycles).cyclesAdded, 3);
}

// The rising fixture cycle with a fever on day 13 marked in its remark, and a flat one.
void storeAMarkedAndAFlatCycle(Connection& conn)
{
    std::vector<korimo::testing::FixtureDay> days = korimo::testing::risingCycle();
    // Index 12 is day 13; the 【不计】 remark is the mark that the analysis reports in disturbedDays.
    days[12] = {37.4, false, true, utf8("【不计】发烧,38.2")};
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 28, utf8("一月"), days);
    // Starts 28 days after the first cycle, right after its last day.
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 29), 30, utf8("平稳"), korimo::testing::flatCycle(30));
}

std::vector<csv::Record> recordsOf(const QByteArray& bytes)
{
    return csv::parse(bytes);
}

TEST_F(CsvFile, AnAnalysedExportCarriesTheFindingsOfEachCycleOnEveryLineOfIt)
{
    storeAMarkedAndAFlatCycle(conn);
    const std::vector<CycleRecord> cycles = readCycleRecords(conn);
    // One header line plus one line per day of the two cycles.
    const std::vector<csv::Record> records = recordsOf(analysedCyclesCsv(cycles, analyseCycleRecords(cycles, 46000)));
    ASSERT_EQ(records.size(), 1u + 28 + 30);
    const QStringList findings{utf8("升温日"),   utf8("覆盖线"), utf8("排卵日(估计)"), utf8("高温期天数"),
                               utf8("双相"),     utf8("温差"),   utf8("易孕期(估计)"), utf8("易孕期同房"),
                               utf8("不计体温"), utf8("提示")};
    // The ten findings columns follow the data columns, so every line has twenty fields.
    EXPECT_EQ(records[0].fields, csvColumns() + findings);
    // Day 13 left out: the six before day 15 peak at 36.35. The high phase averages 36.657, the six
    // 36.317: 0.34 apart.
    const QStringList rising{utf8("15"),      utf8("36.35"),     utf8("2024-01-14"), utf8("14"),     utf8("双相"),
                             utf8("0.34 °C"), utf8("第9至15天"), utf8("1次"),        utf8("第13天"), QString()};
    const QStringList flat{utf8("未检出"),
                           utf8("未检出"),
                           utf8("未检出"),
                           utf8("未检出"),
                           utf8("未见双相"),
                           utf8("—"),
                           utf8("未检出升温，无法确定易孕期"),
                           utf8("—"),
                           QString(),
                           QString()};
    for (std::size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(records[i].fields.mid(10), i <= 28 ? rising : flat) << "line " << records[i].line;
    EXPECT_EQ(records[13].fields[9], utf8("【不计】发烧,38.2")) << "the mark is the remark's own text";
}

TEST_F(CsvFile, TheMarkOfADisturbedReadingGoesThroughAnExportAndAnImport)
{
    storeAMarkedAndAFlatCycle(conn);
    const std::vector<CycleRecord> before = readCycleRecords(conn);
    for (const QByteArray& exported :
         {cyclesCsv(before), analysedCyclesCsv(before, analyseCycleRecords(before, 46000))}) {
        TempDatabase empty;
        Connection target;
        target.setConnectionString(empty.connectionString());
        EXPECT_EQ(storeCycles(target, readCyclesCsv(exported)).cyclesAdded, 2);
        const std::vector<CycleRecord> after = readCycleRecords(target);
        ASSERT_EQ(after.size(), 2u);
        ASSERT_EQ(after[0].records.size(), 28u);
        EXPECT_EQ(after[0].records[12].remark, utf8("【不计】发烧,38.2"));
        EXPECT_EQ(after[0].records[12].temperature, 37.4) << "the reading keeps its value";
        EXPECT_EQ(analyseCycleRecords(after, 46000).cycles[0].disturbedDays, std::vector<int>{13});
    }
}

TEST_F(CsvFile, TheFindingsOfAFileArePassedOverOnImport)
{
    storeAMarkedAndAFlatCycle(conn);
    const std::vector<CycleRecord> cycles = readCycleRecords(conn);
    // mid(3) drops the mark bytes so the text can be edited as a QString.
    QString text = QString::fromUtf8(analysedCyclesCsv(cycles, analyseCycleRecords(cycles, 46000)).mid(3));
    // A spreadsheet user wrote over a finding: the data alone is read.
    text.replace(utf8(",第9至15天,"), utf8(",随便写的,"));
    const std::vector<CycleRecord> read = readCyclesCsv(text.toUtf8());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].records.size(), 28u);
    // The edited finding makes no difference: both cycles are read with all their days.
    EXPECT_EQ(read[1].records.size(), 30u);
}

TEST_F(CsvFile, AFileWithFindingsIsCheckedAsStrictlyAsOneWithout)
{
    // The note is empty, so splitting a line on commas below gives its real fields.
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 5), 2, QString(), korimo::testing::flatCycle(2));
    const std::vector<CycleRecord> cycles = readCycleRecords(conn);
    const QString good = QString::fromUtf8(analysedCyclesCsv(cycles, analyseCycleRecords(cycles, 46000)).mid(3));
    const QStringList lines = good.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    // Returns "line:reason" for a refusal and "accepted" otherwise, so each case compares a single
    // string.
    const auto refusal = [](const QString& file) {
        try {
            readCyclesCsv(file.toUtf8());
        } catch (const CsvLineError& e) {
            return QStringLiteral("%1:%2").arg(e.line).arg(e.reason);
        }
        return QStringLiteral("accepted");
    };
    // A line without its last finding.
    QStringList cut = lines;
    cut[2] = cut[2].left(cut[2].lastIndexOf(u','));
    EXPECT_EQ(refusal(cut.join(QStringLiteral("\r\n"))), utf8("3:应有20列，实有19列"));
    // A column of its own after the findings, or only some of them: not a file of this program.
    QStringList extra = lines;
    extra[0] += utf8(",我的列");
    EXPECT_TRUE(refusal(extra.join(QStringLiteral("\r\n"))).startsWith(utf8("1:应为表头")));
    QStringList some = lines;
    some[0] = csvColumns().join(u',') + utf8(",升温日");
    EXPECT_TRUE(refusal(some.join(QStringLiteral("\r\n"))).startsWith(utf8("1:应为表头")));
    // A line of ten columns in a file of twenty.
    QStringList ten = lines;
    ten[1] = QStringList(ten[1].split(u',').mid(0, 10)).join(u',');
    EXPECT_EQ(refusal(ten.join(QStringLiteral("\r\n"))), utf8("2:应有20列，实有10列"));
    EXPECT_EQ(refusal(good), utf8("accepted"));
}

// A bad line in an otherwise good file: the line to put in, the line number and column it is
// reported with.
struct BadLine {
    // Test name printed by PrintTo in place of the struct's bytes.
    const char* name;
    const char* line; // replaces the file's third line (the second day of the first cycle)
    // File line the error must name; not always the replaced line.
    int reportedLine;
    // Column name expected in the message; empty when the message names only the line.
    const char* column;
};

void PrintTo(const BadLine& c, std::ostream* os)
{
    *os << c.name;
}

class CsvImportRefusing : public ::testing::TestWithParam<BadLine> {
protected:
    void SetUp() override { conn.setConnectionString(db.connectionString()); }
    TempDatabase db;
    Connection conn;
};

// Lines are: 1 header, 2 day 1 of cycle 7, 3 the line under test, 4 day 3 of cycle 7, 5 cycle 8
// without days. The note "a,b" is quoted because of its comma.
QByteArray fileWithThirdLine(const char* third)
{
    return QByteArray("\xEF\xBB\xBF"
                      "编号,起始日期,天数,说明,序号,日期,体温,月经,同房,备注\r\n"
                      "7,2024-03-05,3,\"a,b\",1,2024-03-05,36.5,√,－,\r\n")
        + third
        + "\r\n7,2024-03-05,3,\"a,b\",3,2024-03-07,36.6,－,－,\r\n"
          "8,2024-04-01,30,,,,,,,\r\n";
}

TEST_P(CsvImportRefusing, ReportsTheFirstBadLineAndColumnAndStoresNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileWithThirdLine(GetParam().line));
    file.close();

    ScriptedDialogs dialogs;
    dialogs.choose(path);
    bool imported = false;
    // false means not the demonstration data; the callback would set imported only after a
    // successful import.
    importCsvCommand(nullptr, conn, false, [&] { imported = true; });
    EXPECT_FALSE(imported);
    const QStringList shown = dialogs.texts(ScriptedDialogs::Kind::Message);
    ASSERT_EQ(shown.size(), 1);
    // The expected place is 第N行 alone, or 第N行 followed by the column name, depending on whether
    // the case names a column.
    const QString where = QString::fromUtf8(GetParam().column).isEmpty()
        ? QStringLiteral("第%1行").arg(GetParam().reportedLine)
        : QStringLiteral("第%1行“%2”列").arg(GetParam().reportedLine).arg(QString::fromUtf8(GetParam().column));
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("导入失败，未保存任何数据：") + where)) << shown[0].toStdString();
    // Neither the Comment table nor the Heat table may hold anything after a refusal.
    EXPECT_EQ(korimo::testing::rowsIn(db.path(), QStringLiteral("select * from Comment")), 0);
    EXPECT_EQ(korimo::testing::rowsIn(db.path(), QStringLiteral("select * from Heat")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvImportRefusing,
    ::testing::Values(
        BadLine{"a date that is no date", "7,2024-03-05,3,\"a,b\",2,2024-02-30,36.5,－,－,", 3, "日期"},
        BadLine{"a start date in another form", "7,05.03.2024,3,\"a,b\",2,2024-03-06,36.5,－,－,", 3, "起始日期"},
        BadLine{"a temperature that is no number", "7,2024-03-05,3,\"a,b\",2,2024-03-06,36.5x,－,－,", 3, "体温"},
        BadLine{"a flag that is neither yes nor no", "7,2024-03-05,3,\"a,b\",2,2024-03-06,36.5,是,－,", 3, "月经"},
        BadLine{"a day beyond the cycle", "7,2024-03-05,3,\"a,b\",4,2024-03-08,36.5,－,－,", 3, "序号"},
        BadLine{"a day twice", "7,2024-03-05,3,\"a,b\",1,2024-03-05,36.5,－,－,", 3, "序号"},
        BadLine{"a length beyond 100 days", "7,2024-03-05,101,\"a,b\",2,2024-03-06,36.5,－,－,", 3, "天数"},
        BadLine{"a cycle whose lines disagree on the length", "7,2024-03-05,4,\"a,b\",2,2024-03-06,36.5,－,－,", 3,
                "天数"},
        BadLine{"a cycle whose lines disagree on the note", "7,2024-03-05,3,a;b,2,2024-03-06,36.5,－,－,", 3, "说明"},
        BadLine{"an id that is no number", "x7,2024-03-05,3,\"a,b\",2,2024-03-06,36.5,－,－,", 3, "编号"},
        BadLine{"a line with a column missing", "7,2024-03-05,3,\"a,b\",2,2024-03-06,36.5,－,－", 3, ""},
        BadLine{"a quote left open reaches the end of the file", "7,2024-03-05,3,\"a,b,2", 3, ""},
        BadLine{"a day line beside a line without a day", "8,2024-04-01,30,,1,2024-04-01,36.5,－,－,", 5, "序号"},
        BadLine{"a temperature with an exponent", "7,2024-03-05,3,\"a,b\",2,2024-03-06,1e3,－,－,", 3, "体温"},
        BadLine{"a temperature with a capital exponent", "7,2024-03-05,3,\"a,b\",2,2024-03-06,3.65E1,－,－,", 3,
                "体温"},
        BadLine{"a temperature with a thousands separator", "7,2024-03-05,3,\"a,b\",2,2024-03-06,\"3,650\",－,－,", 3,
                "体温"},
        BadLine{"a temperature outside the body ranges", "7,2024-03-05,3,\"a,b\",2,2024-03-06,60,－,－,", 3, "体温"},
        BadLine{"a negative temperature", "7,2024-03-05,3,\"a,b\",2,2024-03-06,-36.5,－,－,", 3, "体温"},
        BadLine{"a Fahrenheit reading in a Celsius cycle", "7,2024-03-05,3,\"a,b\",2,2024-03-06,97.7,－,－,", 3,
                "体温"}));

// A cycle's readings in °F are taken whole; one °C reading among them is refused on its own line,
// however far down the file it stands.
TEST(CsvImportUnits, ACelsiusReadingAmongFahrenheitIsRefusedOnItsLine)
{
    const QByteArray fahrenheit = "\xEF\xBB\xBF"
                                  "编号,起始日期,天数,说明,序号,日期,体温,月经,同房,备注\r\n"
                                  "7,2024-03-05,4,,1,2024-03-05,97.5,－,－,\r\n"
                                  "7,2024-03-05,4,,2,2024-03-06,97.7,－,－,\r\n"
                                  "7,2024-03-05,4,,4,2024-03-08,0,－,－,\r\n";
    // The stored 0 on day 4 does not make the cycle count as mixed.
    EXPECT_EQ(readCyclesCsv(fahrenheit).size(), 1u) << "a cycle in °F and a day stored as 0 are taken";
    try {
        readCyclesCsv(fahrenheit + "7,2024-03-05,4,,3,2024-03-07,36.6,－,－,\r\n");
        FAIL() << "accepted";
    } catch (const CsvLineError& e) {
        EXPECT_EQ(e.line, 5);
        EXPECT_EQ(e.column, utf8("体温"));
        EXPECT_TRUE(e.message().contains(utf8("“36.6”是摄氏体温"))) << e.message().toStdString();
    }
}

TEST_F(CsvFile, AFileWithoutTheHeaderIsRefusedOnItsFirstLine)
{
    try {
        readCyclesCsv("1,2024-03-05,3,,1,2024-03-05,36.5,－,－,\r\n");
        FAIL() << "accepted";
    } catch (const CsvLineError& e) {
        EXPECT_EQ(e.line, 1);
    }
}

// The file may go between the dialog and the reading; she is told so in Chinese, the system's
// reason below.
TEST_F(CsvFile, AFileThatCannotBeOpenedIsSaidInChineseWithTheSystemsReason)
{
    QTemporaryDir dir;
    // The path lies in an empty temporary folder and is never created.
    const QString path = dir.filePath(QStringLiteral("不见了.csv"));
    ScriptedDialogs dialogs;
    dialogs.choose(path);
    bool imported = false;
    const QString failure = korimo::testing::errorOf(
        [&] { importCsvCommand(nullptr, conn, false, [&] { imported = true; }); });
    EXPECT_FALSE(imported);
    const QStringList lines = failure.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << failure.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("无法打开文件“%1”。").arg(path));
    QFile probe(path);
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly));
    // The second line is compared with the reason QFile gives for opening the same missing path.
    EXPECT_EQ(lines[1], QStringLiteral("原因：") + probe.errorString());
}

TEST_F(CsvFile, ImportIsRefusedOnTheDemonstrationDataBeforeAnyFileIsChosen)
{
    ScriptedDialogs dialogs;
    bool imported = false;
    // true marks the demonstration data; no file is scripted, so the single dialog must be the
    // refusal.
    importCsvCommand(nullptr, conn, true, [&] { imported = true; });
    EXPECT_FALSE(imported);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(dialogs.shown()[0].text, utf8("演示数据中不允许此操作！"));
}

TEST_F(CsvFile, ExportWritesTheChosenFileWithItsSuffixAndSaysHowMuch)
{
    korimo::testing::storeThreeCycles(conn);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // The chosen name has no suffix; the export adds .csv.
    dialogs.choose(dir.filePath(QStringLiteral("记录")));
    const QDate today(2024, 6, 1);
    // Fixes today so the findings are computed as of the same date the test uses below.
    korimo::testing::FixedToday fixed(today);
    exportCsvCommand(nullptr, conn);
    QFile written(dir.filePath(QStringLiteral("记录.csv")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The data, and what is found in each cycle as of today.
    const std::vector<CycleRecord> cycles = readCycleRecords(conn);
    EXPECT_EQ(written.readAll(), analysedCyclesCsv(cycles, analyseCycleRecords(cycles, toDateTimeValue(today))));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{utf8("导出成功：3个周期，58条体温记录。")});
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(CsvFile, ExportAsksBeforeReplacingAFileAndKeepsItOnNo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ScriptedDialogs dialogs;
    dialogs.choose(path);
    // Answers no to the confirmation before overwriting.
    dialogs.answer(false);
    exportCsvCommand(nullptr, conn);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).size(), 1);
}

} // namespace
