#pragma once

#include "data/connection.h"
#include "data/query.h"
#include "records/cycle_editing.h"
#include "temp_database.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace korimo::testing {

// One stored day of a cycle, as the commands leave it.
struct StoredDay {
    int number;
    QDate date;
    std::optional<double> temperature;
    QString menstruation;
    QString intercourse;
    QString remark;
};

// The cycle commands' world without a window: a fresh database and the two grids' queries the main
// window would hold. The selection the window would make (drawing the current cycle) is counted,
// and the records query follows the current cycle as the window's does.
class CycleDatabase {
public:
    CycleDatabase();

    // Stores a cycle with its day records, as an earlier session would have, and reopens the
    // cycles list on the first row.
    qint64 addCycle(const QDate& start, int days, const QString& note = {}, const std::vector<TestDay>& values = {});
    // Opens the cycles list on its first row and the records of that cycle.
    void reopen();

    records::CycleContext context();
    // The day records of a cycle as they are stored, read through a connection of their own.
    std::vector<StoredDay> storedDays(qint64 id) const;
    int storedRows(const QString& sql) const { return rowsIn(database.path(), sql); }

    TempDatabase database;
    Connection connection;
    Query cycles;
    Query records;
    int selections = 0;
    std::vector<qint64> deleted;
};

} // namespace korimo::testing
