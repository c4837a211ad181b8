// restore_parent DATA SOURCE HELPER: stands in for Korimo during a restore, so that a test can kill
// it while its restore helper runs. It opens DATA as the program's working file, as the main
// window does, and restores SOURCE through HELPER; the pending-deletions list is the one of its
// XDG_DATA_HOME. Exit code 0 when the restore succeeded.
#include "backup/backup_restore.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/working_file.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

class WorkingFile final : public korimo::WorkingDatabase {
public:
    explicit WorkingFile(const QString& file) : file_(file)
    {
        conn_.setConnectionString(korimo::BuildConnectionString(file));
        conn_.connect();
    }
    QString dataFile() const override { return file_; }
    korimo::Connection* connection() override { return conn_.isConnected() ? &conn_ : nullptr; }
    void close() override { conn_.disconnect(); }

private:
    QString file_;
    korimo::Connection conn_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    korimo::backup::setRestoreHelper(QFile::decodeName(argv[3]), korimo::backup::kRestoreHelperTimeLimitMs);
    WorkingFile working(QFile::decodeName(argv[1]));
    QString why;
    const bool restored = korimo::backup::restoreDatabase(working, QFile::decodeName(argv[2]), &why);
    std::fprintf(stderr, "%s\n", why.toUtf8().constData());
    return restored ? 0 : 1;
}
