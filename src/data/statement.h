#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace korimo {

// One prepared statement of the engine, finalized when it goes. Every failure raises the
// engine's message. Only the data layer sees the engine; the rest of the program uses Connection
// and Query.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds a value by its type: null, a whole number, a double, or text. Indexes start at 1.
    Statement& bind(int index, const QVariant& value);
    // Runs the statement up to its next row: true with a row to read, false when done.
    bool step();
    // Runs a statement that returns no rows (or whose rows do not matter) to its end.
    void run();
    // Makes the statement ready to run again, its values unbound.
    void reset();

    // Columns of the current row, 0-based. The kind is the engine's storage class of the value.
    enum class Kind { Integer, Real, Text, Blob, Null };
    Kind kind(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;

    sqlite3_stmt* get() const { return stmt_; }

private:
    [[noreturn]] void raise() const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The first column of the first row of a statement, as text; empty when it returns no row.
QString firstText(sqlite3* db, const QString& sql);

// Raises the engine's last failure on db as an EngineError (data/engine_error.h), with message as
// the engine's text when the engine gave one of its own.
[[noreturn]] void raiseEngineFailure(sqlite3* db, const char* message = nullptr);

} // namespace korimo
