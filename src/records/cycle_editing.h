#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace korimo {

class Connection;
class Query;

namespace records {

// Messages of the cycle commands.
inline const QString kEnterStartDate = QStringLiteral("请输入起始日期！");
inline const QString kEnterDays = QStringLiteral("请输入天数！");
inline const QString kTooManyDays = QStringLiteral("超过100天请拆分为多个周期，否则曲线不直观！");
inline const QString kDaysOutOfRange = QStringLiteral("天数必须在1到100之间！");
inline const QString kNothingToDelete = QStringLiteral("没有数据，无需删除！");
inline const QString kConfirmDelete = QStringLiteral("确定要删除吗，删除后数据无法恢复！");
inline const QString kDeleteFailed = QStringLiteral("删除失败！");

// What the cycle commands work on: the main window's connection and its two grids' queries
// (records/grid_statements.h), the cycle selection (which draws the current cycle and loads its
// days), and what is to happen once a cycle is gone with its days (the window lets go of them if it
// shows them). Their own reading and writing goes through the CycleStore on the connection.
struct CycleContext {
    Connection& connection;
    Query& cycles;  // every cycle, the cycles grid's
    Query& records; // the drawn cycle's days, the records grid's
    std::function<void()> selectCurrentCycle;
    std::function<void(qint64 id)> cycleDeleted;
};

// The current cycle's id, 0 for a new row, an empty list or a list that is not open.
qint64 currentCycleId(Query& cycles);

// "新增周期": a new empty row at the end of the list, unless one is already pending. Typed
// changes of the current row are stored first, as typed.
void addCycle(Query& cycles);

// "保存周期": checks the current row, stores it, then gives the cycle exactly one day record for
// each of its days, dated from the start date, and draws it. False when a check refused it (the
// message was shown and nothing was stored). The row and its day records are stored in one
// transaction: an engine error passes on with nothing stored, and the row as it was typed back in
// the list.
bool saveCycle(QWidget* parent, const CycleContext& context);

// What every store of a cycle row checks: a 天数 that is there must be one a cycle can have, 1 to
// 100. The grid stores a row by itself (moving to another row, before "新增周期" appends, and what
// is still typed before the window closes or leaves the file), and a length outside these bounds
// would be kept in the file that "保存周期" refuses, the analysis counts and a restore refuses.
// Throws a Refusal with the message the user reads; an empty 天数 passes (a new cycle typed with its
// start alone may be stored, "保存周期" asks for its length). "保存周期" checks first, with its own
// messages, so this check never speaks for it. Installed as the cycles query's post check.
void checkCycleRow(Query& cycles);

// "删除周期": after the question, deletes the current cycle with its day records in one
// transaction, then shows the first cycle. A failure rolls everything back and says so.
void deleteCycle(QWidget* parent, const CycleContext& context);

// The cycles grid's own Ctrl+Delete, once the grid has asked: the current cycle and its day
// records in one transaction, so no day record is ever left belonging to no cycle, whatever the
// row's state (typed changes are dropped). Nothing is redrawn. A new row not stored yet is simply
// dropped. An error is passed on, with everything rolled back.
void deleteCycleFromGrid(const CycleContext& context);

} // namespace records
} // namespace korimo
