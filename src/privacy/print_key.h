#pragma once

#include <QString>

#include <cstdio>

namespace korimo::privacy {

// korimo --print-key [FILE]: the way to open a file with a passphrase by hand, in the engine's own
// command-line tool (sqlcipher), which no longer derives the key from the passphrase itself. Asks
// for the passphrase of FILE (the working file when none is named) on the terminal, without echo,
// and prints the raw key that opens it, "x'" + 64 hex digits + "'", for
//     PRAGMA key = "x'…'";
// A file keyed the old way gets the key of the engine's derivation, which its passphrase gives the
// engine too. The passphrase comes from in (a line; a terminal's echo is turned off meanwhile), the
// key goes to out, the question and any refusal to err. Returns the exit code: 0 with the key
// printed, 1 when the passphrase does not open the file or the file cannot be read.
int printKey(const QString& file, int in, std::FILE* out, std::FILE* err);

} // namespace korimo::privacy
