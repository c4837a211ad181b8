// A second running copy of the program, as far as the database file can tell: a process of its
// own with its own connection through the data layer. Tests drive it line by line on stdin:
//   passphrase T   the passphrase of the files opened from here on (the key derived from it)
//   old-passphrase T  the same, its key derived the old way (the engine's own derivation)
//   open PATH      connect to the database file
//   exec SQL       run a statement that returns no rows
//   count SQL      the number of rows of a select
//   close          disconnect
//   wait MS        how long a statement waits for a file another connection holds
// and read one answer line per command: "ok", a number, or "error " followed by the message, its
// line breaks made spaces.
// It ends at the end of its input, disconnecting as the program does when it ends.
#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/query.h"
#include "test_passphrase_cost.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void answer(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Keys derived as in the test that drives it.
    korimo::setPassphraseCost(korimo::testing::kTestPassphraseCost);
    korimo::Connection conn;
    QString passphrase;
    korimo::KeyDerivation derivation = korimo::KeyDerivation::Argon2id;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromUtf8(line);
        const QString verb = command.section(QLatin1Char(' '), 0, 0);
        const QString rest = command.section(QLatin1Char(' '), 1);
        try {
            if (verb == QLatin1String("passphrase") || verb == QLatin1String("old-passphrase")) {
                passphrase = rest;
                derivation = verb == QLatin1String("passphrase") ? korimo::KeyDerivation::Argon2id
                                                                 : korimo::KeyDerivation::Engine;
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("open")) {
                conn.disconnect();
                if (!passphrase.isEmpty()) {
                    QString text = passphrase;
                    korimo::setFileKey(rest,
                                       korimo::DatabaseKey::forFile(rest, korimo::Secret::fromText(text), derivation));
                }
                conn.setConnectionString(korimo::BuildConnectionString(rest));
                conn.connect();
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("exec")) {
                conn.execute(rest);
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("count")) {
                korimo::Query q(conn);
                q.setSql(rest);
                q.open();
                answer(QString::number(q.recordCount()));
            } else if (verb == QLatin1String("wait")) {
                korimo::Connection::setBusyWait(rest.toInt());
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("close")) {
                conn.disconnect();
                answer(QStringLiteral("ok"));
            } else {
                answer(QStringLiteral("error unknown command"));
            }
        } catch (const korimo::Error& e) {
            answer(QStringLiteral("error ") + e.message());
        }
    }
    conn.disconnect();
    return 0;
}
