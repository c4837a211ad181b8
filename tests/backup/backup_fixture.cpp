/*
 * Builds the program folders and database files that the backup tests work on. ProgramFolder makes
 * Data/Data.mdb with two cycles and connects to it as the main window would; close counts each
 * call and drops the connection, so a test can tell whether a restore closed it. makeDatabase and
 * notesIn each open and close a connection of their own within the call.
 */
#include "backup_fixture.h"

#include "backup/backup_restore.h"
#include "core/error.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/schema.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace korimo::testing {

void useTheRestoreHelper()
{
    backup::setRestoreHelper(QStringLiteral(KORIMO_RESTORE_HELPER), backup::kRestoreHelperTimeLimitMs);
}

ProgramFolder::ProgramFolder()
{
    // Every folder starts with the built restore helper, whatever helper an earlier test set.
    useTheRestoreHelper();
    QDir(dir_.path()).mkdir(QStringLiteral("Data"));
    data_file_ = path(QStringLiteral("Data/Data.mdb"));
    makeDatabase(data_file_, {QStringLiteral("old 1"), QStringLiteral("old 2")});
    conn.setConnectionString(BuildConnectionString(data_file_));
    conn.connect();
}

ProgramFolder::~ProgramFolder()
{
    conn.disconnect();
}

void ProgramFolder::close()
{
    ++closes;
    conn.disconnect();
}

void makeDatabase(const QString& path, const QStringList& notes)
{
    makeDatabaseFile(path);
    Connection c;
    c.setConnectionString(BuildConnectionString(path));
    c.connect();
    for (const QString& note : notes)
        c.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (45000, 28, '%1')").arg(note));
    c.disconnect();
}

QStringList notesIn(const QString& path)
{
    Connection c;
    c.setConnectionString(BuildConnectionString(path));
    c.connect();
    Query q(c);
    q.setSql(QStringLiteral("select * from Comment order by 编号"));
    q.open();
    QStringList notes;
    for (q.first(); !q.eof(); q.next())
        notes << q.fieldByName(QStringLiteral("说明")).asText();
    q.close();
    c.disconnect();
    return notes;
}

} // namespace korimo::testing
