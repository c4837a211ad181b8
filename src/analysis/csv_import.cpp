#include "analysis/csv_import.h"

#include "analysis/csv.h"
#include "analysis/csv_export.h"
#include "core/body_temperature.h"
#include "core/error.h"
#include "core/typed_text.h"
#include "data/cycle_store.h"
#include "data/transaction.h"
#include "data/values.h"
#include "platform/dialogs.h"
#include "platform/free_memory.h"
#include "platform/progress_window.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace korimo::analysis {
namespace {

enum Column { Id, Start, Days, Note, Day, Date, Temperature, Menstruation, Intercourse, Remark, ColumnCount };

constexpr int kMaximumDays = 100;

// A file's dates are read as the grid reads what she types, bar the computer's own date format: a
// file goes from one computer to another, and 5/1/2024 is a different day on each.
std::optional<double> parseFileDate(const QString& text)
{
    const QDate d = yearFirstDate(text);
    if (!d.isValid())
        return std::nullopt;
    return toDateTimeValue(d);
}

// The fields of one line, each read as its column needs; a field that does not fit raises the
// line's error.
class Line {
public:
    explicit Line(const csv::Record& record) : record_(record) { }

    int number() const { return record_.line; }
    const QString& text(Column c) const { return record_.fields[c]; }
    bool isEmpty(Column c) const { return text(c).isEmpty(); }

    [[noreturn]] void fail(Column c, const QString& reason) const
    {
        throw CsvLineError{record_.line, csvColumns()[c], reason};
    }

    qint64 integer(Column c) const
    {
        qint64 v = 0;
        if (!parseInteger(text(c), &v))
            fail(c, QStringLiteral("不是整数：“%1”").arg(text(c)));
        return v;
    }
    std::optional<double> date(Column c) const
    {
        if (isEmpty(c))
            return std::nullopt;
        const std::optional<double> d = parseFileDate(text(c));
        if (!d)
            fail(c, QStringLiteral("不是日期（应如2024-01-05或2024年1月5日）：“%1”").arg(text(c)));
        return d;
    }
    // The records grid's rule: a plain decimal number within a body range, or 0 for no reading,
    // read as the grid reads what she types (full-width digits, "。", a comma where it makes a body
    // temperature). Whether it is in the unit of its cycle is for the whole cycle to say
    // (otherUnitReading).
    std::optional<double> temperature() const
    {
        if (isEmpty(Temperature))
            return std::nullopt;
        double v = 0;
        if (!parsePlainDecimal(decimalText(text(Temperature)), &v))
            fail(Temperature, QStringLiteral("不是数字：“%1”").arg(text(Temperature)));
        if (checkReading(v, {}) == ReadingCheck::OutOfRange) {
            QString why = outOfRangeMessage(text(Temperature));
            why.chop(why.endsWith(u'。') ? 1 : 0);
            fail(Temperature, why);
        }
        return v;
    }
    QString flag(Column c) const
    {
        if (!isEmpty(c) && text(c) != QStringLiteral("√") && text(c) != QStringLiteral("－"))
            fail(c, QStringLiteral("应为“√”或“－”：“%1”").arg(text(c)));
        return text(c);
    }

private:
    const csv::Record& record_;
};

// A reading with the line it stands on and its text as typed.
struct ReadingLine {
    int line = 0;
    double value = 0;
    QString text;
};

// A cycle as its lines come in.
struct Gathered {
    CycleRecord cycle;
    int firstLine = 0;
    int daylessLine = 0;               // the line of a cycle without day records, 0 for none
    std::map<int, int> dayLines;       // 序号 -> its line
    std::vector<ReadingLine> readings; // the days with a reading, in line order
};

CycleRecord cycleOf(const Line& line)
{
    CycleRecord c;
    c.id = line.integer(Id);
    c.startDate = line.date(Start);
    if (!c.startDate)
        line.fail(Start, QStringLiteral("不能为空"));
    const qint64 days = line.integer(Days);
    if (days < 1 || days > kMaximumDays)
        line.fail(Days, QStringLiteral("应在1到100之间：“%1”").arg(line.text(Days)));
    c.days = static_cast<int>(days);
    c.note = line.text(Note);
    return c;
}

void checkSameCycle(const Line& line, const CycleRecord& read, const Gathered& first)
{
    const QString reason = QStringLiteral("与第%1行同一编号的周期不一致").arg(first.firstLine);
    if (read.startDate != first.cycle.startDate)
        line.fail(Start, reason);
    if (read.days != first.cycle.days)
        line.fail(Days, reason);
    if (read.note != first.cycle.note)
        line.fail(Note, reason);
}

bool hasNoDay(const Line& line)
{
    for (int c = Day; c < ColumnCount; ++c)
        if (!line.isEmpty(static_cast<Column>(c)))
            return false;
    return true;
}

void addDay(const Line& line, Gathered& into)
{
    if (into.daylessLine != 0 || (hasNoDay(line) && !into.dayLines.empty()))
        line.fail(Day,
                  QStringLiteral("同一编号的周期不能既有不带序号的行又有其他行（第%1行）")
                      .arg(into.daylessLine != 0 ? into.daylessLine : into.dayLines.begin()->second));
    if (hasNoDay(line)) {
        into.daylessLine = line.number();
        return;
    }
    if (line.isEmpty(Day))
        line.fail(Day, QStringLiteral("不能为空"));
    const qint64 day = line.integer(Day);
    if (day < 1 || day > *into.cycle.days)
        line.fail(Day, QStringLiteral("应在1到天数（%1）之间：“%2”").arg(*into.cycle.days).arg(line.text(Day)));
    if (const auto seen = into.dayLines.find(static_cast<int>(day)); seen != into.dayLines.end())
        line.fail(Day, QStringLiteral("与第%1行重复").arg(seen->second));
    DayRecord d;
    d.day = static_cast<int>(day);
    // An empty 日期 gets the date "保存周期" would give the day; one that is there is kept as it
    // stands, even when it disagrees, because a stored file may hold such a date.
    d.date = line.date(Date).value_or(*into.cycle.startDate + static_cast<double>(day - 1));
    d.temperature = line.temperature();
    if (d.temperature && checkReading(*d.temperature, {}) == ReadingCheck::Accepted)
        into.readings.push_back({line.number(), *d.temperature, line.text(Temperature)});
    d.menstruation = line.flag(Menstruation);
    d.intercourse = line.flag(Intercourse);
    d.remark = line.text(Remark);
    into.dayLines.emplace(d.day, line.number());
    into.cycle.records.push_back(std::move(d));
}

// The first reading of a cycle in the other unit than the cycle's other readings, where the
// records grid would ask before storing it. An import has nobody to ask, so it refuses. Only
// readings in the other unit than the cycle as a whole are candidates: with few readings the
// others of a correct one can have a median in the wrong unit (36.5 among 97.7 and 36.6), and the
// slip is the one to name.
std::optional<CsvLineError> otherUnitReading(const Gathered& g)
{
    std::vector<double> all;
    all.reserve(g.readings.size());
    for (const ReadingLine& r : g.readings)
        all.push_back(r.value);
    const std::optional<TemperatureUnit> cycleUnit = unitOfReadings(all);
    std::vector<double> others;
    for (std::size_t i = 0; i < g.readings.size(); ++i) {
        if (bodyTemperatureUnit(g.readings[i].value) == cycleUnit)
            continue;
        others = all;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        if (checkReading(g.readings[i].value, others) != ReadingCheck::OtherUnit)
            continue;
        const QString& typed = g.readings[i].text;
        const QString why = cycleUnit == TemperatureUnit::Celsius
            ? QStringLiteral("“%1”是华氏体温，而同一周期的其它体温是摄氏体温").arg(typed)
            : QStringLiteral("“%1”是摄氏体温，而同一周期的其它体温是华氏体温").arg(typed);
        return CsvLineError{g.readings[i].line, csvColumns()[Temperature], why};
    }
    return std::nullopt;
}

// The number of columns of the file: its ten, or those followed by the findings an export adds.
qsizetype checkHeader(const std::vector<csv::Record>& records)
{
    const QString expected = csvColumns().join(u',');
    if (!records.empty()) {
        const QStringList& header = records.front().fields;
        if (header == csvColumns() || header == csvColumns() + findingsCsvColumns())
            return header.size();
    }
    throw CsvLineError{1, {}, QStringLiteral("应为表头“%1”").arg(expected)};
}

bool isEmptyLine(const csv::Record& record)
{
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const QString& field) { return field.trimmed().isEmpty(); });
}

// The cycles of the lines after the header.
std::vector<CycleRecord> readLines(const std::vector<csv::Record>& records, platform::WorkSteps* steps)
{
    // The findings of an export are worked out again from the data: their fields are passed over.
    const qsizetype columns = checkHeader(records);
    if (steps != nullptr)
        steps->stage(QStringLiteral("正在检查文件：已检查%1行，共%2行"), static_cast<int>(records.size()));
    std::vector<Gathered> gathered;
    std::unordered_map<std::int64_t, std::size_t> byId;
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (records[i].fields.size() != columns)
            throw CsvLineError{records[i].line,
                               {},
                               QStringLiteral("应有%1列，实有%2列").arg(columns).arg(records[i].fields.size())};
        const Line line(records[i]);
        CycleRecord read = cycleOf(line);
        const auto [at, added] = byId.emplace(read.id, gathered.size());
        if (added)
            gathered.push_back({std::move(read), line.number(), 0, {}, {}});
        else
            checkSameCycle(line, read, gathered[at->second]);
        addDay(line, gathered[at->second]);
        platform::stepOrStop(steps, static_cast<int>(i) + 1);
    }
    // Only the whole cycle tells a reading's unit: checked once every line is in, the first such
    // line in the file reported.
    std::optional<CsvLineError> wrongUnit;
    for (const Gathered& g : gathered)
        if (const std::optional<CsvLineError> e = otherUnitReading(g); e && (!wrongUnit || e->line < wrongUnit->line))
            wrongUnit = e;
    if (wrongUnit)
        throw *wrongUnit;
    std::vector<CycleRecord> cycles;
    cycles.reserve(gathered.size());
    for (Gathered& g : gathered) {
        std::sort(g.cycle.records.begin(), g.cycle.records.end(),
                  [](const DayRecord& a, const DayRecord& b) { return a.day < b.day; });
        cycles.push_back(std::move(g.cycle));
    }
    return cycles;
}

} // namespace

QString CsvLineError::message() const
{
    const QString where = column.isEmpty() ? QStringLiteral("第%1行").arg(line)
                                           : QStringLiteral("第%1行“%2”列").arg(line).arg(column);
    return QStringLiteral("导入失败，未保存任何数据：") + where + reason + encodingNote(encoding)
        + QStringLiteral("。");
}

QString encodingNote(csv::Encoding encoding)
{
    return encoding == csv::Encoding::Gb18030 ? QStringLiteral("（文件按GB18030编码读取）") : QString();
}

CsvContents readCsvContents(const QByteArray& bytes, platform::WorkSteps* steps)
{
    CsvContents contents;
    std::vector<csv::Record> records;
    try {
        records = csv::parse(bytes, &contents.encoding);
    } catch (const csv::SyntaxError& e) {
        throw CsvLineError{e.line, {}, e.reason};
    }
    // A spreadsheet leaves empty lines after the last row (lines of bare commas, too, where a row
    // was touched); they end the file. Only there: an empty line among the rows is a fault.
    while (records.size() > 1 && isEmptyLine(records.back()))
        records.pop_back();
    contents.lines = std::max(static_cast<int>(records.size()) - 1, 0);
    try {
        contents.cycles = readLines(records, steps);
    } catch (CsvLineError& e) {
        e.encoding = contents.encoding;
        throw;
    }
    return contents;
}

std::vector<CycleRecord> readCyclesCsv(const QByteArray& bytes, platform::WorkSteps* steps)
{
    return readCsvContents(bytes, steps).cycles;
}

namespace {

// Whole days: a start date typed with a time of day is still that day.
std::int64_t dayOf(double dateTime)
{
    return static_cast<std::int64_t>(std::floor(dateTime));
}

std::set<std::int64_t> storedStartDays(CycleStore& store)
{
    std::set<std::int64_t> days;
    for (const double start : store.startDates())
        days.insert(dayOf(start));
    return days;
}

} // namespace

ImportCount storeCycles(Connection& connection, std::span<const CycleRecord> cycles, platform::WorkSteps* steps)
{
    ImportCount count;
    if (steps != nullptr)
        steps->stage(QStringLiteral("正在导入：已完成%1个周期，共%2个"), static_cast<int>(cycles.size()));
    Transaction transaction(connection);
    CycleStore store(connection);
    std::set<std::int64_t> taken = storedStartDays(store);
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const CycleRecord& c = cycles[i];
        if (c.startDate && !taken.insert(dayOf(*c.startDate)).second) {
            ++count.cyclesSkipped;
        } else {
            store.addCycle(c);
            ++count.cyclesAdded;
            count.daysAdded += static_cast<int>(c.records.size());
        }
        platform::stepOrStop(steps, static_cast<int>(i) + 1);
    }
    transaction.commit();
    return count;
}

QString importSummary(const ImportCount& count)
{
    return QStringLiteral("导入完成：新增%1个周期，%2条体温记录；%3个周期的起始日期已存在，未导入。")
        .arg(count.cyclesAdded)
        .arg(count.daysAdded)
        .arg(count.cyclesSkipped);
}

QString importResult(const ImportCount& count, const CsvContents& file)
{
    return importSummary(count) + QStringLiteral("共读取%1行数据").arg(file.lines) + encodingNote(file.encoding)
        + QStringLiteral("。");
}

void importCsvCommand(QWidget* parent, Connection& connection, bool demonstration,
                      const std::function<void()>& imported)
{
    const platform::FreeMemoryWhenDone freeWhenDone;
    platform::Dialogs& dialogs = platform::dialogs();
    if (demonstration) {
        dialogs.message(parent, QStringLiteral("演示数据中不允许此操作！"));
        return;
    }
    const std::optional<QString> chosen = dialogs.openFile(parent, QStringLiteral("CSV文件(*.csv)|*.csv"), QString());
    if (!chosen || chosen->isEmpty())
        return;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开文件“%1”。\n原因：%2").arg(*chosen, file.errorString()));
    ImportCount count;
    CsvContents contents;
    std::optional<CsvLineError> wrong;
    try {
        platform::ProgressWindow progress(parent, QStringLiteral("导入CSV"));
        try {
            contents = readCsvContents(file.readAll(), &progress);
            count = storeCycles(connection, contents.cycles, &progress);
        } catch (const CsvLineError& e) {
            wrong = e;
        }
    } catch (const platform::WorkCancelled&) {
        return; // the transaction was rolled back: nothing is stored
    }
    if (wrong) {
        dialogs.message(parent, wrong->message());
        return;
    }
    if (imported)
        imported();
    dialogs.message(parent, importResult(count, contents));
}

} // namespace korimo::analysis
