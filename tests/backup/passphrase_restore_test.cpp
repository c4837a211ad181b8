// Backup and restore with a passphrase, through the window: a backup takes the working file's key
// and says so; a chosen file with a passphrase of its own is asked about, whichever way its key was
// derived (Argon2id, or the engine's own for a backup made before), the keys of the passphrase
// reaching the restore helper through a pipe only; the restored file gets the key the working file
// has now.
#include "backup/restore_progress.h"
#include "backup_window_fixture.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/schema.h"
#include "modal_driver.h"
#include "temp_database.h"

#include <QProcessEnvironment>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

using namespace korimo;
using namespace korimo::testing;

namespace {

const QString kBackupKeyed = kBackupDone + QStringLiteral("\n备份文件使用您设置的密码加密，恢复时需要输入这个密码。");

Secret secretOf(const QString& text)
{
    QString copy = text;
    return Secret::fromText(copy);
}

// The notes of the file's cycles through a connection of its own keyed with the passphrase (the
// program's password when it is empty); "refused" when the key does not open it.
std::string notesWith(const QString& path, const QString& passphrase)
{
    Connection c;
    c.setConnectionString(BuildConnectionString(path));
    std::optional<DatabaseKey> key;
    if (!passphrase.isEmpty())
        key = DatabaseKey::forFile(path, secretOf(passphrase));
    c.useKey(key ? &*key : nullptr);
    try {
        Query q(c);
        q.setSql(QStringLiteral("select * from Comment order by 编号"));
        q.open();
        QStringList notes;
        for (q.first(); !q.eof(); q.next())
            notes << q.fieldByName(QStringLiteral("说明")).asText();
        return notes.join(QLatin1Char(',')).toStdString();
    } catch (const KeyRefused&) {
        return "refused";
    }
}

class PassphraseWindowTest : public WindowTest {
protected:
    ~PassphraseWindowTest() override { forgetFileKey(folder.dataFile()); }

    // The working file gets a passphrase, as "设置密码" gives it one; the program knows its key.
    void protect(const QString& passphrase)
    {
        folder.conn.disconnect();
        keyWithPassphrase(folder.dataFile(), passphrase);
        setFileKey(folder.dataFile(), DatabaseKey::forFile(folder.dataFile(), secretOf(passphrase)));
        folder.conn.connect();
    }
    void restore(const QString& chosen)
    {
        control<QLineEdit>(*window, "Edit2")->setText(chosen);
        dialogs.answer(true);
        click(control<QPushButton>(*window, "Button5"));
    }
};

} // namespace

TEST_F(PassphraseWindowTest, ABackupMadeWithAPassphraseNeedsItAndTheMessageSaysSo)
{
    protect(QStringLiteral("备份 backup"));
    const QString folderText = bakFolder();
    typeInto(control<QLineEdit>(*window, "Edit1"), folderText);
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(messages(), QStringList{kBackupKeyed});
    const QString backup = folderText + QStringLiteral("Data.mdb");
    EXPECT_EQ(notesWith(backup, QString()), "refused");
    EXPECT_EQ(notesWith(backup, QStringLiteral("备份 backu")), "refused");
    EXPECT_EQ(notesWith(backup, QStringLiteral("备份 backup")), "old 1,old 2");
}

// Every combination of a chosen file with or without a passphrase and a working file with or
// without one: the restored file always has the working file's key.
struct Combination {
    const char* name;
    QString chosen;  // the chosen file's passphrase; empty: the program's password
    QString working; // the working file's passphrase
    std::vector<std::optional<QString>> answers;
    QStringList asked;
    bool backupOfTheWorkingFile = false; // made by Korimo under the working file's passphrase
    KeyDerivation chosenKeyedAs = KeyDerivation::Argon2id;
};

void PrintTo(const Combination& c, std::ostream* os)
{
    *os << c.name;
}

const QString kP = QStringLiteral("甲 first");
const QString kQ = QStringLiteral("乙 second");

class RestoreCombination : public PassphraseWindowTest, public ::testing::WithParamInterface<Combination> { };

TEST_P(RestoreCombination, AskedForTheChosenFilesPassphraseTheRestoredFileKeepsTheWorkingFilesKey)
{
    const Combination& c = GetParam();
    if (!c.working.isEmpty())
        protect(c.working);
    QString chosen = restoreSource({QStringLiteral("new 1"), QStringLiteral("new 2"), QStringLiteral("new 3")});
    if (c.backupOfTheWorkingFile) {
        // A backup has the working file's key, salt and all.
        Connection from;
        from.setConnectionString(BuildConnectionString(chosen));
        const QString backup = folder.path(QStringLiteral("backup.mdb"));
        QFile(backup).open(QIODevice::WriteOnly);
        const std::optional<DatabaseKey> key = fileKey(folder.dataFile());
        from.copyTo(backup, &*key);
        chosen = backup;
    } else if (!c.chosen.isEmpty()) {
        keyWithPassphrase(chosen, c.chosen, c.chosenKeyedAs);
    }
    for (const std::optional<QString>& answer : c.answers)
        dialogs.givePassphrase(answer);
    restore(chosen);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Passphrase), c.asked);
    EXPECT_EQ(messages(), QStringList{kRestoreDone});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(notesWith(folder.dataFile(), c.working), "new 1,new 2,new 3");
    if (!c.working.isEmpty()) {
        EXPECT_EQ(notesWith(folder.dataFile(), QString()), "refused") << "not with the program's password";
    }
    // The replaced file, kept beside it, keeps its key too.
    EXPECT_EQ(notesWith(keptCopyFor(folder.dataFile()), c.working), "old 1,old 2");
    EXPECT_EQ(namesIn(folder.dataFolder()), (QStringList{QStringLiteral("Data.mdb"), QStringLiteral("Data.mdb.bak")}));
}

INSTANTIATE_TEST_SUITE_P(
    Restore, RestoreCombination,
    ::testing::Values(Combination{"PassphraseBackupIntoAFileWithout",
                                  kP,
                                  QString(),
                                  {QStringLiteral("wrong"), kP},
                                  {kAskPassphrase, kWrongPassphrase}},
                      Combination{"BackupWithoutIntoAFileWithAPassphrase", QString(), kQ, {}, {}},
                      Combination{"PassphraseBackupIntoAFileWithAnother", kP, kQ, {kP}, {kAskPassphrase}},
                      Combination{"BackupUnderTheWorkingFilesOwnPassphrase", kQ, kQ, {}, {}, true},
                      Combination{"OldPassphraseBackupIntoAFileWithout",
                                  kP,
                                  QString(),
                                  {QStringLiteral("wrong"), kP},
                                  {kAskPassphrase, kWrongPassphrase},
                                  false,
                                  KeyDerivation::Engine},
                      Combination{"OldPassphraseBackupIntoAFileWithAnother",
                                  kP,
                                  kQ,
                                  {kP},
                                  {kAskPassphrase},
                                  false,
                                  KeyDerivation::Engine},
                      Combination{"OldBackupUnderTheWorkingFilesOwnPassphrase",
                                  kQ,
                                  kQ,
                                  {kQ},
                                  {kAskPassphrase},
                                  false,
                                  KeyDerivation::Engine}),
    [](const ::testing::TestParamInfo<Combination>& named) { return std::string(named.param.name); });

TEST_F(PassphraseWindowTest, ARestoreWhosePassphraseIsNotGivenChangesNothing)
{
    const QString chosen = restoreSource({QStringLiteral("new")});
    keyWithPassphrase(chosen, kP);
    dialogs.givePassphrase(std::nullopt);
    restore(chosen);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Passphrase), QStringList{kAskPassphrase});
    EXPECT_EQ(messages(), QStringList{failedBecause(kPassphraseNotGiven)});
    expectWorkingFileKept();
}

// The working file itself, chosen while it has a passphrase: the program knows its key.
TEST_F(PassphraseWindowTest, TheWorkingFileItselfIsRestoredWithoutAQuestion)
{
    protect(kQ);
    restore(folder.dataFile());
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Passphrase).isEmpty());
    EXPECT_EQ(messages(), QStringList{kRestoreDone});
    EXPECT_EQ(notesWith(folder.dataFile(), kQ), "old 1,old 2");
}

// The passphrase never appears on the helper's command line or in its environment, where other
// programs of the machine could read it, nor do its keys: a stand-in for the helper records both,
// then becomes the real helper, which can only have had the keys from the pipe.
TEST_F(PassphraseWindowTest, TheHelperGetsThePassphraseThroughAPipeOnly)
{
    protect(kQ);
    const QString chosen = restoreSource({QStringLiteral("piped")});
    keyWithPassphrase(chosen, kP);
    const QString record = folder.path(QStringLiteral("helper-record"));
    qputenv("KORIMO_TEST_HELPER_RECORD", QFile::encodeName(record));
    backup::setRestoreHelper(QStringLiteral(HELPER_STAND_IN), backup::kRestoreHelperTimeLimitMs);
    dialogs.givePassphrase(kP);
    restore(chosen);
    qunsetenv("KORIMO_TEST_HELPER_RECORD");
    useTheRestoreHelper();

    EXPECT_EQ(messages(), QStringList{kRestoreDone});
    EXPECT_EQ(notesWith(folder.dataFile(), kQ), "piped");
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray seen = f.readAll();
    EXPECT_TRUE(seen.contains("--argv--")) << "the stand-in ran";
    const QByteArray passphrase = kP.toUtf8();
    for (const QByteArray& form : {passphrase, passphrase.toHex(), QByteArray("first")})
        EXPECT_FALSE(seen.contains(form)) << form.toStdString();
    // Nor the key of the working file, nor the key the passphrase gave the chosen file.
    const QByteArray key = QByteArray(fileKey(folder.dataFile())->engineForm().data() + 2, 64);
    EXPECT_FALSE(seen.contains(key));
    const QByteArray chosenKey = QByteArray(DatabaseKey::forFile(chosen, secretOf(kP)).engineForm().data() + 2, 64);
    EXPECT_FALSE(seen.contains(chosenKey));
}

// A restore that runs longer than half a second shows how far it has got, while the windows
// behind go on repainting. The stand-in for the helper waits a second before it starts.
TEST_F(PassphraseWindowTest, ALongRestoreShowsItsProgressWhileTheWindowsRepaint)
{
    const QString chosen = restoreSource({QStringLiteral("slow")});
    qputenv("KORIMO_TEST_HELPER_DELAY_MS", "1200");
    backup::setRestoreHelper(QStringLiteral(HELPER_STAND_IN), backup::kRestoreHelperTimeLimitMs);
    bool progressShown = false;
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) { }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    window->installEventFilter(&counter);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (visibleWindow<backup::TFrmRestoreProgress>() != nullptr)
            progressShown = true;
        window->update();
    });
    poll.start();
    restore(chosen);
    poll.stop();
    qunsetenv("KORIMO_TEST_HELPER_DELAY_MS");
    useTheRestoreHelper();
    EXPECT_TRUE(progressShown);
    EXPECT_GT(paints, 3);
    EXPECT_EQ(messages(), QStringList{kRestoreDone});
    EXPECT_EQ(visibleWindow<backup::TFrmRestoreProgress>(), nullptr) << "gone with the restore";
}
