// One real print: the chart through the system printer implementation onto a CUPS queue whose
// backend writes PDF files, so the whole way from QPrinter to the spooler is exercised.

#include "chart/chart.h"
#include "curve/chart_output.h"
#include "platform/printer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>

namespace {

const QString kQueue = QStringLiteral("KorimoPDF");
constexpr int kWaitMs = 30000;

struct ToolRun {
    bool ok = false;
    QString output;
};

ToolRun run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted() || !p.waitForFinished(kWaitMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, QString::fromLocal8Bit(p.readAll())};
}

bool schedulerRunning()
{
    return run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
        .output.contains(QStringLiteral("scheduler is running"));
}

// Where the cups-pdf backend puts its files: the job owner's home, or the folder for anonymous jobs.
QStringList outputFolders()
{
    return {QDir::home().filePath(QStringLiteral("PDF")), QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
}

QSet<QString> pdfFiles()
{
    QSet<QString> files;
    for (const QString& folder : outputFolders())
        for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            files.insert(f.absoluteFilePath());
    return files;
}

// A complete PDF file: the header at the start and the end-of-file marker at the end.
bool completePdf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    return bytes.startsWith("%PDF") && bytes.trimmed().endsWith("%%EOF");
}

// The machine's default destination; empty when there is none. The variables that name a
// destination for one user's session are left out.
QString defaultDestination()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LPDEST"));
    environment.remove(QStringLiteral("PRINTER"));
    const QString line = run(QStringLiteral("lpstat"), {QStringLiteral("-d")}, environment).output.trimmed();
    const QString prefix = QStringLiteral("system default destination: ");
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

// The print scheduler for one test: started when none runs, and then stopped again afterwards.
class CupsScheduler {
public:
    CupsScheduler() = default;
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // An empty text once the scheduler runs, else what went wrong.
    QString start()
    {
        if (schedulerRunning())
            return {};
        scheduler_.start(QStringLiteral("/usr/sbin/cupsd"), {QStringLiteral("-f")});
        if (!scheduler_.waitForStarted())
            return QStringLiteral("cupsd did not start: ") + scheduler_.errorString();
        started_ = true;
        QElapsedTimer timer;
        timer.start();
        while (!schedulerRunning()) {
            if (timer.elapsed() > kWaitMs || scheduler_.state() == QProcess::NotRunning)
                return QStringLiteral("the scheduler did not come up: ")
                    + QString::fromLocal8Bit(scheduler_.readAllStandardError());
            QThread::msleep(100);
        }
        return {};
    }

    ~CupsScheduler()
    {
        if (!started_)
            return;
        scheduler_.terminate();
        if (!scheduler_.waitForFinished(10000)) {
            scheduler_.kill();
            scheduler_.waitForFinished();
        }
    }

private:
    QProcess scheduler_;
    bool started_ = false;
};

// A queue whose backend writes PDF files, added for one test and removed again afterwards.
class CupsPdfQueue {
public:
    explicit CupsPdfQueue(QString name) : name_(std::move(name)) { }
    CupsPdfQueue(const CupsPdfQueue&) = delete;
    CupsPdfQueue& operator=(const CupsPdfQueue&) = delete;

    // An empty text once the queue is there and is the default, else what went wrong.
    QString addAsDefault()
    {
        const ToolRun add = run(QStringLiteral("lpadmin"),
                                {QStringLiteral("-p"), name_, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                                 QStringLiteral("-m"), QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"),
                                 QStringLiteral("-E")});
        if (!add.ok)
            return QStringLiteral("lpadmin could not add the queue %1: ").arg(name_) + add.output;
        added_ = true;
        const ToolRun makeDefault = run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name_});
        if (!makeDefault.ok)
            return QStringLiteral("lpadmin could not make %1 the default: ").arg(name_) + makeDefault.output;
        return {};
    }

    ~CupsPdfQueue()
    {
        if (added_)
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_});
    }

private:
    QString name_;
    bool added_ = false;
};

// Stands in for the machine's default printer on a machine that has none, so that the test sees
// a default put back on every machine.
const QString kStandIn = QStringLiteral("KorimoStandIn");

void setDefault(const QString& destination)
{
    if (!destination.isEmpty())
        run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), destination});
}

// The machine's default destination, noted in a file while the test has changed it. A run killed
// before it could put the default back leaves the note, and the next run puts the default back
// from it before it starts.
class DefaultNote {
public:
    explicit DefaultNote(const QString& destination)
    {
        QFile note(path());
        if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
            note.write(destination.toUtf8());
    }
    DefaultNote(const DefaultNote&) = delete;
    DefaultNote& operator=(const DefaultNote&) = delete;
    ~DefaultNote() { QFile::remove(path()); }

    // What a killed run left: its queues, the default it noted and the note.
    static void putBackAfterAKilledRun()
    {
        QFile note(path());
        if (!note.open(QIODevice::ReadOnly))
            return;
        const QString noted = QString::fromUtf8(note.readAll()).trimmed();
        note.close();
        for (const QString& queue : {kQueue, kStandIn})
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
        setDefault(noted);
        note.remove();
    }

private:
    // Beside the printer settings, the note outlives a restart of the machine.
    static QString path() { return QStringLiteral("/var/tmp/korimo-print-test-default"); }
};

// The default destination when the guard is made, made the default again when it goes, however
// the test ends: removing the default queue leaves the machine without a default.
class DefaultPutBack {
public:
    DefaultPutBack() : destination_(defaultDestination()) { }
    DefaultPutBack(const DefaultPutBack&) = delete;
    DefaultPutBack& operator=(const DefaultPutBack&) = delete;
    ~DefaultPutBack() { setDefault(destination_); }

    const QString& destination() const { return destination_; }

private:
    QString destination_;
};

// The chart printed through the system printer implementation onto the default queue, kQueue.
void printOntoTheDefaultQueue()
{
    korimo::platform::Printer& printer = korimo::platform::printer();
    ASSERT_TRUE(printer.hasDefaultPrinter());
    EXPECT_GT(printer.pageWidth(), 0);
    EXPECT_GT(printer.dpiX(), 0);

    const QSet<QString> before = pdfFiles();
    // A job dropped half way must not reach the queue at all.
    printer.beginJob(QStringLiteral("Dropped"));
    printer.painter().fillRect(QRect(0, 0, 100, 100), Qt::black);
    printer.abortJob();

    korimo::Chart chart;
    chart.lineSeries().add(5, 36.5);
    chart.lineSeries().add(15, 36.9);
    korimo::printChartCommand(chart);

    QString printed;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        for (const QString& file : pdfFiles() - before)
            if (completePdf(file))
                printed = file;
        if (!printed.isEmpty())
            break;
        QThread::msleep(200);
    }
    ASSERT_FALSE(printed.isEmpty()) << "no PDF appeared in " << outputFolders().join(QStringLiteral(", ")).toStdString()
                                    << " within " << kWaitMs / 1000 << " s";
    // cups-pdf names its files after the job's title.
    EXPECT_TRUE(QFileInfo(printed).fileName().contains(QStringLiteral("DBChart1"))) << printed.toStdString();
    // The queue prints in order, so a dropped job that had gone through would be here by now.
    EXPECT_EQ(pdfFiles() - before, QSet<QString>{printed});
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        const ToolRun info = run(QStringLiteral("pdfinfo"), {printed});
        EXPECT_TRUE(info.output.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
            << info.output.toStdString();
        EXPECT_TRUE(info.output.contains(QRegularExpression(QStringLiteral("Title:\\s+\\(?DBChart1"))))
            << info.output.toStdString();
    }
    QFile::remove(printed);
}

TEST(SystemPrinter, PrintsTheChartOnACupsPdfQueue)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start the print scheduler and add a queue";
    const QStringList needed{QStringLiteral("/usr/sbin/cupsd"), QStringLiteral("/usr/lib/cups/backend/cups-pdf"),
                             QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")};
    for (const QString& path : needed)
        if (!QFileInfo::exists(path))
            GTEST_SKIP() << path.toStdString() << " is missing: install cups and printer-driver-cups-pdf";
    for (const QString& tool : {QStringLiteral("lpstat"), QStringLiteral("lpadmin"), QStringLiteral("lp")})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is missing: install cups-client";

    CupsScheduler scheduler;
    const QString problem = scheduler.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    DefaultNote::putBackAfterAKilledRun();
    const QString machineDefault = defaultDestination();
    const DefaultNote note(machineDefault);
    CupsPdfQueue standIn(kStandIn);
    if (machineDefault.isEmpty()) {
        const QString standInProblem = standIn.addAsDefault();
        ASSERT_TRUE(standInProblem.isEmpty()) << standInProblem.toStdString();
    }
    QString defaultBefore;
    {
        const DefaultPutBack putBack;
        defaultBefore = putBack.destination();
        CupsPdfQueue queue(kQueue);
        const QString queueProblem = queue.addAsDefault();
        if (queueProblem.isEmpty())
            printOntoTheDefaultQueue();
        else
            ADD_FAILURE() << queueProblem.toStdString();
    }
    ASSERT_FALSE(defaultBefore.isEmpty());
    EXPECT_EQ(defaultDestination(), defaultBefore) << "the default printer is put back";
}

} // namespace
