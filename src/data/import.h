#pragma once

#include <QString>

namespace korimo {

// Brings the cycles and day records of a database file from outside (a backup the user chose to
// restore) into target, a new file of the program's own schema, which only then may replace the
// working file. The file must be keyed with the program's password and hold nothing but the
// tables Comment and Heat with exactly their columns (and the program's own index); a trigger,
// a view, a virtual table, any other table or index, or a value that the column's type cannot
// hold refuses it. Every value is converted to the type the schema declares and the cycle ids
// are kept, the highest id ever given out included. Throws Error with the reason; target is then
// to be thrown away. target must not exist yet or be empty.
//
// Reading a foreign file can run into faults of the database engine itself (a crafted schema
// crashes it): the program runs this in a process of its own, korimo-restore, never in its own.
void importKorimoData(const QString& source, const QString& target);

} // namespace korimo
