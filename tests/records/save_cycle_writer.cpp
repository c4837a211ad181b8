// Child process of the save-cycle kill test: runs "保存周期" on the first cycle of the file over and
// over, lengthening it to 100 days and shortening it to 1 in turns, with a new start date each
// time, so that every save generates, re-dates or trims day records. Writes a line to stdout as
// each statement of the connection starts (each day record written, the cycle row, the transaction's
// begin and commit), so that the test can kill it at any point inside a save.
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "records/cycle_editing.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    korimo::Connection connection;
    connection.setConnectionString(korimo::BuildConnectionString(QString::fromLocal8Bit(argv[1])));
    korimo::Query cycles(connection);
    korimo::Query records(connection);
    cycles.setSql(QStringLiteral("select * from Comment"));
    cycles.open();
    connection.hearStatements([] {
        std::puts("step");
        std::fflush(stdout);
    });
    const korimo::records::CycleContext context{connection, cycles, records, [] {}, {}};
    const double firstStart = cycles.fieldByName(QStringLiteral("起始日期")).asDateTime();
    for (int save = 1;; ++save) {
        cycles.fieldByName(QStringLiteral("天数")).setAsInteger(save % 2 == 1 ? 100 : 1);
        cycles.fieldByName(QStringLiteral("起始日期")).setAsDateTime(firstStart + save);
        if (!korimo::records::saveCycle(nullptr, context))
            return 1;
    }
}
