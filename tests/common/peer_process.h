#pragma once

#include <QProcess>
#include <QString>

namespace korimo::testing {

// Another running copy of the program on a database file: a child process with a connection of
// its own (see db_peer.cpp). Each call waits for the child's answer.
class PeerProcess {
public:
    PeerProcess();
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // "ok", a number, or "error <message>".
    QString open(const QString& path) { return ask(QStringLiteral("open ") + path); }
    // The passphrase of the files it opens from here on.
    QString usePassphrase(const QString& passphrase) { return ask(QStringLiteral("passphrase ") + passphrase); }
    // The same for files keyed the old way, with the engine's own derivation.
    QString useOldPassphrase(const QString& passphrase) { return ask(QStringLiteral("old-passphrase ") + passphrase); }
    QString exec(const QString& sql) { return ask(QStringLiteral("exec ") + sql); }
    // The number of rows, or -1 when the select failed.
    int count(const QString& sql);
    QString close() { return ask(QStringLiteral("close")); }
    // How long the child's statements wait for a file that another connection holds (2 s unless
    // changed), from its next open on: a test that expects the wait to fail need not wait it out.
    QString setBusyWait(int ms) { return ask(QStringLiteral("wait ") + QString::number(ms)); }
    // Ends the child as the program ends: it disconnects and exits.
    void finish();
    // Ends the child as a crash or a kill ends it: at once, with its file left as it stands.
    void kill();

private:
    QString ask(const QString& command);

    QProcess process_;
};

} // namespace korimo::testing
