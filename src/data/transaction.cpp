#include "data/transaction.h"

#include "data/connection.h"

namespace korimo {

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    connection_.beginTrans();
}

Transaction::~Transaction()
{
    if (committed_ || !connection_.inTransaction())
        return;
    try {
        connection_.rollbackTrans();
    } catch (...) {
        // The error that brought us here is on its way to the user; this one would hide it.
    }
}

void Transaction::commit()
{
    connection_.commitTrans();
    committed_ = true;
}

} // namespace korimo
