#pragma once

#include "analysis/temperature_shift.h"

#include <optional>
#include <vector>

namespace korimo {

class Connection;

namespace analysis {

// Every cycle of the file with its day records, cycles in 编号 order, days in 序号 order. Reads
// through queries of its own, so the window's queries and their cursors are left alone; what is
// still being typed into a grid is not seen. Day records of no cycle are left out.
std::vector<CycleDays> readCycles(Connection& connection);

// The cycle with 编号 id and its day records; empty when no cycle has that id.
std::optional<CycleDays> readCycle(Connection& connection, std::int64_t id);

} // namespace analysis
} // namespace korimo
