/*
 * Wraps one prepared SQLite statement: the constructor prepares the text on a connection handle,
 * bind, step and run drive it, and kind, integer, real and text read the current row after step
 * has returned true. Failures in prepare, bind and step go through raise to raiseEngineFailure,
 * which throws an EngineError carrying the engine's extended code and message. The destructor
 * finalizes the statement, and firstText wraps this cycle for a single-value query.
 */
#include "data/statement.h"

#include "core/error.h"
#include "data/engine_error.h"

#include <sqlcipher/sqlite3.h>

namespace korimo {

Statement::Statement(sqlite3* db, const QString& sql) : db_(db)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr) != SQLITE_OK)
        raise();
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::raise() const
{
    raiseEngineFailure(db_);
}

Statement& Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // Only Double, LongLong and Int bind as numbers; every other non-null type, bool included,
    // binds as its toString text.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (value.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(stmt_, index, value.toDouble());
    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
    } else {
        const QByteArray bytes = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, because the array is destroyed at the
        // end of this block, before the statement runs.
        rc = sqlite3_bind_text(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        raise();
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Busy, constraint and other failure codes throw here; raise is noreturn, so no value is
    // returned.
    raise();
}

void Statement::run()
{
    while (step()) { }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    // Without clear_bindings, the old values would stay bound for the next run.
    sqlite3_clear_bindings(stmt_);
}

Statement::Kind Statement::kind(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Real;
    case SQLITE_TEXT: return Kind::Text;
    case SQLITE_BLOB: return Kind::Blob;
    default: return Kind::Null;
    }
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const
{
    // The text pointer is fetched before the byte count, so the count is for the UTF-8 form; a
    // NULL column gives an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
}

QString firstText(sqlite3* db, const QString& sql)
{
    Statement stmt(db, sql);
    return stmt.step() ? stmt.text(0) : QString();
}

void raiseEngineFailure(sqlite3* db, const char* message)
{
    throw EngineError(sqlite3_extended_errcode(db),
                      QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db)));
}

} // namespace korimo
