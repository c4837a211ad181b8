/*
 * Tests the command that saves the chart as a picture. With a stored current cycle, the command
 * proposes the cycle's note as the file name, appends .jpg to the chosen name and asks before
 * replacing an existing file. It writes the chart's image as an uncompressed bitmap and then shows
 * a success message. ScriptedDialogs records every dialog shown and supplies the chosen name and
 * the answer. When the file cannot be created, the raised error text is checked through errorOf.
 */
#include "chart/chart.h"
#include "chart/chart_style.h"
#include "core/error.h"
#include "curve/chart_output.h"
#include "data/connection.h"
#include "data/query.h"
#include "error_of.h"
#include "file_contents.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include <unistd.h>

using namespace korimo;
using korimo::testing::errorOf;
using korimo::testing::namesIn;
using korimo::testing::readAll;
using korimo::testing::ScriptedDialogs;
using korimo::testing::writeAll;
using Kind = ScriptedDialogs::Kind;

// gtest finds this overload through QString's namespace and prints the text in quotes in failure
// messages, not as bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The command shows these messages, and the tests compare each one whole.
const QString kNoCycle = QStringLiteral("请先输入周期及体温数据并绘制曲线！");
const QString kSaved = QStringLiteral("曲线保存为图片文件成功！");
const QString kNotReplaced = QStringLiteral("图片文件未替换！");

// Reads a little-endian header field at a byte offset. The caller keeps the offset inside the
// array, as the test does by asserting at least 54 bytes first.
quint32 u32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint32 i32(const QByteArray& b, int at)
{
    return qFromLittleEndian<qint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// The main window's pieces the save command works with: the cycles query on a fresh database and
// a chart showing a short rising line.
class SavePicture : public ::testing::Test {
protected:
    // The axes span 36.2 to 37.2 and 0 to 29, and the line rises from (5, 36.5) to (15, 36.9).
    // ThePictureIsTheChartAsTheScreenShowsIt looks for that line.
    SavePicture()
    {
        conn.setConnectionString(db.connectionString());
        conn.connect();
        cycles.setSql(QStringLiteral("select * from Comment"));
        chart.leftAxis().setMinMax(36.2, 37.2);
        chart.bottomAxis().setMaximum(29);
        chart.topAxis().setMaximum(29);
        chart.lineSeries().add(5, 36.5);
        chart.lineSeries().add(15, 36.9);
    }

    // Every cycle starts at day 40000 and lasts 28 days. The query is closed and opened again so
    // that it sees the row just inserted.
    void addCycle(const QString& note)
    {
        conn.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (40000, 28, '%1')").arg(note));
        cycles.close();
        cycles.open();
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // No parent window is passed, and every dialog goes through ScriptedDialogs.
    void save() { savePictureCommand(nullptr, cycles, chart); }

    korimo::testing::TempDatabase db;
    Connection conn;
    Query cycles{conn};
    Chart chart;
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
};

TEST_F(SavePicture, WritesABitmapOfTheChartsSizeUnderTheNameWithJpgAppended)
{
    addCycle(QStringLiteral("第一周期"));
    dialogs.choose(path(QStringLiteral("a")));
    save();

    // Only two dialogs appear: the save dialog, with filter "*.jpg|*.jpg" and the note as the
    // proposed name, and then the success message.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].kind, Kind::Save);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("*.jpg|*.jpg"));
    EXPECT_EQ(dialogs.shown()[0].fileName, QStringLiteral("第一周期"));
    EXPECT_EQ(dialogs.texts(Kind::Message), QStringList{kSaved});
    EXPECT_EQ(namesIn(folder.path()), QStringList{QStringLiteral("a.jpg")});

    const QByteArray bytes = readAll(path(QStringLiteral("a.jpg")));
    // 54 bytes is the 14-byte file header plus the 40-byte information header.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(bytes, 2), static_cast<quint32>(bytes.size())); // file size in the file header
    EXPECT_EQ(u32(bytes, 14), 40u);                               // information header size
    EXPECT_EQ(i32(bytes, 18), 814);
    EXPECT_EQ(i32(bytes, 22), 376); // positive: rows stored bottom-up
    EXPECT_EQ(u16(bytes, 26), 1);   // planes
    const quint16 bits = u16(bytes, 28);
    EXPECT_TRUE(bits == 24 || bits == 32) << bits;
    EXPECT_EQ(u32(bytes, 30), 0u); // no compression
    // Each row is padded to a multiple of 4 bytes. At 24 bits, 814 × 3 = 2442 bytes, padded to
    // 2444. At 32 bits, 3256 bytes is already a multiple. The pixel data starts at the offset
    // stored at byte 10.
    const quint32 rowBytes = (814 * bits / 8 + 3) / 4 * 4;
    EXPECT_EQ(bytes.size() - u32(bytes, 10), rowBytes * 376); // uncompressed pixel rows
}

TEST_F(SavePicture, ThePictureIsTheChartAsTheScreenShowsIt)
{
    addCycle(QStringLiteral("x"));
    dialogs.choose(path(QStringLiteral("curve")));
    save();

    QImage saved(path(QStringLiteral("curve.jpg")), "BMP");
    ASSERT_FALSE(saved.isNull());
    ASSERT_EQ(saved.size(), QSize(814, 376));
    // Half way between the two readings the red line passes.
    const QPointF on = chart.mapToPixel(10, 36.7);
    const QPoint pixel(static_cast<int>(std::lround(on.x())), static_cast<int>(std::lround(on.y())));
    bool red = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            red = red || saved.pixelColor(pixel.x() + dx, pixel.y() + dy).rgb() == chart::style::red().rgb();
    EXPECT_TRUE(red) << on.x() << "," << on.y();
    // Beyond the red pixel, the whole saved image, once converted to the same format, must equal
    // what renderImage draws.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), chart.renderImage());
}

TEST_F(SavePicture, AsksFirstOnlyWhenTheFileWithJpgAppendedExists)
{
    // The existing field lists files written before the command runs, and answer is scripted only
    // for rows that expect a question.
    struct Case {
        QString chosen;
        QStringList existing;
        bool answer;
        QString written; // empty: nothing is written
        QStringList questions;
        QStringList messages;
    };
    const QString dir = folder.path() + QLatin1Char('/');
    const QString question = QStringLiteral("文件\"%1\"已经存在，是否替换？");
    const Case cases[] = {
        {QStringLiteral("a"), {}, false, QStringLiteral("a.jpg"), {}, {kSaved}},
        // A name that already ends in .jpg gets the suffix all the same.
        {QStringLiteral("a.jpg"), {QStringLiteral("a.jpg")}, false, QStringLiteral("a.jpg.jpg"), {}, {kSaved}},
        {QStringLiteral("a.jpg"),
         {QStringLiteral("a.jpg.jpg")},
         true,
         QStringLiteral("a.jpg.jpg"),
         {question.arg(dir + QStringLiteral("a.jpg.jpg"))},
         {kSaved}},
        {QStringLiteral("a"),
         {QStringLiteral("a.jpg")},
         true,
         QStringLiteral("a.jpg"),
         {question.arg(dir + QStringLiteral("a.jpg"))},
         {kSaved}},
        {QStringLiteral("a"),
         {QStringLiteral("a.jpg")},
         false,
         QString(),
         {question.arg(dir + QStringLiteral("a.jpg"))},
         {kNotReplaced}},
    };
    addCycle(QStringLiteral("n"));
    // The length is given explicitly so that the zero byte does not end the array. Any change to a
    // file that should stay shows in these 16 bytes.
    const QByteArray old("old picture\r\n\0\x01\xff", 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString() + " " + c.existing.join(QLatin1Char(',')).toStdString());
        // The folder is emptied each round so that one row's files cannot affect the next row.
        for (const QString& name : namesIn(folder.path()))
            QFile::remove(path(name));
        for (const QString& name : c.existing)
            writeAll(path(name), old);
        dialogs.clear();
        dialogs.choose(path(c.chosen));
        if (!c.questions.isEmpty())
            dialogs.answer(c.answer);
        save();

        EXPECT_EQ(dialogs.texts(Kind::Confirm), c.questions);
        EXPECT_EQ(dialogs.texts(Kind::Message), c.messages);
        // Expects the files that existed plus the written one if it is new, sorted to match the
        // order namesIn returns.
        QStringList expected = c.existing;
        if (!c.written.isEmpty() && !expected.contains(c.written))
            expected << c.written;
        expected.sort();
        EXPECT_EQ(namesIn(folder.path()), expected);
        for (const QString& name : c.existing) {
            if (name == c.written) {
                EXPECT_EQ(readAll(path(name)).left(2), QByteArray("BM")) << "replaced";
            } else {
                EXPECT_EQ(readAll(path(name)), old) << "left byte for byte";
            }
        }
        if (!c.written.isEmpty()) {
            EXPECT_EQ(readAll(path(c.written)).left(2), QByteArray("BM"));
        }
    }
}

TEST_F(SavePicture, AnEmptyNoteProposesAnEmptyNameAndAnEmptyOrCancelledChoiceDoesNothing)
{
    addCycle(QString());
    // The two choices are an empty name and a cancelled dialog. Either way, only the save dialog
    // appears, it proposes the empty note, and nothing is written.
    for (const std::optional<QString>& choice : {std::optional<QString>(QString()), std::optional<QString>()}) {
        dialogs.clear();
        dialogs.choose(choice);
        save();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, Kind::Save);
        EXPECT_EQ(dialogs.shown()[0].fileName, QString());
        EXPECT_TRUE(namesIn(folder.path()).isEmpty());
    }
}

TEST_F(SavePicture, WithoutACurrentCycleAsksToDrawFirstAndOpensNoDialog)
{
    // An empty list.
    cycles.open();
    save();
    EXPECT_EQ(dialogs.texts(), QStringList{kNoCycle});

    // A new row that is not stored yet has no id.
    addCycle(QStringLiteral("stored"));
    // The appended row is changed but not stored, so it has no id and counts as no cycle. The
    // command shows the same message and opens no dialog.
    cycles.append();
    cycles.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("new"));
    dialogs.clear();
    save();
    EXPECT_EQ(dialogs.texts(), QStringList{kNoCycle});
    EXPECT_TRUE(namesIn(folder.path()).isEmpty());
}

TEST_F(SavePicture, AFileThatCannotBeCreatedRaisesTheErrorAndShowsNoSuccess)
{
    addCycle(QStringLiteral("n"));
    // A folder named taken.jpg sits where "taken" plus .jpg would go, and plain is a file, so
    // "plain/a" cannot be a path.
    QDir(folder.path()).mkdir(QStringLiteral("taken.jpg"));
    writeAll(path(QStringLiteral("plain")), "x");
    struct Case {
        QString chosen;
        QString reason;
    };
    const Case cases[] = {
        {path(QStringLiteral("missing/a")), QStringLiteral("No such file or directory")},
        {path(QStringLiteral("plain/a")), QStringLiteral("Not a directory")},
        {path(QStringLiteral("taken")), QStringLiteral("Is a directory")}, // a folder holds the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        dialogs.clear();
        dialogs.choose(c.chosen);
        // The error text names the chosen path with .jpg appended, followed by the system's
        // reason.
        EXPECT_EQ(errorOf([&] { save(); }),
                  QStringLiteral("Cannot create file \"%1.jpg\". %2").arg(c.chosen, c.reason));
        EXPECT_TRUE(dialogs.texts(Kind::Message).isEmpty());
    }
    // After all three failures, the folder holds only what the test made, and taken.jpg is still
    // empty.
    EXPECT_EQ(namesIn(folder.path()), (QStringList{QStringLiteral("plain"), QStringLiteral("taken.jpg")}));
    EXPECT_TRUE(namesIn(path(QStringLiteral("taken.jpg"))).isEmpty());
}

TEST_F(SavePicture, AFolderWithoutWritePermissionRaisesTheError)
{
    addCycle(QStringLiteral("n"));
    if (::geteuid() == 0) {
        // Permission bits do not stop root; no one may create files in /proc.
        dialogs.choose(QStringLiteral("/proc/a"));
        // Only the start of the message is compared; a reason just has to follow it.
        const QString message = errorOf([&] { save(); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create file \"/proc/a.jpg\". ")))
            << message.toStdString();
        EXPECT_GT(message.size(), QStringLiteral("Cannot create file \"/proc/a.jpg\". ").size()) << "with a reason";
        EXPECT_TRUE(dialogs.texts(Kind::Message).isEmpty());
        return;
    }
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("locked")));
    // The owner may list and enter the folder but not write to it, so creating a.jpg inside fails
    // with Permission denied.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    dialogs.choose(locked + QStringLiteral("/a"));
    EXPECT_EQ(errorOf([&] { save(); }),
              QStringLiteral("Cannot create file \"%1/a.jpg\". Permission denied").arg(locked));
    EXPECT_TRUE(dialogs.texts(Kind::Message).isEmpty());
    // Write permission is given back so that QTemporaryDir can remove the folder.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The old file's owner-only read and write mode is set first. After writePictureFile replaces the
// file, the owner bits must still match that mode, and neither group nor others may read it.
TEST(PictureFile, ReplacingKeepsThePermissionsOfTheOldFile)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("a.jpg"));
    writeAll(target, "old");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(target, mode));
    curve::writePictureFile(QImage(4, 3, QImage::Format_RGB32), target);
    EXPECT_EQ(readAll(target).left(2), QByteArray("BM"));
    EXPECT_EQ(QFile::permissions(target) & ~(QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), mode);
    EXPECT_EQ(QFile::permissions(target) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

} // namespace
