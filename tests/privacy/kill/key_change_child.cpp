// The child process of the kill test of a key change: changes the key of the working file as the
// program does, and at the step it is given says "at <step>" on its standard output and waits to
// be killed.
//
//   key_change_child DATAFILE FROM TO STEP
//
// FROM and TO are the passphrases before and after; empty stands for the program's password.
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "privacy/working_key.h"
#include "test_passphrase_cost.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace {

class Working final : public korimo::WorkingDatabase {
public:
    explicit Working(QString path) : path_(std::move(path))
    {
        conn.setConnectionString(korimo::BuildConnectionString(path_));
    }
    QString dataFile() const override { return path_; }
    korimo::Connection* connection() override { return conn.isConnected() ? &conn : nullptr; }
    void close() override { conn.disconnect(); }
    korimo::Connection conn;

private:
    QString path_;
};

korimo::Secret secretOf(const char* text)
{
    QString t = QString::fromUtf8(text);
    return korimo::Secret::fromText(t);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Keys derived as in the test that starts it.
    korimo::setPassphraseCost(korimo::testing::kTestPassphraseCost);
    if (argc != 5)
        return 2;
    const QString dataFile = QString::fromUtf8(argv[1]);
    if (argv[2][0] != '\0')
        korimo::setFileKey(dataFile, korimo::DatabaseKey::forFile(dataFile, secretOf(argv[2])));
    std::optional<korimo::DatabaseKey> key;
    if (argv[3][0] != '\0')
        key = korimo::DatabaseKey::forNewFile(secretOf(argv[3]));
    const int stopAt = std::atoi(argv[4]);
    Working working(dataFile);
    working.conn.connect();
    QString why;
    const auto result = korimo::privacy::changeWorkingKey(working, key ? &*key : nullptr, &why,
                                                          [stopAt](korimo::privacy::KeyChangeStep step) {
                                                              if (static_cast<int>(step) != stopAt)
                                                                  return;
                                                              std::printf("at %d\n", stopAt);
                                                              std::fflush(stdout);
                                                              for (;;)
                                                                  ::pause();
                                                          });
    std::fprintf(stderr, "the change ended before the step: %d %s\n", static_cast<int>(result),
                 why.toUtf8().constData());
    return 1;
}
