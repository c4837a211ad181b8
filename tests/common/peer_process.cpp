/*
 * Runs the peer program as a child and talks to it one line at a time: ask writes a command, then
 * blocks until a whole answer line arrives or 30 s pass.
 */
#include "peer_process.h"

namespace korimo::testing {

PeerProcess::PeerProcess()
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(DB_PEER), {});
    process_.waitForStarted();
}

PeerProcess::~PeerProcess()
{
    finish();
}

void PeerProcess::finish()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // End of input ends the child's read loop, so it disconnects as the program does; one still
    // running after 10 s is killed.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000))
        process_.kill();
}

void PeerProcess::kill()
{
    process_.kill();
    process_.waitForFinished();
}

QString PeerProcess::ask(const QString& command)
{
    if (process_.state() != QProcess::Running)
        return QStringLiteral("error the peer is not running");
    process_.write(command.toUtf8() + '\n');
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(30000))
            return QStringLiteral("error no answer");
    return QString::fromUtf8(process_.readLine()).trimmed();
}

int PeerProcess::count(const QString& sql)
{
    bool ok = false;
    // An "error ..." answer does not parse as a number, so it gives -1.
    const int n = ask(QStringLiteral("count ") + sql).toInt(&ok);
    return ok ? n : -1;
}

} // namespace korimo::testing
