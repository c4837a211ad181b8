/*
 * Checks the compiled help file and the sources it is built from. The CHM's directory, read with
 * readChmDirectory, must list every guide page and stylesheet along with the contents, index and
 * system entries. Each source page must be listed in the project and contents files, be valid
 * UTF-8 and declare its encoding and language. Pages extracted by the chmls tool must show no
 * blank before Chinese punctuation. Paths come from the KORIMO_HELP_CHM, KORIMO_HELP_SOURCES and
 * KORIMO_CHMLS macros.
 */
#include "chm_directory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korimo::testing::ChmDirectory;
using korimo::testing::readChmDirectory;

namespace {

// A file that cannot be opened reads as empty, which the tests then report as missing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString helpFile()
{
    return QStringLiteral(KORIMO_HELP_CHM);
}

QDir guideSources()
{
    return QDir(QStringLiteral(KORIMO_HELP_SOURCES));
}

// The guide's pages and what they use: everything in the source folder but the project, contents
// and index files.
QStringList guideFiles()
{
    // Sorting by name lets the list compare directly with the names extracted from the compiled
    // file.
    return guideSources().entryList({QStringLiteral("*.html"), QStringLiteral("*.css")}, QDir::Files, QDir::Name);
}

QStringList guidePages()
{
    return guideSources().entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

QString sourceText(const QString& name)
{
    return QString::fromUtf8(readAll(guideSources().filePath(name)));
}

// What a viewer shows of a page as text: the tags gone, each run of white space one blank, as HTML
// renders it. A line break in the source between two Chinese words becomes such a blank.
QString shownText(const QString& html)
{
    // Each pattern is compiled once and kept for later calls. Entities other than &nbsp; stay as
    // written.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = QString(html).remove(tag);
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // For example, "第一\n  页" becomes "第一 页".
    return text.replace(blanks, QStringLiteral(" "));
}

} // namespace

TEST(HelpFile, IsACompiledHtmlHelpFile)
{
    const QByteArray chm = readAll(helpFile());
    ASSERT_FALSE(chm.isEmpty()) << "no " << helpFile().toStdString();
    EXPECT_EQ(chm.left(4), QByteArray("ITSF"));
    const ChmDirectory directory = readChmDirectory(chm);
    EXPECT_TRUE(directory.error.isEmpty()) << directory.error.toStdString();
}

TEST(HelpFile, HoldsEveryPageOfTheGuide)
{
    const ChmDirectory directory = readChmDirectory(readAll(helpFile()));
    ASSERT_TRUE(directory.error.isEmpty()) << directory.error.toStdString();
    const QStringList files = guideFiles();
    // At least ten pages are required, so an empty or wrong source folder cannot pass with a loop
    // that checks nothing.
    ASSERT_GE(guidePages().size(), 10) << "the guide has lost pages";
    for (const QString& name : files)
        EXPECT_TRUE(directory.names.contains(QLatin1Char('/') + name))
            << name.toStdString() << " is not in the help file";
}

TEST(HelpFile, HoldsItsContentsAndIndex)
{
    const ChmDirectory directory = readChmDirectory(readAll(helpFile()));
    ASSERT_TRUE(directory.error.isEmpty()) << directory.error.toStdString();
    EXPECT_TRUE(directory.names.contains(QStringLiteral("/toc.hhc")));
    EXPECT_TRUE(directory.names.contains(QStringLiteral("/index.hhk")));
    EXPECT_TRUE(directory.names.contains(QStringLiteral("/#SYSTEM")));
}

TEST(HelpGuide, EveryPageIsInTheProjectAndTheContents)
{
    const QString project = sourceText(QStringLiteral("korimo.hhp"));
    const QString contents = sourceText(QStringLiteral("toc.hhc"));
    // Each file must appear as a whole line of the project file.
    const QStringList projectLines = project.split(QLatin1Char('\n'));
    for (const QString& name : guideFiles())
        EXPECT_TRUE(projectLines.contains(name)) << name.toStdString() << " is not in korimo.hhp";
    for (const QString& name : guidePages()) {
        // This is the param form by which toc.hhc links a page.
        const QString entry = QStringLiteral("name=\"Local\" value=\"%1\"").arg(name);
        EXPECT_TRUE(contents.contains(entry)) << name.toStdString() << " cannot be reached from the contents";
    }
}

TEST(HelpGuide, EveryPageIsUtf8AndSaysSo)
{
    for (const QString& name : guidePages()) {
        const QByteArray bytes = readAll(guideSources().filePath(name));
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The decoder reads all the bytes in one call, so hasError covers the whole page.
        const QString text = decoder(bytes);
        EXPECT_FALSE(decoder.hasError()) << name.toStdString() << " is not UTF-8";
        EXPECT_TRUE(text.contains(QStringLiteral("charset=utf-8"), Qt::CaseInsensitive))
            << name.toStdString() << " does not declare its encoding";
        EXPECT_TRUE(text.contains(QStringLiteral("lang=\"zh-CN\""))) << name.toStdString();
    }
}

// A blank before Chinese punctuation lets the viewer break the line there, and a line of the guide
// begins with "，". The pages are read back out of the compiled file, as the viewer gets them.
TEST(HelpFile, ShowsNoBlankBeforeChinesePunctuation)
{
    QTemporaryDir out;
    QProcess chmls;
    // extractall writes every stored file into the temporary folder, which is removed when the
    // test ends.
    chmls.start(QStringLiteral(KORIMO_CHMLS), {QStringLiteral("extractall"), helpFile(), out.path()});
    ASSERT_TRUE(chmls.waitForFinished(60000)) << chmls.errorString().toStdString();
    ASSERT_EQ(chmls.exitCode(), 0) << chmls.readAllStandardError().toStdString();
    const QStringList pages = QDir(out.path()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // Every guide page must come back out of the compiled file, so a lost page fails here rather
    // than going unchecked.
    ASSERT_EQ(pages, guidePages()) << "the pages read back are not the guide's";
    // shownText has already collapsed white space, so a single space is enough to match. The up to
    // twelve characters before it are captured only to show where each hit is.
    static const QRegularExpression blankBefore(QStringLiteral("\\S{0,12} [，。；：！？）、]"));
    for (const QString& name : pages) {
        const QString text = shownText(QString::fromUtf8(readAll(QDir(out.path()).filePath(name))));
        QStringList found;
        for (auto match = blankBefore.globalMatch(text); match.hasNext();)
            found << match.next().captured();
        EXPECT_TRUE(found.isEmpty()) << name.toStdString() << ": " << found.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(ChmDirectoryReader, RefusesWhatIsNotAHelpFile)
{
    EXPECT_FALSE(readChmDirectory(QByteArray("<html>not a help file</html>")).error.isEmpty());
    EXPECT_FALSE(readChmDirectory(QByteArray()).error.isEmpty());
    // The real header with the directory cut off.
    const QByteArray chm = readAll(helpFile());
    ASSERT_GT(chm.size(), 0x60);
    // The first 0x60 bytes keep the ITSF header and its directory offset at 0x48 but not the
    // directory header it points to.
    EXPECT_FALSE(readChmDirectory(chm.left(0x60)).error.isEmpty());
}
