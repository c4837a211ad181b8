/*
 * Builds a throwaway program folder for tests. The constructor lays out a Data folder with the
 * working file and the demonstration file. The accessors derive every path from the folder with
 * its trailing separator. addCycle opens one of the files through its own connection.
 */
#include "program_folder.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/schema.h"
#include "data/values.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>

namespace korimo::testing {

ProgramFolder::ProgramFolder() : ProgramFolder(QString())
{
}

// dir_ is declared before path_, so the temporary folder exists when path_ is built from it. The
// trailing separator lets names be joined by plain concatenation.
ProgramFolder::ProgramFolder(const QString& inside)
    : path_(inside.isEmpty() ? dir_.path() + QLatin1Char('/') : dir_.filePath(inside) + QLatin1Char('/'))
{
    // mkpath also makes any folders named by inside, which do not exist yet in the fresh temporary
    // folder.
    QDir(path_).mkpath(QStringLiteral("Data"));
    makeDatabaseFile(dataFile());
    makeDatabaseFile(demoFile());
}

QString ProgramFolder::path() const
{
    return path_;
}

QString ProgramFolder::dataFile() const
{
    return dataFilePath(path());
}

QString ProgramFolder::demoFile() const
{
    return demoDataFilePath(path());
}

void ProgramFolder::writeVersionIni(const QByteArray& content)
{
    QFile f(path() + QStringLiteral("Version.ini"));
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

void ProgramFolder::removeDataFile()
{
    QFile::remove(dataFile());
}

qint64 ProgramFolder::addCycle(const QString& file, const QDate& start, int days, const QString& note,
                               const std::vector<TestDay>& values)
{
    Connection conn;
    conn.setConnectionString(BuildConnectionString(file));
    return storeCycle(conn, start, days, note, values);
}

} // namespace korimo::testing
