// The working file is encrypted anew with the key of the user's passphrase, another one, or the
// program's password again, through the program's connection, never risking the file.
#include "privacy/working_key.h"

#include "data/query.h"
#include "peer_process.h"
#include "platform/process.h"
#include "privacy/kept_copy.h"
#include "scripted_dialogs.h"
#include "working_folder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;
using korimo::privacy::changeWorkingKey;
using korimo::privacy::KeyChange;
using korimo::privacy::KeyChangeStep;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(WorkingKey, SetChangeAndRemoveKeepEveryRowAndTheFileOpensWithTheNewKeyAlone)
{
    WorkingFolder folder;
    // The main window's queries stay open across the change and go on storing into the file.
    Query days(folder.conn);
    days.setSql(QStringLiteral("select * from Heat where 编号=1 order by 序号"));
    days.open();

    struct Change {
        const char* what;
        QString passphrase; // empty: back to the program's password
        std::string opens;
    };
    const Change changes[] = {
        {"set", QStringLiteral("苹果 apple 7"), "passphrase"},
        {"change", QStringLiteral("另一个 other"), "passphrase"},
        {"remove", QString(), "program"},
    };
    QString previous;
    int reading = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        std::optional<DatabaseKey> key;
        if (!c.passphrase.isEmpty())
            key = DatabaseKey::forNewFile(secretOf(c.passphrase));
        std::vector<KeyChangeStep> steps;
        QString why;
        ASSERT_EQ(changeWorkingKey(folder, key ? &*key : nullptr, &why, [&](KeyChangeStep s) { steps.push_back(s); }),
                  KeyChange::Done)
            << why.toStdString();
        EXPECT_EQ(steps,
                  (std::vector<KeyChangeStep>{KeyChangeStep::Held, KeyChangeStep::Copied, KeyChangeStep::Checked,
                                              KeyChangeStep::Replaced, KeyChangeStep::Reopened}));
        EXPECT_EQ(opensWith(folder.dataFile(), c.passphrase), c.opens);
        if (!previous.isEmpty()) {
            EXPECT_THROW(checkFileKey(folder.dataFile(), DatabaseKey::forFile(folder.dataFile(), secretOf(previous))),
                         KeyRefused)
                << "the old passphrase is gone";
        }
        EXPECT_EQ(fileKey(folder.dataFile()).has_value(), !c.passphrase.isEmpty());

        // Every row is there, and the program goes on working on the file.
        EXPECT_EQ(heatRows(folder.conn), 59);
        days.edit();
        days.fieldByName(QStringLiteral("体温")).setAsFloat(36.0 + ++reading / 10.0);
        days.post();
        Connection fresh;
        fresh.setConnectionString(BuildConnectionString(folder.dataFile()));
        EXPECT_EQ(fresh.valueText(QStringLiteral("select 体温 from Heat where 编号=1 and 序号=1")).toDouble(),
                  36.0 + reading / 10.0);
        EXPECT_EQ(filesIn(folder.folder()).join(QLatin1Char(' ')).toStdString(), "Data.mdb Data.mdb-shm Data.mdb-wal")
            << "no copy is left beside it";
        previous = c.passphrase;
    }
}

TEST(WorkingKey, RefusedWhileAnotherCopyHasTheFileOpenWithNothingChanged)
{
    WorkingFolder folder;
    PeerProcess other;
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    const DatabaseKey key = DatabaseKey::forNewFile(secretOf(QStringLiteral("secret")));
    QString why;
    EXPECT_EQ(changeWorkingKey(folder, &key, &why), KeyChange::Refused);
    EXPECT_EQ(why, QStringLiteral("数据文件正被另一个程序使用，请稍后再试（database is locked）"));
    EXPECT_FALSE(fileKey(folder.dataFile()).has_value());
    EXPECT_EQ(opensWith(folder.dataFile(), QString()), "program");
    // Both copies go on as before.
    EXPECT_EQ(other.exec(QStringLiteral("insert into Comment (说明) values ('theirs')")), QStringLiteral("ok"));
    EXPECT_EQ(folder.conn.valueText(QStringLiteral("select count(*) from Comment")), QStringLiteral("3"));
    folder.conn.execute(QStringLiteral("insert into Comment (说明) values ('mine')"));
    EXPECT_EQ(other.count(QStringLiteral("select * from Comment")), 4);
}

// Another copy that holds the file so that it cannot even be opened (in the middle of its own
// restore or key change) is another copy holding it all the same: refused, not failed.
TEST(WorkingKey, RefusedWhileAnotherCopyHoldsTheFileSoThatItDoesNotOpen)
{
    WorkingFolder folder;
    // At start, before the main window holds the file, the change opens a connection of its own.
    folder.conn.disconnect();
    Connection other;
    other.setConnectionString(BuildConnectionString(folder.dataFile()));
    other.lockExclusively();
    Connection::setBusyWait(50);
    const DatabaseKey key = DatabaseKey::forNewFile(secretOf(QStringLiteral("secret")));
    QString why;
    const KeyChange result = changeWorkingKey(folder, &key, &why);
    Connection::setBusyWait(2000);
    EXPECT_EQ(result, KeyChange::Refused);
    EXPECT_EQ(why, QStringLiteral("数据文件正被另一个程序使用，请稍后再试（database is locked）"));
    other.disconnect();
    EXPECT_FALSE(fileKey(folder.dataFile()).has_value());
    EXPECT_EQ(opensWith(folder.dataFile(), QString()), "program");
}

// The copy a restore kept of the file it replaced is the user's data as well.
TEST(WorkingKey, TheCopyARestoreKeptTakesTheNewKeyWhenItHadTheOldOne)
{
    WorkingFolder folder;
    const QString kept = keptCopyFor(folder.dataFile());
    keepACopy(folder.dataFile(), QString());
    const DatabaseKey key = DatabaseKey::forNewFile(secretOf(QStringLiteral("pass A")));
    ASSERT_EQ(changeWorkingKey(folder, &key), KeyChange::Done);
    EXPECT_EQ(opensWith(kept, QStringLiteral("pass A")), "passphrase");
    EXPECT_EQ(filesBesideTheLog(folder.folder()).join(QLatin1Char(' ')).toStdString(), "Data.mdb Data.mdb.bak");

    // One that does not open with the working file's key is not the program's to change.
    QTemporaryDir other;
    const QString foreign = other.filePath(QStringLiteral("foreign.mdb"));
    createDatabaseFile(foreign, QStringLiteral("pass Z"));
    QFile::remove(kept);
    QFile::copy(foreign, kept);
    const QByteArray before = fileBytes(kept);
    const DatabaseKey next = DatabaseKey::forNewFile(secretOf(QStringLiteral("pass B")));
    ASSERT_EQ(changeWorkingKey(folder, &next), KeyChange::Done);
    EXPECT_EQ(fileBytes(kept), before);
    EXPECT_EQ(opensWith(folder.dataFile(), QStringLiteral("pass B")), "passphrase");
}

// One under the program's password while the working file has a passphrase, as a change killed
// halfway used to leave it, is open to anyone who knows the program: it takes the new key too.
TEST(WorkingKey, AKeptCopyUnderTheProgramsPasswordTakesTheNewKeyToo)
{
    WorkingFolder folder;
    folder.conn.disconnect();
    keyWithPassphrase(folder.dataFile(), QStringLiteral("旧 old"));
    keepACopy(folder.dataFile(), QStringLiteral("旧 old"), true);
    setFileKey(folder.dataFile(), DatabaseKey::forFile(folder.dataFile(), secretOf(QStringLiteral("旧 old"))));
    const QString kept = keptCopyFor(folder.dataFile());
    ASSERT_EQ(opensWith(kept, QString()), "program");

    const DatabaseKey key = DatabaseKey::forNewFile(secretOf(QStringLiteral("新 new")));
    std::vector<KeyChangeStep> steps;
    ASSERT_EQ(changeWorkingKey(folder, &key, nullptr, [&](KeyChangeStep s) { steps.push_back(s); }), KeyChange::Done);
    EXPECT_EQ(steps,
              (std::vector<KeyChangeStep>{KeyChangeStep::Held, KeyChangeStep::Copied, KeyChangeStep::Checked,
                                          KeyChangeStep::KeptCopyCopied, KeyChangeStep::KeptCopySetAside,
                                          KeyChangeStep::KeptCopyReplaced, KeyChangeStep::Replaced,
                                          KeyChangeStep::Reopened}));
    EXPECT_EQ(opensWith(kept, QStringLiteral("新 new")), "passphrase");
    EXPECT_EQ(dayRowsIn(kept, QStringLiteral("新 new")), 59);
    EXPECT_EQ(filesBesideTheLog(folder.folder()).join(QLatin1Char(' ')).toStdString(), "Data.mdb Data.mdb.bak");
}
