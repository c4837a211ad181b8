#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace korimo::analysis::csv {

// Comma-separated values as RFC 4180 has them: fields joined by commas, records ended by CR LF, a
// field quoted when it holds a comma, a quote, a line break or blanks at either end (a quote
// inside doubled). Files are UTF-8 with a byte-order mark: spreadsheets take a file without one
// for the system's code page and garble the Chinese text.

inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

QString quoted(const QString& field);
// One record with its CR LF.
QString record(const QStringList& fields);

// One record read back, with the number of the line it starts on (1 for the file's first line;
// a quoted line break makes a record span lines).
struct Record {
    int line = 0;
    QStringList fields;
};

// Where and why a text is not comma-separated values, or not text in its encoding.
struct SyntaxError {
    int line = 0;
    QString reason;
};

// How a file's bytes were read: UTF-8, or GB18030, the Chinese national encoding that holds GBK,
// which spreadsheets on a Chinese Windows write.
enum class Encoding { Utf8, Gb18030 };

// Reads the records of a file's bytes: a byte-order mark is skipped, records may end in CR LF,
// LF or CR, the last one with or without its line end, and quoted fields may hold commas, quotes
// and line breaks. An empty text has no records. The bytes are UTF-8, or else GB18030: a file
// without the byte-order mark of UTF-8 whose first line beyond ASCII is not UTF-8 is read as
// GB18030 when all of it decodes cleanly; `encoding`, when given, says which. Throws SyntaxError
// for bytes that are text in neither, a quote that is never closed, or text between a closing
// quote and the next comma.
std::vector<Record> parse(const QByteArray& bytes, Encoding* encoding = nullptr);

} // namespace korimo::analysis::csv
