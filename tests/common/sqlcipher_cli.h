#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace korimo::testing {

// What the engine's command-line tool answers to "PRAGMA key = <key>;" and a count of the day
// records: the count, or its error.
inline std::string sqlcipherCount(const QString& file, const QString& keyStatement)
{
    QProcess cli;
    cli.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), file});
    if (!cli.waitForStarted())
        return "not started";
    cli.write((keyStatement + QStringLiteral("\nselect count(*) from Heat;\n")).toUtf8());
    cli.closeWriteChannel();
    cli.waitForFinished();
    return (QString::fromUtf8(cli.readAllStandardOutput()) + QString::fromUtf8(cli.readAllStandardError()))
        .trimmed()
        .toStdString();
}

} // namespace korimo::testing
