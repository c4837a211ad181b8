#include "data/connection.h"

#include "core/error.h"
#include "data/connection_string.h"
#include "data/engine_error.h"
#include "data/key_derivation.h"
#include "data/query.h"
#include "data/statement.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

// sqlite3_key(), which takes a raw key without it ever becoming the text of a statement.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korimo {
namespace {

QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Runs statements that return at most trivial results on a raw handle; raises the engine message.
void run(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const EngineError failure(sqlite3_extended_errcode(db),
                                  QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db)));
        sqlite3_free(message);
        throw failure;
    }
}

// How long a statement waits for a file that another connection holds for a moment. Read by
// connects on other threads too.
std::atomic<int> busyWaitMs{2000};

} // namespace

QString mapDialect(const QString& sql)
{
    // The desktop-database dialect allows "delete * from"; SQLite knows only "delete from".
    static const QRegularExpression deleteStar(QStringLiteral("^(\\s*delete)\\s+\\*\\s+(from\\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString mapped = sql;
    mapped.replace(deleteStar, QStringLiteral("\\1 \\2"));
    return mapped;
}

void Connection::setBusyWait(int ms)
{
    busyWaitMs = ms;
}

Connection::Connection() = default;

Connection::~Connection()
{
    // Whoever meant to keep a change stored it before letting the connection go (the main window
    // does when it closes); a destructor can only give it up, and must not throw.
    for (Query* q : queries_)
        q->cancel();
    disconnect();
    for (Query* q : queries_)
        q->detachFromConnection();
}

void Connection::setConnectionString(const QString& connectionString)
{
    if (isConnected())
        throw Error(QStringLiteral("Operation not allowed on an open connection"));
    connection_string_ = connectionString;
}

namespace {

// Which file a name stands for; a file renamed over the name is another file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// How a file is opened: with the key of the user's passphrase, or with a password from which the
// engine derives the key.
struct Keying {
    std::optional<DatabaseKey> key;
    QString password;
};

// The keying of a file the program opens: its passphrase's key when the user gave one in this
// run, otherwise the password.
Keying keyingOf(const QString& path, const QString& password)
{
    return {fileKey(path), password};
}

void applyKey(sqlite3* db, const Keying& keying)
{
    if (keying.key) {
        const Secret form = keying.key->engineForm();
        if (sqlite3_key(db, form.data(), static_cast<int>(form.size())) != SQLITE_OK)
            raiseEngineFailure(db);
        return;
    }
    run(db, QStringLiteral("PRAGMA key = ") + quoted(keying.password));
}

// Opens the file and keys it. The key is only checked when the first page is read: read it now,
// so that a wrong password or a file that is not a database fails here and not later. Returns
// the number of schema objects.
int openKeyed(sqlite3** db, const QString& path, const Keying& keying, int flags)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), db, flags, nullptr) != SQLITE_OK) {
        const EngineError failure(*db != nullptr ? sqlite3_extended_errcode(*db) : SQLITE_NOMEM,
                                  QString::fromUtf8(*db != nullptr ? sqlite3_errmsg(*db) : "out of memory"));
        sqlite3_close(*db);
        *db = nullptr;
        throw failure;
    }
    // Another copy of the program may hold the file for a moment (a restore replacing it): wait
    // for it rather than fail at once.
    sqlite3_busy_timeout(*db, busyWaitMs);
    applyKey(*db, keying);
    // The first read derives the key of a password, with the engine's derivation.
    if (!keying.key)
        clearUpperVectorHalves();
    try {
        return firstText(*db, QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt();
    } catch (const EngineError& e) {
        // Another key, or no database at all: the engine cannot tell them apart.
        if (e.code() == SQLITE_NOTADB)
            throw KeyRefused(e.engineText());
        throw;
    }
}

// Whether this process, as it is now (its capabilities included), may make and remove files in
// the folder of path, and write path itself.
bool folderWritable(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool fileWritable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// The name by which the engine reads a file that nothing may be written to or beside: it takes no
// lock and makes no log, index or journal, which it could not make there anyway.
QString unchangingName(const QString& path)
{
    return QStringLiteral("file:")
        + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + QStringLiteral("?immutable=1");
}

// Opens the file for reading only. In a folder where nothing can be made, the engine reads a file
// that logs ahead only when it is told that the file never changes; where files can be made, it
// would leave the log's files beside a file it cannot write, so it is told so at once. The
// demonstration data, asked for read-only, is read as any reader reads it first.
int openForReading(sqlite3** db, const QString& path, const Keying& keying, bool asked)
{
    if (asked || !folderWritable(path)) {
        try {
            return openKeyed(db, path, keying, SQLITE_OPEN_READONLY);
        } catch (const KeyRefused&) {
            throw;
        } catch (const Error&) {
            sqlite3_close(*db);
            *db = nullptr;
        }
    }
    return openKeyed(db, unchangingName(path), keying, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// A file opened, and whether it was opened for writing.
struct Opened {
    sqlite3* db = nullptr;
    bool writable = false;
};

// Opens and keys the file the connection string names, as connect() does; the handle, or an
// error with the engine's message. Touches nothing of a Connection, so that it can run on a
// thread of its own. Keyed with keying when given, otherwise as keyingOf() says. A file asked for
// writing that this process cannot write (a read-only folder or file, a read-only medium) is
// opened for reading instead: its data is still there to be seen, and every write says why not.
Opened openDatabase(const QString& connectionString, bool readOnly, const std::optional<Keying>& keying)
{
    const ConnectionParameters params = parseConnectionString(connectionString);
    const QString path = params.dataSource;
    // SQLite would happily create a missing file; the program never creates a database, so a
    // missing one is reported here instead of becoming a fresh empty file.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw EngineError(SQLITE_CANTOPEN, QStringLiteral("Could not find file '%1'.").arg(path));

    // A restore in another copy may put a new file under the name while this one waits for the
    // old file (the engine then refuses to write to the old one): work on the file that carries
    // the name once the wait is over.
    for (int attempt = 1;; ++attempt) {
        const std::optional<FileIdentity> before = identityOf(path);
        const bool writable = !readOnly && folderWritable(path) && fileWritable(path);
        Keying keys = keying ? *keying : keyingOf(path, params.password);
        if (!keys.key)
            keys.key = DatabaseKey::ofPassword(path, keys.password);
        sqlite3* db = nullptr;
        try {
            // An empty file opens as an empty database; it holds none of our tables.
            const int tables = writable ? openKeyed(&db, path, keys, SQLITE_OPEN_READWRITE)
                                        : openForReading(&db, path, keys, readOnly);
            if (tables == 0)
                throw EngineError(SQLITE_NOTADB, QStringLiteral("Unrecognized database format '%1'.").arg(path));
            if (writable) {
                // Write-ahead logging with a sync at every commit: each post is durable when it
                // returns, at one sync per post (a rollback journal needs several and is three
                // to four times slower). From here on the connection holds the file for as long
                // as it stays open, which is what tells a restore that this copy is running.
                run(db, QStringLiteral("PRAGMA journal_mode = WAL"));
                run(db, QStringLiteral("PRAGMA synchronous = FULL"));
            }
        } catch (...) {
            sqlite3_close(db);
            if (attempt < 3 && identityOf(path) != before)
                continue;
            throw;
        }
        if (attempt < 3 && identityOf(path) != before) {
            sqlite3_close(db);
            continue;
        }
        return {db, writable};
    }
}

// The keying useKey() gave a connection, if any.
std::optional<Keying> givenKeying(bool given, const std::optional<DatabaseKey>& key, const QString& connectionString)
{
    if (!given)
        return std::nullopt;
    return Keying{key, parseConnectionString(connectionString).password};
}

} // namespace

namespace {

// The one connect begun ahead of time: the program starts with one working file.
struct PendingConnect {
    std::future<Opened> handle;
    QString connectionString;
};

PendingConnect& pendingConnect()
{
    static PendingConnect pending;
    return pending;
}

} // namespace

void Connection::beginConnect(const QString& connectionString)
{
    PendingConnect& pending = pendingConnect();
    if (pending.handle.valid())
        return;
    pending.connectionString = connectionString;
    pending.handle = std::async(std::launch::async,
                                [connectionString] { return openDatabase(connectionString, false, std::nullopt); });
}

bool Connection::pendingConnectWantsKey(const QString& connectionString)
{
    PendingConnect& pending = pendingConnect();
    if (!pending.handle.valid() || pending.connectionString != connectionString)
        return false;
    pending.handle.wait();
    std::promise<Opened> kept; // the result, to be taken over by the next connect as before
    try {
        kept.set_value(pending.handle.get());
    } catch (const KeyRefused&) {
        if (couldBeKeyedDatabase(parseConnectionString(connectionString).dataSource))
            return true; // dropped: the next connect opens the file with its key
        kept.set_exception(std::current_exception());
    } catch (...) {
        kept.set_exception(std::current_exception());
    }
    pending.handle = kept.get_future();
    return false;
}

bool Connection::takePending()
{
    PendingConnect& pending = pendingConnect();
    if (!pending.handle.valid())
        return false;
    const bool mine = pending.connectionString == connection_string_ && !read_only_ && !own_keying_;
    try {
        const Opened opened = pending.handle.get();
        if (mine) {
            db_ = opened.db;
            writable_ = opened.writable;
            return true;
        }
        sqlite3_close(opened.db); // begun for another file: of no use
    } catch (...) {
        if (mine)
            throw; // this connect's own failure, with the engine's message
    }
    return false;
}

void Connection::connect()
{
    if (isConnected())
        return;
    if (!takePending()) {
        const Opened opened = openDatabase(connection_string_, read_only_,
                                           givenKeying(own_keying_, own_key_, connection_string_));
        db_ = opened.db;
        writable_ = opened.writable;
    }
    in_transaction_ = false;
    exclusive_ = false;
}

void Connection::useKey(const DatabaseKey* key)
{
    if (isConnected())
        throw Error(QStringLiteral("Operation not allowed on an open connection"));
    own_keying_ = true;
    own_key_.reset();
    if (key != nullptr)
        own_key_ = *key;
}

void Connection::takeReplacedFile()
{
    if (!isConnected())
        throw Error(QStringLiteral("Connection is closed"));
    const Opened replacement = openDatabase(connection_string_, read_only_,
                                            givenKeying(own_keying_, own_key_, connection_string_));
    // The replaced file goes with its lock: nothing of it is used any more.
    sqlite3_close_v2(db_);
    db_ = replacement.db;
    writable_ = replacement.writable;
    in_transaction_ = false;
    exclusive_ = false;
    key_columns_.clear();
}

void Connection::hearStatements(std::function<void()> heard)
{
    connect();
    heard_ = std::move(heard);
    const auto tell = [](unsigned /*event*/, void* listener, void* /*statement*/, void* /*text*/) -> int {
        (*static_cast<std::function<void()>*>(listener))();
        return 0;
    };
    sqlite3_trace_v2(db_, heard_ ? SQLITE_TRACE_STMT : 0, heard_ ? +tell : nullptr, &heard_);
}

void Connection::disconnect()
{
    key_columns_.clear();
    if (!isConnected())
        return;
    for (Query* q : std::vector<Query*>(queries_))
        q->closeFromConnection();
    if (in_transaction_ || exclusive_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        in_transaction_ = false;
        exclusive_ = false;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Connection::backupTo(const QString& path)
{
    const std::optional<DatabaseKey> key = own_keying_ ? own_key_
                                                       : fileKey(parseConnectionString(connection_string_).dataSource);
    copyTo(path, key ? &*key : nullptr);
}

void Connection::copyTo(const QString& path, const DatabaseKey* key)
{
    connect();
    if (in_transaction_)
        throw Error(QStringLiteral("Cannot copy the database while a transaction is open"));
    Keying keying{std::nullopt, parseConnectionString(connection_string_).password};
    // A copy under the password gets its key here (a fresh salt for an empty file), kept for its
    // next opens: a key change checks the copy, then works on it.
    if (key != nullptr)
        keying.key = *key;
    else if (!(keying.key = DatabaseKey::ofPassword(path, keying.password)))
        keying.key = DatabaseKey::ofPasswordForNewFile(keying.password);
    sqlite3* copy = nullptr;
    try {
        openKeyed(&copy, path, keying, SQLITE_OPEN_READWRITE);
        // The copy is on the disk once its commit returns.
        run(copy, QStringLiteral("PRAGMA synchronous = FULL"));
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
        if (backup == nullptr)
            raiseEngineFailure(copy);
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK)
            raiseEngineFailure(copy);
        // The copy takes the working file's write-ahead logging along; a copy is read, mostly
        // read-only, where the log and its index would be left beside it. One file, all in it.
        run(copy, QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (...) {
        sqlite3_close(copy);
        throw;
    }
    if (const int closed = sqlite3_close(copy); closed != SQLITE_OK)
        throw EngineError(closed, QString::fromUtf8(sqlite3_errstr(closed)));
}

void checkFileKey(const QString& path, const DatabaseKey& key)
{
    if (!QFileInfo(path).isFile())
        throw EngineError(SQLITE_CANTOPEN, QStringLiteral("Could not find file '%1'.").arg(path));
    sqlite3* db = nullptr;
    try {
        openForReading(&db, path, Keying{key, QString()}, true);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

void Connection::lockExclusively()
{
    connect();
    if (in_transaction_ || exclusive_)
        throw Error(QStringLiteral("Cannot lock the database while a transaction is open"));
    // Leaving write-ahead logging needs the file to itself, so it is the test: it fails while
    // any other connection holds the file, and otherwise brings every logged row into the file
    // and removes the log and its index (whose names would otherwise pass to a new file).
    sqlite3_busy_timeout(db_, 0);
    try {
        if (firstText(db_, QStringLiteral("PRAGMA journal_mode = DELETE")) != QLatin1String("delete"))
            throw EngineError(SQLITE_BUSY, QStringLiteral("database is locked"));
        // In exclusive locking mode the engine keeps the lock of a transaction once it has ended:
        // the file stays this connection's alone, and no transaction stays open that would keep
        // the connection from copying its file.
        run(db_, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        try {
            run(db_, QStringLiteral("BEGIN EXCLUSIVE"));
            run(db_, QStringLiteral("COMMIT"));
        } catch (...) {
            run(db_, QStringLiteral("PRAGMA locking_mode = NORMAL"));
            run(db_, QStringLiteral("PRAGMA journal_mode = WAL"));
            throw;
        }
    } catch (...) {
        sqlite3_busy_timeout(db_, busyWaitMs);
        throw;
    }
    sqlite3_busy_timeout(db_, busyWaitMs);
    exclusive_ = true;
}

void Connection::unlockExclusive()
{
    if (!isConnected() || !exclusive_)
        return;
    exclusive_ = false;
    // The exclusive lock goes with the next access, which switches logging back on.
    run(db_, QStringLiteral("PRAGMA locking_mode = NORMAL"));
    run(db_, QStringLiteral("PRAGMA journal_mode = WAL"));
}

void Connection::beginTrans()
{
    connect();
    run(db_, QStringLiteral("BEGIN"));
    in_transaction_ = true;
}

void Connection::commitTrans()
{
    if (!isConnected())
        throw Error(QStringLiteral("Connection is closed"));
    try {
        run(db_, QStringLiteral("COMMIT"));
    } catch (...) {
        // Some failures (a full disk among them) end the transaction in the engine itself.
        in_transaction_ = sqlite3_get_autocommit(db_) == 0;
        throw;
    }
    in_transaction_ = false;
}

void Connection::rollbackTrans()
{
    if (!isConnected())
        throw Error(QStringLiteral("Connection is closed"));
    in_transaction_ = false;
    // Nothing left to roll back when the engine already did it after a failure.
    if (sqlite3_get_autocommit(db_) != 0)
        return;
    run(db_, QStringLiteral("ROLLBACK"));
}

void Connection::execute(const QString& sql)
{
    connect();
    run(db_, mapDialect(sql));
}

const QStringList& Connection::keyColumns(const QString& table)
{
    const auto known = key_columns_.find(table);
    if (known != key_columns_.end())
        return known->second;
    QStringList columns;
    Statement info = statement(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.step())
        if (info.integer(5) > 0)
            columns << info.text(1);
    QStringList uniqueIndexes;
    Statement indexes = statement(QStringLiteral("PRAGMA index_list(%1)").arg(table));
    while (indexes.step())
        if (indexes.integer(2) != 0)
            uniqueIndexes << indexes.text(1);
    for (QString index : uniqueIndexes) {
        index.replace(QLatin1Char('"'), QLatin1String("\"\""));
        Statement indexColumns = statement(QStringLiteral("PRAGMA index_info(\"%1\")").arg(index));
        while (indexColumns.step())
            columns << indexColumns.text(2);
    }
    return key_columns_[table] = columns;
}

Statement Connection::statement(const QString& sql)
{
    connect();
    return Statement(db_, sql);
}

QString Connection::valueText(const QString& sql)
{
    connect();
    return firstText(db_, sql);
}

sqlite3* Connection::handle()
{
    connect();
    return db_;
}

void Connection::raise() const
{
    if (db_ != nullptr)
        raiseEngineFailure(db_);
    throw Error(QStringLiteral("Connection is closed"));
}

void Connection::attach(Query* query)
{
    queries_.push_back(query);
}

void Connection::detach(Query* query)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

} // namespace korimo
