/*
 * Tests importKorimoData, which copies a chosen Korimo file into a new one. The fixture builds
 * source files in a per-test temporary folder: korimoFile writes a known file of cycles and days,
 * korimoFileWith changes that file with one statement, and importError imports into fresh.mdb and
 * returns the text of whatever was thrown. The tests check that rows, ids, the highest id given
 * out and the declared column types arrive, and that a source holding anything beyond the two
 * tables and their columns is refused with a reason naming it.
 */
#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/import.h"
#include "data/query.h"
#include "data/schema.h"
#include "temp_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace korimo;
using korimo::testing::rowsIn;

namespace {

// Each test gets its own QTemporaryDir, which is removed with the fixture, so files from one test
// never reach the next.
class ImportTest : public ::testing::Test {
protected:
    QString at(const QString& name) const { return dir.filePath(name); }
    // A Korimo file with two cycles and their days, one deleted cycle's id given out already.
    QString korimoFile()
    {
        const QString path = at(QStringLiteral("chosen.mdb"));
        // Created with the program's own password, so the plain connection string from
        // BuildConnectionString opens it without a key.
        createDatabaseFile(path, QLatin1String(kDatabasePassword));
        Connection c;
        c.setConnectionString(BuildConnectionString(path));
        // The three cycles take ids 1, 2 and 3. Deleting the third leaves 3 as the highest id
        // given out although no row holds it, which the first test checks is carried over.
        c.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (40179, 28, 'a'), "
                                 "(40210, 30, 'b, \"quoted\"'), (40240, 27, 'deleted')"));
        c.execute(QStringLiteral("delete from Comment where 说明='deleted'"));
        // Cycle 1 gets two days and cycle 2 one. Edge values ride along: a null remark, an empty
        // remark, and a temperature of 0.
        c.execute(QStringLiteral("insert into Heat (编号, 序号, 日期, 体温, 月经, 备注) values "
                                 "(1, 1, 40179, 36.55, '√', '感冒'), (1, 2, 40180, 36.4, '－', null), "
                                 "(2, 1, 40210, 0, '－', '')"));
        return path;
    }
    // A Korimo file changed by one statement before it is chosen.
    QString korimoFileWith(const QString& sql)
    {
        const QString path = korimoFile();
        Connection c;
        c.setConnectionString(BuildConnectionString(path));
        c.execute(sql);
        return path;
    }
    QString importError(const QString& source)
    {
        // The target is removed first, so every call imports to a path with no file on it.
        QFile::remove(at(QStringLiteral("fresh.mdb")));
        try {
            importKorimoData(source, at(QStringLiteral("fresh.mdb")));
        } catch (const Error& e) {
            return e.message();
        } catch (const PassphraseWanted& e) {
            return QString::fromUtf8(e.what());
        }
        // An empty string means the import succeeded. A case in the refusal test whose import
        // succeeds then fails, because its reason is not contained in it.
        return {};
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ImportTest, AKorimoFileArrivesWithEveryRowItsIdsAndItsHighestId)
{
    const QString fresh = at(QStringLiteral("fresh.mdb"));
    importKorimoData(korimoFile(), fresh);
    // Two, not three: the cycle deleted in korimoFile does not come back.
    EXPECT_EQ(rowsIn(fresh, QStringLiteral("select * from Comment")), 2);
    EXPECT_EQ(
        rowsIn(fresh, QStringLiteral("select * from Comment where 编号=2 and 说明='b, \"quoted\"' and 天数=28+2")), 1);
    EXPECT_EQ(rowsIn(fresh, QStringLiteral("select * from Heat")), 3);
    // 同房 is never written by korimoFile, yet the test expects it to be '－' after the import.
    EXPECT_EQ(rowsIn(fresh,
                     QStringLiteral("select * from Heat where 编号=1 and 序号=1 and 体温=36.55 and 月经='√' and "
                                    "同房='－' and 备注='感冒'")),
              1);
    // Exactly one: the null remark stays null, while the third day's empty remark is not null.
    EXPECT_EQ(rowsIn(fresh, QStringLiteral("select * from Heat where 备注 is null")), 1);
    EXPECT_TRUE(isKorimoDatabase(fresh));

    // The id of the cycle deleted before the backup is never given out again.
    Connection c;
    c.setConnectionString(BuildConnectionString(fresh));
    Query q(c);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open();
    // The new row is given no 编号, so the file assigns it. Getting 4 rather than 3 shows the
    // highest id came across, not just the highest id left in the rows.
    q.append();
    q.fieldByName(QStringLiteral("天数")).setAsInteger(5);
    q.post();
    EXPECT_EQ(q.fieldByName(QStringLiteral("编号")).asInteger(), 4);
    q.close();
    Query check(c);
    // SQLite's integrity check returns the single row "ok" when the file is sound.
    check.setSql(QStringLiteral("PRAGMA integrity_check"));
    check.open();
    EXPECT_EQ(check.field(0).asText(), QStringLiteral("ok"));
}

TEST_F(ImportTest, ValuesAreConvertedToTheDeclaredTypes)
{
    // A file written by another tool, its columns declared without types: whole numbers stored
    // as reals, a temperature as a whole number, a remark as a number.
    const QString source = at(QStringLiteral("untyped.mdb"));
    createDatabaseFile(source, QLatin1String(kDatabasePassword));
    {
        Connection c;
        c.setConnectionString(BuildConnectionString(source));
        c.execute(QStringLiteral("drop table Heat"));
        c.execute(QStringLiteral("create table Heat (编号, 序号, 日期, 体温, 月经, 同房, 备注)"));
        c.execute(QStringLiteral("insert into Comment (编号, 起始日期, 天数) values (2, 40209, 28)"));
        // Worked through: 2.0 must arrive as integer 2, 37 as real 37, and the remark 36.5 as the
        // text '36.5'.
        c.execute(QStringLiteral("insert into Heat values (2.0, 3.0, 40211.0, 37, '－', '－', 36.5)"));
    }
    // Columns declared without a type keep each value's own storage class. This assertion proves
    // the source really holds the wrong classes, so the check after the import cannot pass
    // trivially.
    ASSERT_EQ(rowsIn(source,
                     QStringLiteral("select * from Heat where typeof(编号)='real' and typeof(体温)='integer' "
                                    "and typeof(备注)='real'")),
              1);
    const QString fresh = at(QStringLiteral("fresh.mdb"));
    importKorimoData(source, fresh);
    EXPECT_EQ(rowsIn(fresh,
                     QStringLiteral("select * from Heat where typeof(编号)='integer' and typeof(序号)='integer' "
                                    "and typeof(体温)='real' and typeof(备注)='text' "
                                    "and 编号=2 and 序号=3 and 日期=40211 and 体温=37 and 备注='36.5'")),
              1);
}

// Anything a Korimo database does not hold could act when the restored file is next used (a
// trigger deleting every row on the next edit) or break the program's reading of it.
TEST_F(ImportTest, AnythingBeyondTheTwoTablesAndTheirColumnsIsRefused)
{
    // Each case makes a source; its reason only needs to appear somewhere in the import's message.
    const struct {
        const char* what;
        std::function<QString()> make;
        const char* reason;
    } cases[] = {
        {"trigger",
         [&] {
             return korimoFileWith(QStringLiteral(
                 "create trigger wipe after update on Heat begin delete from Heat; delete from Comment; end"));
         },
         "触发器“wipe”"},
        {"view", [&] { return korimoFileWith(QStringLiteral("create view v as select * from Heat")); }, "视图“v”"},
        {"other table", [&] { return korimoFileWith(QStringLiteral("create table Notes (x)")); }, "表“Notes”"},
        {"other index", [&] { return korimoFileWith(QStringLiteral("create index Heat_Temp on Heat (体温)")); },
         "索引“Heat_Temp”"},
        {"extra column", [&] { return korimoFileWith(QStringLiteral("alter table Comment add column 周期 INTEGER")); },
         "表Comment的列与本系统的数据文件不同"},
        {"missing column",
         [&] {
             const QString path = at(QStringLiteral("missing.mdb"));
             Connection c;
             createDatabaseFile(path, QLatin1String(kDatabasePassword));
             c.setConnectionString(BuildConnectionString(path));
             c.execute(QStringLiteral("drop table Heat"));
             // Heat is rebuilt with three of its columns, so it lacks 日期, 月经, 同房 and 备注.
             c.execute(QStringLiteral("create table Heat (编号 INTEGER, 序号 INTEGER, 体温 FLOAT)"));
             return path;
         },
         "表Heat的列与本系统的数据文件不同"},
        {"no Heat table", [&] { return korimoFileWith(QStringLiteral("drop table Heat")); },
         "文件不是本系统的数据文件"},
        {"full-text table",
         [&] {
             const QString path = at(QStringLiteral("fts.mdb"));
             Connection c;
             createDatabaseFile(path, QLatin1String(kDatabasePassword));
             c.setConnectionString(BuildConnectionString(path));
             c.execute(QStringLiteral("drop table Comment"));
             // The virtual table has Comment's own name and columns, so the refusal has to come
             // from the table's kind, not from its columns.
             c.execute(QStringLiteral("create virtual table Comment using fts4(编号, 起始日期, 天数, 说明)"));
             return path;
         },
         "表Comment不是普通的表"},
        {"text in a number column",
         [&] { return korimoFileWith(QStringLiteral("update Comment set 天数='twenty' where 编号=1")); },
         "第1个周期的天数是文字"},
        {"fraction in a whole-number column",
         [&] { return korimoFileWith(QStringLiteral("update Heat set 序号=1.5 where 编号=1 and 序号=2")); },
         "第2条体温记录的序号为1.5，应为整数"},
        {"binary data", [&] { return korimoFileWith(QStringLiteral("update Comment set 说明=x'00ff' where 编号=1")); },
         "第1个周期的说明是二进制数据"},
        {"text file",
         [&] {
             QFile f(at(QStringLiteral("text.mdb")));
             f.open(QIODevice::WriteOnly);
             f.write("Comment Heat\n");
             return f.fileName();
         },
         "not a database"},
        {"empty file",
         [&] {
             QFile f(at(QStringLiteral("empty.mdb")));
             f.open(QIODevice::WriteOnly);
             // The file is opened for writing but nothing is written, leaving zero bytes.
             return f.fileName();
         },
         "Unrecognized database format"},
        // A file keyed with a password of its own may be a backup with a passphrase: asked for.
        {"another password",
         [&] {
             // A file under a password other than the program's is treated as a possible backup
             // with a passphrase. It is not reported as damaged.
             createDatabaseFile(at(QStringLiteral("foreign.mdb")), QStringLiteral("another"));
             return at(QStringLiteral("foreign.mdb"));
         },
         "所选文件设置了密码"},
        {"file cut short",
         [&] {
             const QString path = korimoFile();
             Connection c;
             c.setConnectionString(BuildConnectionString(path));
             // Three hundred remarks of 200 characters make about 60,000 bytes of text, far past
             // the 3 KiB the file is cut to below. Pages the file's structure points to are then
             // gone, and the engine reports the file as malformed.
             for (int i = 0; i < 300; ++i)
                 c.execute(
                     QStringLiteral("insert into Comment (说明) values ('%1')").arg(QString(200, QLatin1Char('x'))));
             // The connection is ended before the cut, so the file is resized while no connection
             // from this case holds it.
             c.disconnect();
             QFile f(path);
             f.resize(3 * 1024);
             return path;
         },
         "malformed"},
    };
    for (const auto& c : cases) {
        const QString source = c.make();
        const QString why = importError(source);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.what << ": " << why.toStdString();
        // korimoFile always writes chosen.mdb, so removing it lets the next case build that file
        // afresh.
        QFile::remove(at(QStringLiteral("chosen.mdb")));
    }
}
