#pragma once

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A PDF file read back by poppler's tools, as a reader's program sees it.
namespace korimo::testing {

// The page count and page size of a PDF file, read by pdfinfo.
struct PdfInfo {
    int pages = 0;
    QString pageSize;
};

inline QString pdfTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << tool.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline PdfInfo pdfInfo(const QString& path)
{
    const QString out = pdfTool(QStringLiteral("pdfinfo"), {path});
    PdfInfo info;
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]+)")).match(out);
    if (size.hasMatch())
        info.pageSize = size.captured(1).trimmed();
    return info;
}

// The names of the faces a PDF file embeds, read by pdffonts.
inline QStringList pdfFonts(const QString& path)
{
    QStringList names;
    const QStringList lines = pdfTool(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) // after the header and its rule
        names << lines[i].section(u' ', 0, 0);
    return names;
}

// The text of one page (from 1) as pdftotext reads it.
inline QString pageText(const QString& path, int page)
{
    return pdfTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path,
                    QStringLiteral("-")});
}

// The lines of one page as they stand on it: a table's row on one line, its cells apart.
inline QStringList pageLines(const QString& path, int page)
{
    return pdfTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), path, QStringLiteral("-")})
        .split(u'\n');
}

// The words of a line, or of the cells of a row, whatever the blanks between them.
inline QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Whether a line of the page holds these cells and nothing else, in this order.
inline bool hasRow(const QStringList& lines, const QStringList& cells)
{
    const QStringList words = wordsOf(cells.join(u' '));
    for (const QString& line : lines)
        if (wordsOf(line) == words)
            return true;
    return false;
}

// The text within a rectangle of a page, given in millimetres.
inline QString regionText(const QString& path, int page, const QRectF& mm)
{
    const auto points = [](double v) { return QString::number(static_cast<int>(v / 25.4 * 72)); };
    return pdfTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                    QStringLiteral("-x"), points(mm.left()), QStringLiteral("-y"), points(mm.top()),
                    QStringLiteral("-W"), points(mm.width()), QStringLiteral("-H"), points(mm.height()), path,
                    QStringLiteral("-")});
}

// The same without any blank or line break, for a text that wraps over several lines.
inline QString joined(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// One page drawn into a picture by pdftoppm, `dpi` dots per inch.
inline QImage pageImage(const QString& path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    pdfTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path, stem});
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace korimo::testing
