#pragma once

// What the program tells korimo-restore on its standard input, one line each, and what it hears
// back. Keys and passphrases go this way only: a program's command line and environment can be
// read by other programs of the machine, a pipe between two processes cannot.
namespace korimo::backup::protocol {

// + the engine's form of the key the new file is to have (the working file's); without it, the
// program's password.
inline constexpr char kTargetKey[] = "target-key ";
// + the engine's form of the chosen file's key, when the program knows it (the working file
// itself chosen).
inline constexpr char kSourceKey[] = "source-key ";
// + the engine's form of a key of the passphrase the user gave for the chosen file, one line for
// each way a passphrase's key is derived (Argon2id, and the engine's own for a file keyed before).
// The program derives them, so that the passphrase itself stays in the program.
inline constexpr char kSourcePassphraseKey[] = "source-passphrase-key ";
// The longest input the helper reads: a few lines of keys.
inline constexpr int kInputLimit = 64 * 1024;

// From the helper, on its standard output: + rows copied, a blank and rows in all.
inline constexpr char kProgress[] = "progress ";

// The exit code when the chosen file does not open with what it was given and could be keyed
// with a passphrase: the user is to be asked for it (or asked again). The reason is on standard
// error as with every refusal.
inline constexpr int kExitPassphraseWanted = 3;

} // namespace korimo::backup::protocol
