#include "data/connection_string.h"

#include <QStringList>

namespace korimo {

QString BuildConnectionString(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:database password=")
        + QLatin1String(kDatabasePassword) + QStringLiteral(";Data Source=") + path
        + QStringLiteral(";Persist Security Info=False");
}

namespace {

const QLatin1String kDataSourceKey("Data Source=");
const QLatin1String kLastPart(";Persist Security Info=False");

// Where the key "Data Source=" begins a part of the connection string: the first time it stands
// at the start or after a ";". Only the program's fixed texts come before it.
qsizetype dataSourceAt(const QString& connectionString)
{
    for (qsizetype at = connectionString.indexOf(kDataSourceKey, 0, Qt::CaseInsensitive); at >= 0;
         at = connectionString.indexOf(kDataSourceKey, at + 1, Qt::CaseInsensitive)) {
        if (at == 0 || connectionString[at - 1] == QLatin1Char(';'))
            return at;
    }
    return -1;
}

} // namespace

ConnectionParameters parseConnectionString(const QString& connectionString)
{
    // The path is put into the text as it stands, so it is everything between "Data Source=" and
    // the final ";Persist Security Info=False": a folder may be named "a;b", " a ", or even
    // "p;Data Source=/elsewhere", and still its own file is opened. Only what comes before it is
    // split at ";".
    ConnectionParameters p;
    const qsizetype dataSource = dataSourceAt(connectionString);
    const QString keys = dataSource < 0 ? connectionString : connectionString.left(dataSource);
    for (const QString& part : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1);
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            p.provider = value.trimmed();
        else if (key.compare(QLatin1String("Jet OLEDB:database password"), Qt::CaseInsensitive) == 0)
            p.password = value;
    }
    if (dataSource >= 0) {
        p.dataSource = connectionString.mid(dataSource + kDataSourceKey.size());
        if (p.dataSource.endsWith(kLastPart, Qt::CaseInsensitive))
            p.dataSource.chop(kLastPart.size());
    }
    return p;
}

QString dataFilePath(const QString& appPath)
{
    return appPath + QStringLiteral("Data/Data.mdb");
}

QString demoDataFilePath(const QString& appPath)
{
    return appPath + QStringLiteral("Data/Data_Demo.mdb");
}

} // namespace korimo
