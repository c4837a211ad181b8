#pragma once

#include "data/connection.h"
#include "data/working_file.h"
#include "failing_writer.h"
#include "file_contents.h"
#include "file_size_limit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>

namespace korimo::testing {

// A program folder of its own: Data/Data.mdb with a few cycles, connected as the main window
// would be, and the WorkingDatabase the window works on.
class ProgramFolder final : public WorkingDatabase {
public:
    ProgramFolder();
    ~ProgramFolder() override;

    QString path(const QString& relative) const { return dir_.filePath(relative); }
    QString dataFolder() const { return path(QStringLiteral("Data")); }

    QString dataFile() const override { return data_file_; }
    // The program's connection while it holds the working file; none while it shows the
    // demonstration data.
    Connection* connection() override { return demonstration || !conn.isConnected() ? nullptr : &conn; }
    void close() override;

    Connection conn;
    bool demonstration = false;
    int closes = 0;

private:
    QTemporaryDir dir_;
    QString data_file_;
};

// Restores go through the restore helper that the build put beside the program.
void useTheRestoreHelper();

// A new Korimo database file with the given notes as its cycles, written through a connection
// of its own (so it is left in write-ahead-log mode, as every copy of the working file is).
void makeDatabase(const QString& path, const QStringList& notes);
// The notes of every cycle in the file, in id order; opens a fresh connection.
QStringList notesIn(const QString& path);

} // namespace korimo::testing
