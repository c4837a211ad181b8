// The child process of the kill test of the working file's swap: holds DATAFILE through its
// connection as the program does, swaps in a copy of SOURCE keeping the old file, and at the step
// it is given says "at <step>" on its standard output and waits to be killed. Step 0 is the hold.
//
//   swap_child DATAFILE SOURCE STEP
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/working_file.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

class Working final : public korimo::WorkingDatabase {
public:
    explicit Working(QString path) : path_(std::move(path))
    {
        conn.setConnectionString(korimo::BuildConnectionString(path_));
    }
    QString dataFile() const override { return path_; }
    korimo::Connection* connection() override { return &conn; }
    void close() override { conn.disconnect(); }
    korimo::Connection conn;

private:
    QString path_;
};

void stopAt(int step, int at)
{
    if (step != at)
        return;
    std::printf("at %d\n", at);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    Working working(QString::fromUtf8(argv[1]));
    working.conn.connect();
    const int at = std::atoi(argv[3]);
    const QString fresh = korimo::newFileBeside(working.dataFile());
    korimo::Connection source;
    source.setConnectionString(korimo::BuildConnectionString(QString::fromUtf8(argv[2])));
    source.backupTo(fresh);
    source.disconnect();
    korimo::WorkingFileSwap swap(working);
    stopAt(0, at);
    swap.swapIn(fresh, korimo::WorkingFileSwap::Replaced::Kept,
                [at](korimo::WorkingFileSwap::Step step) { stopAt(static_cast<int>(step) + 1, at); });
    std::fprintf(stderr, "the swap ended before the step\n");
    return 1;
}
