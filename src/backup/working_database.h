#pragma once

#include <QString>

namespace korimo {
class Connection;
}

namespace korimo::backup {

// What backup and restore need of the main window's working database. The main window owns the
// connection; this window copies through it and asks it to let go of the file once a restore has
// replaced it.
class WorkingDatabase {
public:
    virtual ~WorkingDatabase() = default;

    // The working database file (DataFile), whichever file the connection has open.
    virtual QString dataFile() const = 0;
    // The program's open connection on dataFile(); nullptr while it holds another file (the
    // demonstration data) or none. Copies of the working file go through it: closing any
    // descriptor of a file drops every lock the process holds on it, so the program never opens
    // its working file a second time.
    virtual Connection* connection() = 0;
    // Closes the connection for good: the working file was replaced and the program ends.
    virtual void close() = 0;
};

} // namespace korimo::backup
