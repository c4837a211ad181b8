#include "analysis/csv.h"

#include <QStringDecoder>

#include <algorithm>

namespace korimo::analysis::csv {
namespace {

bool needsQuotes(const QString& field)
{
    if (field.isEmpty())
        return false;
    if (field.front().isSpace() || field.back().isSpace())
        return true;
    for (const QChar c : field)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

// The first line (from 1) that the codec cannot read, or 0. A line end is a byte of its own in
// UTF-8 and in GB18030 (no character of either holds 0x0A), so each line decodes by itself.
int firstBrokenLine(const QList<QByteArray>& lines, const char* codec)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringDecoder line(codec, QStringDecoder::Flag::Stateless);
        const QString decodedLine = line.decode(lines[i]); // decoding happens on the conversion
        Q_UNUSED(decodedLine);
        if (line.hasError())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool isAscii(const QByteArray& line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct Text {
    QString text;
    Encoding encoding = Encoding::Utf8;
};

// The text of the bytes. A file with the byte-order mark of UTF-8 is UTF-8. Without it, the first
// line beyond ASCII tells: a spreadsheet on a Chinese Windows writes GBK (which GB18030 holds), and
// the header of a file of this program is Chinese, so a GBK file breaks as UTF-8 on its first such
// line, while a UTF-8 file broken further down has read cleanly up to there and is reported as
// UTF-8. Bytes that are not text in the file's encoding are reported on the line they stand on.
Text decoded(const QByteArray& bytes)
{
    const bool marked = bytes.startsWith(kByteOrderMark);
    const QByteArray body = marked ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return {text, Encoding::Utf8};
    const QList<QByteArray> lines = body.split('\n');
    const int brokenUtf8 = std::max(firstBrokenLine(lines, "UTF-8"), 1);
    const auto before = lines.begin() + std::min<qsizetype>(brokenUtf8 - 1, lines.size());
    if (marked || !std::all_of(lines.begin(), before, isAscii))
        throw SyntaxError{brokenUtf8, QStringLiteral("不是UTF-8编码的文本")};
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    QString wide = gb18030.decode(body);
    if (!gb18030.hasError()) {
        // GB18030's own byte-order mark, which few write, decodes as U+FEFF.
        if (wide.startsWith(QChar(0xFEFF)))
            wide.remove(0, 1);
        return {wide, Encoding::Gb18030};
    }
    throw SyntaxError{std::max(firstBrokenLine(lines, "GB18030"), 1), QStringLiteral("不是UTF-8或GB18030编码的文本")};
}

// Reads the records of a text, one character at a time.
class Reader {
public:
    explicit Reader(const QString& text) : text_(text) { }

    std::vector<Record> records()
    {
        std::vector<Record> result;
        while (at_ < text_.size()) {
            Record r;
            r.line = line_;
            readRecord(r.fields);
            result.push_back(std::move(r));
        }
        return result;
    }

private:
    void readRecord(QStringList& fields)
    {
        for (;;) {
            fields << readField();
            if (at_ >= text_.size())
                return;
            const QChar c = text_[at_++];
            if (c == u',')
                continue;
            endLine(c);
            return;
        }
    }

    // A CR LF, a lone CR or a lone LF counts as one line end.
    void endLine(QChar c)
    {
        if (c == u'\r' && at_ < text_.size() && text_[at_] == u'\n')
            ++at_;
        ++line_;
    }

    QString readField()
    {
        if (at_ < text_.size() && text_[at_] == u'"')
            return readQuoted();
        const qsizetype start = at_;
        while (at_ < text_.size()) {
            const QChar c = text_[at_];
            if (c == u',' || c == u'\r' || c == u'\n')
                break;
            if (c == u'"')
                throw SyntaxError{line_, QStringLiteral("引号只能出现在用引号括起的字段中")};
            ++at_;
        }
        return text_.mid(start, at_ - start);
    }

    QString readQuoted()
    {
        const int opened = line_;
        ++at_;
        QString field;
        for (;;) {
            if (at_ >= text_.size())
                throw SyntaxError{opened, QStringLiteral("引号没有结束")};
            const QChar c = text_[at_++];
            if (c == u'"') {
                if (at_ < text_.size() && text_[at_] == u'"') {
                    field += u'"';
                    ++at_;
                    continue;
                }
                break;
            }
            if (c == u'\n' || (c == u'\r' && (at_ >= text_.size() || text_[at_] != u'\n')))
                ++line_;
            field += c;
        }
        // Reported where the field opened: a quote left open there ends in a later line.
        if (at_ < text_.size() && text_[at_] != u',' && text_[at_] != u'\r' && text_[at_] != u'\n')
            throw SyntaxError{opened, QStringLiteral("引号内的字段后只能是逗号或换行")};
        return field;
    }

    const QString& text_;
    qsizetype at_ = 0;
    int line_ = 1;
};

} // namespace

QString quoted(const QString& field)
{
    if (!needsQuotes(field))
        return field;
    QString q = field;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + q + u'"';
}

QString record(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        line += quoted(fields[i]);
    }
    return line + QStringLiteral("\r\n");
}

std::vector<Record> parse(const QByteArray& bytes, Encoding* encoding)
{
    const Text text = decoded(bytes);
    if (encoding != nullptr)
        *encoding = text.encoding;
    return Reader(text.text).records();
}

} // namespace korimo::analysis::csv
