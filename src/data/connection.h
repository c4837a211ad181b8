#pragma once

#include "data/database_key.h"
#include "data/statement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

#include <vector>

struct sqlite3;

namespace korimo {

class Query;

// The one database connection of the program, over an encrypted SQLite file.
// Connecting never creates a file: a missing file, a wrong password or a file that is not a
// database fails at once with the engine's message.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Only while disconnected.
    void setConnectionString(const QString& connectionString);
    const QString& connectionString() const { return connection_string_; }
    // Opens the file read-only at the engine level (the demonstration data): nothing can write to
    // it by any path. Takes effect at the next connect.
    void setReadOnly(bool readOnly) { read_only_ = readOnly; }
    bool isReadOnly() const { return read_only_; }
    // Whether the open file takes writes: not when it was asked for read-only, nor when this
    // process cannot write it or its folder (a read-only folder, file or medium), in which case
    // connect() opens it for reading all the same and every write fails saying why.
    bool isWritable() const { return isConnected() && writable_; }

    // The key of this connection's file, for a file whose key the program keeps nowhere else (a
    // copy being made or checked): key, or the connection string's password when it is nullptr,
    // whatever fileKey() says. Only while disconnected.
    void useKey(const DatabaseKey* key);

    void connect();
    // How long a statement waits for the file while another connection holds it for a moment (a
    // restore replacing it), before it fails with "database is locked": 2 seconds, for every
    // connection of the process from its next connect on. The program keeps that; tests that
    // expect the wait to fail shorten it.
    static void setBusyWait(int ms);
    // Starts opening the file that connectionString names, for writing, on a thread of its own:
    // deriving the key of the encrypted file takes tens of milliseconds that the program spends
    // starting up meanwhile. The next connect() of any Connection waits for it; when that
    // connect is for the same file, for writing, it takes the handle, or the error, as its own;
    // otherwise the handle is closed unused.
    static void beginConnect(const QString& connectionString);
    // Waits for the connect begun for connectionString and tells whether it failed because the
    // file does not open with the program's password while it could be a Korimo file keyed with
    // a passphrase of the user's own (couldBeKeyedDatabase). The failure is then dropped: the
    // next connect opens the file afresh, with the key setFileKey gives it. Any other result is
    // kept for the next connect, as before.
    static bool pendingConnectWantsKey(const QString& connectionString);
    // Closes every open query of the connection and rolls back an open transaction.
    void disconnect();
    bool isConnected() const { return db_ != nullptr; }

    // Prefer Transaction (data/transaction.h), which rolls back on every way out.
    void beginTrans();
    void commitTrans();
    // Does nothing when the engine has already ended the transaction after a failure.
    void rollbackTrans();
    bool inTransaction() const { return in_transaction_; }

    // Copies the database, every committed row, into the existing empty file at path, keyed
    // with the same password, through this connection: the program never opens its file a
    // second time (closing any descriptor of a file drops every lock the process holds on it).
    // The copy is consistent even while others write. Not inside a transaction.
    void backupTo(const QString& path);
    // The same copy keyed with another key: key, or the program's password when it is nullptr.
    // Also while the file is held exclusively.
    void copyTo(const QString& path, const DatabaseKey* key);

    // Takes the file for this connection alone, for replacing it: every committed row is brought
    // into the file itself, the log and its index are removed, and no other connection, of this
    // or another process, can open the file until unlockExclusive() or disconnect(). Fails with
    // "database is locked", changing nothing, while another connection has the file open.
    void lockExclusively();
    // Lets others in again and goes back to logging ahead.
    void unlockExclusive();
    // Goes over to the file that now carries the connection's name, held exclusively until then:
    // a copy of the file with the same rows (the same rowids) that was renamed over it. Open
    // queries stay open with the rows they hold; every statement from here on goes to the new
    // file, opened with its key as a connect opens it.
    void takeReplacedFile();

    // Calls heard as each statement of this connection starts to run, until it disconnects (an
    // empty function stops it): a process that is killed halfway through a command on purpose (the
    // kill tests) tells each step it takes. Connects first.
    void hearStatements(std::function<void()> heard);

    // Runs one statement that returns no rows (after the dialect is mapped). Connects first.
    void execute(const QString& sql);

    // The columns that tell one row of the table from another besides its rowid: the primary key
    // and the columns of every unique index. Read from the schema once per connect.
    const QStringList& keyColumns(const QString& table);

    // A statement of the data layer's own on this connection (connects first).
    Statement statement(const QString& sql);
    // The first column of the first row of a select, as text; empty when there is no row.
    QString valueText(const QString& sql);

private:
    friend class Query;
    // The engine handle, for the data layer itself.
    sqlite3* handle();
    // Raises the engine's current message.
    [[noreturn]] void raise() const;
    // Takes the handle of a connect begun earlier, once it is done; false when there was none or
    // it was for another file. Its error is thrown when it was for this one.
    bool takePending();
    void attach(Query* query);
    void detach(Query* query);

    QString connection_string_;
    bool read_only_ = false;
    bool own_keying_ = false;            // useKey() was given
    std::optional<DatabaseKey> own_key_; // with it: the key, or none for the password
    sqlite3* db_ = nullptr;
    bool writable_ = false;
    bool in_transaction_ = false;
    bool exclusive_ = false;
    std::vector<Query*> queries_;
    std::map<QString, QStringList> key_columns_;
    std::function<void()> heard_;
};

// Opens the file read-only with the key and reads its schema, as a connect would: throws
// KeyRefused when the key is not the file's, Error when the file cannot be read.
void checkFileKey(const QString& path, const DatabaseKey& key);

// Maps the desktop-database dialect of the program's fixed statements to SQLite's
// ("delete * from T" becomes "delete from T").
QString mapDialect(const QString& sql);

} // namespace korimo
