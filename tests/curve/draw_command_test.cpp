/*
 * Stores one 28-day cycle per case in a temporary database and reads it back through a Comment
 * query. It then checks the left-axis range that drawCurve fits to that cycle's temperatures, and
 * that it draws one line point per reading.
 */
#include "chart/chart.h"
#include "curve/draw_command.h"
#include "data/connection.h"
#include "data/query.h"
#include "temp_database.h"

#include <QDate>

#include <gtest/gtest.h>

#include <vector>

using namespace korimo;
using korimo::testing::storeCycle;
using korimo::testing::TempDatabase;

TEST(DrawCurve, FitsTheLeftAxisToTheCyclesTemperatures)
{
    struct Case {
        std::vector<double> temperatures;
        double low;
        double high;
    };
    const Case cases[] = {
        {{}, 36.2, 37.5}, // no temperature recorded
        {{36.5, 36.9, 36.7}, 36.2, 37.2},
        {{36.55, 36.8}, 36.2, 37.1}, // 36.25 is a tie, rounded to even
        {{36.45}, 36.2, 36.8},
        {{36.35, 36.65}, 36.1, 36.9},
        {{36.05, 36.75}, 35.8, 37.0}, // 37.05 is held slightly below
        {{36.6, 37.25}, 36.3, 37.5},
        {{36.6}, 36.3, 36.9}, // a single reading
    };
    TempDatabase database;
    Connection connection;
    connection.setConnectionString(database.connectionString());
    Query cycles(connection), records(connection);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.temperatures));
        // Both tables are emptied so that the cycle stored for this case is the only one the query
        // can see.
        connection.execute(QStringLiteral("delete from Heat"));
        connection.execute(QStringLiteral("delete from Comment"));
        storeCycle(connection, QDate(2010, 1, 1), 28, QString(), {c.temperatures.begin(), c.temperatures.end()});
        // The query is closed and reopened so that it reads the rows just stored rather than those
        // of the previous case.
        cycles.close();
        cycles.setSql(QStringLiteral("select * from Comment"));
        cycles.open();
        // A fresh chart each time: a range wholly above or below the previous one is kept apart.
        Chart chart;
        drawCurve(cycles, records, chart);
        EXPECT_DOUBLE_EQ(chart.leftAxis().minimum(), c.low);
        EXPECT_DOUBLE_EQ(chart.leftAxis().maximum(), c.high);
        // An empty reading list must draw no line point, even though the axis still gets its 36.2
        // to 37.5 range.
        EXPECT_EQ(chart.lineSeries().count(), static_cast<int>(c.temperatures.size()));
    }
}
