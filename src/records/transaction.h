#pragma once

// Shared by the cycle commands' files; nothing outside records/ includes it.

#include "data/connection.h"

namespace korimo::records {

// Runs `work` inside a transaction: committed when it returns, rolled back when it throws. A
// rollback that fails as well never replaces the first error.
template <class F>
void inTransaction(Connection& connection, F&& work)
{
    connection.beginTrans();
    try {
        work();
        connection.commitTrans();
    } catch (...) {
        try {
            if (connection.inTransaction())
                connection.rollbackTrans();
        } catch (...) {
            // The first error is the one the user sees.
        }
        throw;
    }
}

} // namespace korimo::records
