#include "temp_database.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/schema.h"

namespace korimo::testing {

TempDatabase::TempDatabase(const QString& name) : path_(dir_.filePath(name))
{
    createDatabaseFile(path_, QLatin1String(kDatabasePassword));
}

QString TempDatabase::connectionString() const
{
    return BuildConnectionString(path_);
}

int rowsIn(const QString& path, const QString& sql)
{
    Connection conn;
    conn.setConnectionString(BuildConnectionString(path));
    Query q(conn);
    q.setSql(sql);
    q.open();
    return q.recordCount();
}

} // namespace korimo::testing
