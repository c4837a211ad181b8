#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace korimo {

class DatabaseKey;

// How the two files of an import are keyed; nullptr stands for the program's password.
struct ImportKeys {
    const DatabaseKey* source = nullptr; // the chosen file's key
    const DatabaseKey* target = nullptr; // the key the new file is to have: the working file's
};

// The chosen file does not open with the key it was given (the program's password when none),
// and it could be a Korimo file keyed with a passphrase: the user is to be asked for it.
class PassphraseWanted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Brings the cycles and day records of a database file from outside (a backup the user chose to
// restore) into target, a new file of the program's own schema, which only then may replace the
// working file. The file must open with keys.source and hold nothing but the
// tables Comment and Heat with exactly their columns (and the program's own index); a trigger,
// a view, a virtual table, any other table or index, or a value that the column's type cannot
// hold refuses it. Every value is converted to the type the schema declares and the cycle ids
// are kept, the highest id ever given out included. target is made with keys.target. Throws Error
// with the reason, or PassphraseWanted; target is then to be thrown away. target must not exist
// yet or be empty.
//
// Reading a foreign file can run into faults of the database engine itself (a crafted schema
// crashes it): the program runs this in a process of its own, korimo-restore, never in its own.
// progress, when given, hears how many rows of both tables are copied, of how many.
void importKorimoData(const QString& source, const QString& target, const ImportKeys& keys = {},
                      const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace korimo
