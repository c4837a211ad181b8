// Health data is private on disk: whatever the user's file creation mask, every file Korimo makes
// with the user's readings in it is readable and writable by its owner only.
#include "analysis/csv_export.h"
#include "analysis/cycle_report.h"
#include "app/program_paths.h"
#include "backup/backup_restore.h"
#include "curve/chart_output.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "platform/process.h"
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
class Working final : public WorkingDatabase {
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

// Another local user must not be able to replace the working file by renaming over it: every folder
// Korimo makes for the user's data is the owner's alone, also under a creation mask that opens
// everything (the desktop's rule for its data folders asks for the same). A folder that was there
// before keeps the mode its owner gave it.
TEST(FileModes, EveryFolderMadeForTheUsersDataIsTheOwnersAloneUnderAnOpenCreationMask)
{
    const CreationMask open(0);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto at = [&](const char* name) { return root.filePath(QLatin1String(name)); };
    ASSERT_TRUE(QDir().mkpath(at("existing")));
    ASSERT_EQ(::chmod(QFile::encodeName(at("existing")).constData(), 0755), 0);
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const auto withDataHome = [&](const char* name, const std::function<void()>& step) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(at(name)));
        step();
        qputenv("XDG_DATA_HOME", savedDataHome);
    };
    const struct {
        const char* what;
        std::function<void()> make;
        QStringList made; // each must be 0700
    } cases[] = {
        {"an installed Korimo's first start, with no data home yet",
         [&] {
             withDataHome("share", [&] {
                 ASSERT_TRUE(QDir().mkpath(at("program")));
                 QFile mark(at("program/") + QLatin1String(kInstalledMark));
                 ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
                 mark.close();
                 const ProgramPaths paths = prepareProgramPaths(at("program"));
                 EXPECT_TRUE(QFile::exists(dataFilePath(paths.dataFolder)));
             });
         },
         {at("share"), at("share/korimo"), at("share/korimo/Data")}},
        {"the list of files to delete, in a data home that exists",
         [&] {
             withDataHome("existing", [&] {
                 platform::PendingDeletions(platform::defaultPendingDeletionsFile()).add(at("leftover"));
             });
         },
         {at("existing/korimo")}},
        {"the build's program folder",
         [&] {
             ASSERT_TRUE(QDir().mkpath(at("build")));
             QProcess mkdb;
             mkdb.start(QStringLiteral(MKDB), {at("build")});
             ASSERT_TRUE(mkdb.waitForFinished());
             EXPECT_EQ(mkdb.exitCode(), 0);
         },
         {at("build/Data")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        for (const QString& folder : c.made) {
            ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
            EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString() << ": " << std::oct << modeOf(folder);
        }
    }
    EXPECT_EQ(modeOf(at("existing")), 0755u);
}

} // namespace
