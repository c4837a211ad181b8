/*
 * Opens database files read-only with a given key and checks a newly encrypted copy. opensWith
 * reports a failed connect as false, contentsOf counts cycles and days, and checkCopy throws Error
 * unless the copy passes the table check and the engine's quick_check and matches the source's
 * counts.
 */
#include "privacy/key_copy.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/cycle_store.h"
#include "data/database_key.h"
#include "data/schema.h"
#include "platform/file_copy.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace korimo::privacy {

void openOwn(Connection& c, const QString& path, const DatabaseKey* key)
{
    c.setConnectionString(BuildConnectionString(path));
    c.setReadOnly(true);
    c.useKey(key);
}

bool opensWith(const QString& path, const DatabaseKey* key)
{
    Connection c;
    openOwn(c, path, key);
    try {
        c.connect();
    } catch (const Error&) {
        // Another key, or a file the engine cannot read at all: either way not this key's.
        return false;
    }
    return true;
}

Contents contentsOf(Connection& c)
{
    CycleStore store(c);
    return {store.cycleCount(), store.dayCount()};
}

void checkCopy(const QString& path, const DatabaseKey* key, const Contents& expected)
{
    Connection copy;
    openOwn(copy, path, key);
    checkKorimoTables(copy);
    if (copy.valueText(QStringLiteral("PRAGMA quick_check")) != QLatin1String("ok"))
        throw Error(QStringLiteral("新文件已损坏"));
    if (contentsOf(copy) != expected)
        throw Error(QStringLiteral("新文件缺少数据"));
}

bool isPlainFile(const QString& path)
{
    struct stat st { };
    // lstat rather than stat, so a symbolic link is seen as itself and fails S_ISREG instead of
    // being followed.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace korimo::privacy
