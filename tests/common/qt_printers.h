/*
 * GoogleTest printers for QString, QByteArray and QStringList, so failed expectations show quoted
 * text and lists print each item through the QString printer.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt texts (GoogleTest finds these through the argument's namespace).
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"';
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Printable ASCII prints as is. Every other byte, and also quote and backslash, is escaped
        // from its high and low nibble, so a newline byte 0x0a prints as \x0a.
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\')
            *os << c;
        else {
            static const char digits[] = "0123456789abcdef";
            *os << "\\x" << digits[u >> 4] << digits[u & 15];
        }
    }
    *os << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(list[i], os);
    }
    *os << '}';
}
