// Health data is private on disk: whatever the user's file creation mask, every file Korimo makes
// with the user's readings in it is readable and writable by its owner only.
#include "analysis/csv_export.h"
#include "analysis/cycle_report.h"
#include "backup/backup_restore.h"
#include "curve/chart_output.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "program_folder.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace korimo;
using korimo::testing::ProgramFolder;
using korimo::testing::ScriptedDialogs;

namespace {

// The file creation mask of the process while it lives; children inherit it.
class CreationMask {
public:
    explicit CreationMask(mode_t mask) : previous_(::umask(mask)) { }
    ~CreationMask() { ::umask(previous_); }
    CreationMask(const CreationMask&) = delete;
    CreationMask& operator=(const CreationMask&) = delete;

private:
    mode_t previous_;
};

mode_t modeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// The program's connection on its working file, as the backup window sees it.
class Working final : public backup::WorkingDatabase {
public:
    explicit Working(const QString& file) : file_(file) { conn_.setConnectionString(BuildConnectionString(file)); }
    QString dataFile() const override { return file_; }
    Connection* connection() override { return &conn_; }
    void close() override { conn_.disconnect(); }

private:
    QString file_;
    Connection conn_;
};

TEST(FileModes, EveryFileWithTheUsersDataIsTheOwnersAloneUnderAnOpenCreationMask)
{
    const CreationMask open(022);
    QTemporaryDir out;
    ScriptedDialogs dialogs;
    std::unique_ptr<ProgramFolder> program; // made under the mask, as a build or a first start would
    const auto at = [&](const char* name) { return out.filePath(QLatin1String(name)); };
    const struct {
        const char* what;
        std::function<QString()> make; // makes the file, returns its path
    } cases[] = {
        {"a new database file",
         [&] {
             createDatabaseFile(at("new.mdb"), QLatin1String(kDatabasePassword));
             return at("new.mdb");
         }},
        {"the working file the build makes",
         [&] {
             QProcess mkdb;
             mkdb.start(QStringLiteral(MKDB), {out.path()});
             mkdb.waitForFinished();
             return dataFilePath(out.path() + QLatin1Char('/'));
         }},
        {"a program folder's working file",
         [&] {
             program = std::make_unique<ProgramFolder>();
             program->addCycle(QDate(2024, 3, 1), 28, QStringLiteral("三月"));
             return program->dataFile();
         }},
        {"the chart picture",
         [&] {
             QImage image(16, 16, QImage::Format_RGB32);
             image.fill(Qt::white);
             curve::writePictureFile(image, at("chart.jpg"));
             return at("chart.jpg");
         }},
        {"the CSV export",
         [&] {
             Working working(program->dataFile());
             dialogs.choose(at("export.csv"));
             analysis::exportCsvCommand(nullptr, *working.connection());
             return at("export.csv");
         }},
        {"the PDF report",
         [&] {
             Working working(program->dataFile());
             dialogs.choose(at("report.pdf"));
             analysis::exportPdfCommand(nullptr, *working.connection());
             return at("report.pdf");
         }},
        {"a backup",
         [&] {
             Working working(program->dataFile());
             QString why;
             EXPECT_TRUE(backup::backupDatabase(working, at("Data.mdb"), &why)) << why.toStdString();
             return at("Data.mdb");
         }},
    };
    for (const auto& c : cases) {
        const QString path = c.make();
        ASSERT_TRUE(QFile::exists(path)) << c.what;
        EXPECT_EQ(modeOf(path), 0600u) << c.what << ": " << std::oct << modeOf(path);
    }
}

} // namespace
