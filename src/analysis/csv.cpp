#include "analysis/csv.h"

#include <QStringDecoder>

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

// The text of the bytes; bytes that are not UTF-8 are reported on the line they stand on.
QString decoded(const QByteArray& bytes)
{
    QByteArray body = bytes;
    if (body.startsWith(kByteOrderMark))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    const QList<QByteArray> lines = body.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QStringDecoder line(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decodedLine = line.decode(lines[i]); // decoding happens on the conversion
        Q_UNUSED(decodedLine);
        if (line.hasError())
            throw SyntaxError{i + 1, QStringLiteral("不是UTF-8编码的文本")};
    }
    throw SyntaxError{static_cast<int>(lines.size()), QStringLiteral("不是UTF-8编码的文本")};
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

std::vector<Record> parse(const QByteArray& bytes)
{
    const QString text = decoded(bytes);
    return Reader(text).records();
}

} // namespace korimo::analysis::csv
