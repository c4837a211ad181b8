// A working file with a passphrase is asked about at start-up, in a window of its own, before the
// main window: wrong is said and asked again, right opens the file, 取消 ends the start and touches
// nothing. A missing or damaged file is not asked about. A file keyed the old way (the engine's own
// derivation) opens with its passphrase too, and is keyed anew with Argon2id's key at once.
#include "privacy/unlock_window.h"

#include "controls.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/query.h"
#include "data/working_file.h"
#include "modal_driver.h"
#include "peer_process.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;
using korimo::privacy::TFrmUnlock;
using korimo::privacy::unlockWorkingFile;

namespace {

const QString kPassphrase = QStringLiteral("春眠不觉晓 spring 1");

// A folder with a working file holding one cycle, keyed with the passphrase; this process does
// not know the key yet, as a program just started.
struct KeyedFile {
    explicit KeyedFile(KeyDerivation how = KeyDerivation::Argon2id)
    {
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        path = dataFilePath(dir.path() + QLatin1Char('/'));
        TempDatabase fresh;
        QFile::copy(fresh.path(), path);
        {
            Connection conn;
            conn.setConnectionString(BuildConnectionString(path));
            storeCycle(conn, QDate(2026, 4, 1), 28, QStringLiteral("四月"));
        }
        keyWithPassphrase(path, kPassphrase, how);
    }
    ~KeyedFile() { forgetFileKey(path); }

    // A kept copy beside it, as a restore leaves one, with the working file's key.
    void keepACopy() const
    {
        const DatabaseKey key = keyOf(path, kPassphrase, how());
        setFileKey(path, key);
        Connection conn;
        conn.setConnectionString(BuildConnectionString(path));
        QFile(keptCopyFor(path)).open(QIODevice::WriteOnly);
        conn.copyTo(keptCopyFor(path), &key);
        conn.disconnect();
        forgetFileKey(path);
    }
    KeyDerivation how() const
    {
        return opensWith(path, kPassphrase, KeyDerivation::Engine) ? KeyDerivation::Engine : KeyDerivation::Argon2id;
    }

    static DatabaseKey keyOf(const QString& file, const QString& passphrase, KeyDerivation how)
    {
        QString text = passphrase;
        return DatabaseKey::forFile(file, Secret::fromText(text), how);
    }
    // Whether the file opens with the key of the passphrase derived as how says.
    static bool opensWith(const QString& file, const QString& passphrase, KeyDerivation how)
    {
        try {
            checkFileKey(file, keyOf(file, passphrase, how));
            return true;
        } catch (const KeyRefused&) {
            return false;
        }
    }

    QTemporaryDir dir;
    QString path;
};

QByteArray fingerprint(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
        + QFileInfo(path).lastModified().toString(Qt::ISODateWithMs).toUtf8();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

int cyclesThroughTheDataLayer(const QString& path)
{
    Connection conn;
    conn.setConnectionString(BuildConnectionString(path));
    Query q(conn);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open();
    return q.recordCount();
}

// Answers the question with each text in turn, once the window is no longer busy. Asked once more
// after the last, it cancels: the start then ends, which the test sees, rather than hanging.
void answerWith(const QStringList& texts)
{
    // Owned by the application, so that a test that ends before the last tick leaves no timer
    // behind at exit.
    auto* timer = new QTimer(QCoreApplication::instance());
    auto given = std::make_shared<int>(0);
    auto answered = std::make_shared<QPointer<TFrmUnlock>>();
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, given, answered, texts] {
        // Done once the window that had the last answer has gone: a later question is another's.
        if (*given == texts.size() && (answered->isNull() || !(*answered)->isVisible())) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        TFrmUnlock* w = visibleWindow<TFrmUnlock>();
        if (w == nullptr || w->isBusy())
            return;
        if (*given == texts.size()) {
            QTest::mouseClick(control<QPushButton>(*w, "Button2"), Qt::LeftButton);
            return;
        }
        QLineEdit* edit = control<QLineEdit>(*w, "Edit1");
        edit->setFocus();
        for (const QChar c : texts[(*given)++]) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        *answered = w;
        QTest::mouseClick(control<QPushButton>(*w, "Button1"), Qt::LeftButton);
    });
    timer->start();
}

void type(TFrmUnlock* w, const QString& text)
{
    QLineEdit* edit = control<QLineEdit>(*w, "Edit1");
    edit->setFocus();
    // Key by key as a keyboard sends it, Chinese characters included (as an input method commits
    // them).
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

} // namespace

TEST(Unlock, AskedUntilThePassphraseIsRightThenTheFileOpens)
{
    KeyedFile file;
    int step = 0;
    bool sawBusy = false;
    whenShown<TFrmUnlock>([&](TFrmUnlock* w) {
        QLabel* said = control<QLabel>(*w, "Label2");
        switch (step) {
        case 0:
            EXPECT_EQ(control<QLabel>(*w, "Label1")->text(), TFrmUnlock::kQuestion);
            EXPECT_EQ(control<QLineEdit>(*w, "Edit1")->echoMode(), QLineEdit::Password);
            type(w, QStringLiteral("春眠不觉晓 spring 2"));
            QTest::keyClick(control<QLineEdit>(*w, "Edit1"), Qt::Key_Return);
            // The derivation runs on; the window shows it is busy and takes no input.
            sawBusy = w->isBusy() && !control<QLineEdit>(*w, "Edit1")->isEnabled()
                && !control<QPushButton>(*w, "Button1")->isEnabled()
                && control<QProgressBar>(*w, "ProgressBar1")->isVisible();
            ++step;
            return false;
        case 1:
            if (w->isBusy())
                return false;
            EXPECT_EQ(said->text(), TFrmUnlock::kWrong);
            EXPECT_TRUE(control<QLineEdit>(*w, "Edit1")->text().isEmpty()) << "asked again";
            EXPECT_TRUE(control<QLineEdit>(*w, "Edit1")->hasFocus());
            type(w, kPassphrase);
            QTest::mouseClick(control<QPushButton>(*w, "Button1"), Qt::LeftButton);
            ++step;
            return true;
        }
        return true;
    });
    EXPECT_TRUE(unlockWorkingFile(file.path));
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(visibleWindow<TFrmUnlock>(), nullptr);
    // The key is the file's for this run: the program's connections open it.
    EXPECT_EQ(cyclesThroughTheDataLayer(file.path), 1);
}

TEST(Unlock, CancelEndsTheStartAndTouchesNothing)
{
    KeyedFile file;
    const QByteArray before = fingerprint(file.path);
    const QStringList filesBefore = filesIn(QFileInfo(file.path).absolutePath());
    for (const char* how : {"button", "escape", "wrong then close box"}) {
        SCOPED_TRACE(how);
        whenShown<TFrmUnlock>([&](TFrmUnlock* w) {
            if (qstrcmp(how, "button") == 0) {
                QTest::mouseClick(control<QPushButton>(*w, "Button2"), Qt::LeftButton);
            } else if (qstrcmp(how, "escape") == 0) {
                QTest::keyClick(control<QLineEdit>(*w, "Edit1"), Qt::Key_Escape);
            } else {
                if (!w->isBusy() && control<QLabel>(*w, "Label2")->text() != TFrmUnlock::kWrong) {
                    type(w, QStringLiteral("wrong"));
                    QTest::mouseClick(control<QPushButton>(*w, "Button1"), Qt::LeftButton);
                    w->close(); // refused while busy
                    EXPECT_TRUE(w->isVisible());
                    return false;
                }
                if (w->isBusy())
                    return false;
                w->close();
            }
            return true;
        });
        EXPECT_FALSE(unlockWorkingFile(file.path));
        EXPECT_FALSE(fileKey(file.path).has_value());
    }
    EXPECT_EQ(fingerprint(file.path), before);
    EXPECT_EQ(filesIn(QFileInfo(file.path).absolutePath()), filesBefore) << "no log, no journal";
}

// Another running copy holds the file open: the second start asks the same way.
TEST(Unlock, ASecondCopyIsAskedTheSameWay)
{
    KeyedFile file;
    PeerProcess first;
    ASSERT_EQ(first.usePassphrase(kPassphrase), QStringLiteral("ok"));
    ASSERT_EQ(first.open(file.path), QStringLiteral("ok"));
    bool asked = false;
    whenShown<TFrmUnlock>([&](TFrmUnlock* w) {
        asked = true;
        type(w, kPassphrase);
        QTest::mouseClick(control<QPushButton>(*w, "Button1"), Qt::LeftButton);
        return true;
    });
    EXPECT_TRUE(unlockWorkingFile(file.path));
    EXPECT_TRUE(asked);
    EXPECT_EQ(cyclesThroughTheDataLayer(file.path), 1);
    EXPECT_EQ(first.count(QStringLiteral("select * from Heat")), 28);
}

TEST(Unlock, AFileThatOpensOrIsMissingOrDamagedIsNotAskedAbout)
{
    QTemporaryDir dir;
    TempDatabase open;
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    {
        QFile f(damaged);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(8192, 'x'));
    }
    for (const QString& path : {open.path(), missing, damaged}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(unlockWorkingFile(path));
        EXPECT_EQ(visibleWindow<TFrmUnlock>(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(missing)) << "never made";
    }
    // What the connect would have said stays for the first connect of the program.
    Connection conn;
    conn.setConnectionString(BuildConnectionString(damaged));
    EXPECT_THROW(conn.connect(), KeyRefused);
}

// A file keyed before Korimo derived with Argon2id opens with its passphrase, and is keyed anew at
// once, its kept copy first, through the key change: from then on only Argon2id's key opens
// either. The user is told once, in one line; the next start asks as for any file.
TEST(Unlock, AFileKeyedTheOldWayOpensAndIsKeyedAnewWithArgon2id)
{
    KeyedFile file(KeyDerivation::Engine);
    file.keepACopy();
    const QString kept = keptCopyFor(file.path);
    ASSERT_TRUE(KeyedFile::opensWith(kept, kPassphrase, KeyDerivation::Engine));
    ScriptedDialogs dialogs;
    answerWith({kPassphrase});
    ASSERT_TRUE(unlockWorkingFile(file.path));
    EXPECT_EQ(dialogs.texts(), QStringList{TFrmUnlock::kUpgraded});
    EXPECT_EQ(cyclesThroughTheDataLayer(file.path), 1);
    for (const QString& path : {file.path, kept}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(KeyedFile::opensWith(path, kPassphrase, KeyDerivation::Argon2id));
        EXPECT_FALSE(KeyedFile::opensWith(path, kPassphrase, KeyDerivation::Engine));
    }
    EXPECT_TRUE(*fileKey(file.path) == KeyedFile::keyOf(file.path, kPassphrase, KeyDerivation::Argon2id));
    EXPECT_EQ(rowsIn(file.path, QStringLiteral("select * from Heat")), 28);
    EXPECT_EQ(filesIn(QFileInfo(file.path).absolutePath()),
              (QStringList{QStringLiteral("Data.mdb"), QStringLiteral("Data.mdb.bak")}));

    // A new start: asked, opened, and nothing more to say.
    forgetFileKey(file.path);
    dialogs.clear();
    answerWith({kPassphrase});
    ASSERT_TRUE(unlockWorkingFile(file.path));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(cyclesThroughTheDataLayer(file.path), 1);
}

// A wrong passphrase is refused whichever way the file was keyed, and the file stays as it was;
// the right one then opens it.
TEST(Unlock, AWrongPassphraseIsRefusedForAFileKeyedEitherWay)
{
    for (const KeyDerivation how : kKeyDerivations) {
        SCOPED_TRACE(how == KeyDerivation::Argon2id ? "Argon2id" : "the engine's derivation");
        KeyedFile file(how);
        const QByteArray before = fingerprint(file.path);
        bool refused = false;
        int step = 0;
        whenShown<TFrmUnlock>([&](TFrmUnlock* w) {
            if (w->isBusy())
                return false;
            if (step == 0) {
                type(w, QStringLiteral("春眠不觉晓 spring 2"));
            } else {
                refused = control<QLabel>(*w, "Label2")->text() == TFrmUnlock::kWrong;
                EXPECT_EQ(fingerprint(file.path), before);
                type(w, kPassphrase);
            }
            QTest::mouseClick(control<QPushButton>(*w, "Button1"), Qt::LeftButton);
            return ++step == 2;
        });
        ScriptedDialogs dialogs;
        ASSERT_TRUE(unlockWorkingFile(file.path));
        EXPECT_TRUE(refused);
        EXPECT_EQ(cyclesThroughTheDataLayer(file.path), 1);
    }
}

// Another running copy has the file open: it cannot be keyed anew now. It opens with the key it
// has, nobody is told anything, and the next start tries again.
TEST(Unlock, AFileKeyedTheOldWayThatAnotherCopyHoldsOpensAsItIs)
{
    KeyedFile file(KeyDerivation::Engine);
    PeerProcess first;
    ASSERT_EQ(first.useOldPassphrase(kPassphrase), QStringLiteral("ok"));
    ASSERT_EQ(first.open(file.path), QStringLiteral("ok"));
    ASSERT_EQ(first.count(QStringLiteral("select * from Heat")), 28);
    ScriptedDialogs dialogs;
    answerWith({kPassphrase});
    ASSERT_TRUE(unlockWorkingFile(file.path));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(cyclesThroughTheDataLayer(file.path), 1);
    EXPECT_TRUE(KeyedFile::opensWith(file.path, kPassphrase, KeyDerivation::Engine));
    first.finish();

    forgetFileKey(file.path);
    answerWith({kPassphrase});
    ASSERT_TRUE(unlockWorkingFile(file.path));
    EXPECT_EQ(dialogs.texts(), QStringList{TFrmUnlock::kUpgraded});
    EXPECT_TRUE(KeyedFile::opensWith(file.path, kPassphrase, KeyDerivation::Argon2id));
}
