// The copy a restore or a key change kept of the working file (Data.mdb.bak) has the working file's
// key once a start has looked: one under the program's password, which anyone who knows the
// program can read, takes the working file's passphrase; one under a passphrase the program does
// not know is kept under a name of its own, and the user is told.
#include "privacy/kept_copy.h"

#include "file_contents.h"
#include "peer_process.h"
#include "privacy/unlock_window.h"
#include "scripted_dialogs.h"
#include "working_folder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace korimo;
using namespace korimo::testing;
using korimo::privacy::KeptCopyAtStart;
using korimo::privacy::settleKeptCopyAtStart;

namespace {

// Which key a kept copy is made under.
enum class KeptUnder { TheWorkingFilesKey, TheProgramsPassword, AnOlderPassphrase };

// A working file, with passphrase when one is given (the program knows its key, as after the
// question at the start), and a kept copy of it under the key asked for.
void prepare(WorkingFolder& folder, const QString& passphrase, KeptUnder under)
{
    folder.conn.disconnect();
    std::optional<DatabaseKey> key;
    if (!passphrase.isEmpty()) {
        keyWithPassphrase(folder.dataFile(), passphrase);
        key = DatabaseKey::forFile(folder.dataFile(), secretOf(passphrase));
    }
    Connection c;
    c.setConnectionString(BuildConnectionString(folder.dataFile()));
    c.useKey(key ? &*key : nullptr);
    const QString kept = keptCopyFor(folder.dataFile());
    QFile(kept).open(QIODevice::WriteOnly);
    if (under == KeptUnder::TheWorkingFilesKey) {
        c.copyTo(kept, key ? &*key : nullptr);
    } else if (under == KeptUnder::TheProgramsPassword) {
        c.copyTo(kept, nullptr);
    } else {
        const DatabaseKey older = DatabaseKey::forNewFile(secretOf(QStringLiteral("以前 before")));
        c.copyTo(kept, &older);
    }
    c.disconnect();
    if (key)
        setFileKey(folder.dataFile(), *key);
}

std::string namesBesideTheLog(const QString& folder)
{
    QStringList names = namesIn(folder);
    names.removeAll(QStringLiteral("Data.mdb-wal"));
    names.removeAll(QStringLiteral("Data.mdb-shm"));
    return names.join(QLatin1Char(' ')).toStdString();
}

} // namespace

TEST(KeptCopyAtStart, TakesTheWorkingFilesKeyOrIsKeptUnderANameOfItsOwn)
{
    struct Case {
        const char* what;
        QString passphrase; // the working file's; empty: the program's password
        KeptUnder under;
        KeptCopyAtStart result;
        std::string files;
    };
    const Case cases[] = {
        {"under the program's password while the working file has a passphrase", QStringLiteral("甲 first"),
         KeptUnder::TheProgramsPassword, KeptCopyAtStart::Repaired, "Data.mdb Data.mdb.bak"},
        {"under an older passphrase", QStringLiteral("甲 first"), KeptUnder::AnOlderPassphrase,
         KeptCopyAtStart::SetAside, "Data.mdb Data.mdb.旧密码.bak"},
        {"under the working file's passphrase", QStringLiteral("甲 first"), KeptUnder::TheWorkingFilesKey,
         KeptCopyAtStart::Fine, "Data.mdb Data.mdb.bak"},
        {"under the program's password as the working file", QString(), KeptUnder::TheWorkingFilesKey,
         KeptCopyAtStart::Fine, "Data.mdb Data.mdb.bak"},
        // A normal start does not look further: this takes a key derivation, and a kept copy under a
        // passphrase is no more open to others than the working file.
        {"under a passphrase while the working file has the program's password", QString(),
         KeptUnder::AnOlderPassphrase, KeptCopyAtStart::Fine, "Data.mdb Data.mdb.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder folder;
        prepare(folder, c.passphrase, c.under);
        const QString kept = keptCopyFor(folder.dataFile());
        const QByteArray before = readAll(kept);

        ScriptedDialogs dialogs;
        EXPECT_EQ(settleKeptCopyAtStart(folder.dataFile()), c.result);
        EXPECT_EQ(namesBesideTheLog(folder.folder()), c.files);
        if (c.result == KeptCopyAtStart::SetAside) {
            const QString aside = folder.folder() + QStringLiteral("/Data.mdb.旧密码.bak");
            EXPECT_EQ(readAll(aside), before) << "kept as it was";
            EXPECT_EQ(dialogs.texts(),
                      QStringList(privacy::kKeptCopySetAside.arg(QStringLiteral("Data.mdb.旧密码.bak"))));
            continue;
        }
        EXPECT_EQ(dialogs.texts(), QStringList());
        if (c.under != KeptUnder::TheProgramsPassword) {
            EXPECT_EQ(readAll(kept), before) << "untouched";
        }
        if (c.under != KeptUnder::AnOlderPassphrase) {
            EXPECT_EQ(opensWith(kept, c.passphrase), c.passphrase.isEmpty() ? "program" : "passphrase");
            EXPECT_EQ(dayRowsIn(kept, c.passphrase), 59);
        }
    }
}

TEST(KeptCopyAtStart, ANameTakenAlreadyIsNeverReplaced)
{
    WorkingFolder folder;
    const QString passphrase = QStringLiteral("甲 first");
    prepare(folder, passphrase, KeptUnder::AnOlderPassphrase);
    const QString taken = folder.folder() + QStringLiteral("/Data.mdb.旧密码.bak");
    writeAll(taken, "the user's own");
    const QByteArray before = readAll(keptCopyFor(folder.dataFile()));

    ScriptedDialogs dialogs;
    EXPECT_EQ(settleKeptCopyAtStart(folder.dataFile()), KeptCopyAtStart::SetAside);
    EXPECT_EQ(readAll(taken), QByteArray("the user's own"));
    EXPECT_EQ(readAll(folder.folder() + QStringLiteral("/Data.mdb.旧密码2.bak")), before);
    EXPECT_EQ(dialogs.texts(), QStringList(privacy::kKeptCopySetAside.arg(QStringLiteral("Data.mdb.旧密码2.bak"))));
}

// Another running copy may be changing the key at this moment: its files are not the start's to
// put right. The next start alone with the file does it.
TEST(KeptCopyAtStart, NothingChangesWhileAnotherCopyHasTheFileOpen)
{
    WorkingFolder folder;
    prepare(folder, QString(), KeptUnder::TheWorkingFilesKey);
    // A change killed once it had set the kept copy aside.
    const QString kept = keptCopyFor(folder.dataFile());
    const QString aside = privacy::keptCopyAsideFor(folder.dataFile());
    ASSERT_TRUE(QFile::rename(kept, aside));

    PeerProcess other;
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    EXPECT_EQ(settleKeptCopyAtStart(folder.dataFile()), KeptCopyAtStart::NotNow);
    EXPECT_TRUE(QFileInfo(aside).isFile());
    EXPECT_FALSE(QFileInfo::exists(kept));
    ASSERT_EQ(other.close(), QStringLiteral("ok"));

    EXPECT_EQ(settleKeptCopyAtStart(folder.dataFile()), KeptCopyAtStart::Repaired);
    EXPECT_FALSE(QFileInfo::exists(aside));
    EXPECT_EQ(dayRowsIn(kept, QString()), 59);
}

// The start runs it once the working file's key is known, before the main window opens the file.
TEST(KeptCopyAtStart, TheStartLooksBeforeTheMainWindow)
{
    WorkingFolder folder;
    prepare(folder, QString(), KeptUnder::TheWorkingFilesKey);
    const QString kept = keptCopyFor(folder.dataFile());
    ASSERT_TRUE(QFile::rename(kept, privacy::keptCopyAsideFor(folder.dataFile())));

    ScriptedDialogs dialogs;
    EXPECT_TRUE(privacy::unlockWorkingFile(folder.dataFile()));
    EXPECT_EQ(namesBesideTheLog(folder.folder()), "Data.mdb Data.mdb.bak");
    EXPECT_EQ(dayRowsIn(kept, QString()), 59);
    // The main window's connect works on the file as before.
    folder.conn.connect();
    EXPECT_EQ(folder.conn.valueText(QStringLiteral("select count(*) from Comment")), QStringLiteral("2"));
}
