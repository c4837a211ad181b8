#pragma once

#include <QString>

namespace korimo {

// The fixed password of both database files.
inline constexpr const char* kDatabasePassword = "tundrave";

// "Provider=...;Jet OLEDB:database password=...;Data Source=<path>;Persist Security Info=False"
QString BuildConnectionString(const QString& path);

struct ConnectionParameters {
    QString provider;
    QString password;
    QString dataSource;
};
// Splits a connection string into its parts (keys compared without regard to case). The data
// source is taken whole, up to the final ";Persist Security Info=False": every path comes back
// from BuildConnectionString as it went in, whatever it holds.
ConnectionParameters parseConnectionString(const QString& connectionString);

// The two database files under a folder that ends with a separator: the program folder, or for
// the working file of an installed Korimo the user's data folder.
QString dataFilePath(const QString& folder);     // folder + "Data/Data.mdb"
QString demoDataFilePath(const QString& folder); // folder + "Data/Data_Demo.mdb"

} // namespace korimo
