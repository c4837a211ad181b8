#pragma once

namespace korimo {

class Connection;

// One transaction on a connection: begun when made, committed by commit(), rolled back when it
// goes without. The rollback after a failure never replaces the failure: the engine may already
// have rolled back by itself (a full disk does that), and whatever the rollback says then, the
// error the user sees is the first one.
//
//     Transaction transaction(connection);
//     ... statements ...
//     transaction.commit();
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes the work lasting. Throws the engine's error when it cannot; the destructor then rolls
    // back whatever the engine left open.
    void commit();

private:
    Connection& connection_;
    bool committed_ = false;
};

} // namespace korimo
