#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korimo::testing {

// The names a compiled HTML help (CHM) file lists in its directory: the ITSF header points to the
// ITSP directory header, whose PMGL chunks list every stored file by its path ("/index.html").
// Only as much of the format as a test needs to see what the help file holds.
struct ChmDirectory {
    QString error; // empty when the directory was read
    QStringList names;
};

ChmDirectory readChmDirectory(const QByteArray& file);

} // namespace korimo::testing
