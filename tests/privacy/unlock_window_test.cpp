// A working file with a passphrase is asked about at start-up, in a window of its own, before the
// main window: wrong is said and asked again, right opens the file, 取消 ends the start and touches
// nothing. A missing or damaged file is not asked about.
#include "privacy/unlock_window.h"

#include "controls.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/query.h"
#include "modal_driver.h"
#include "peer_process.h"
#include "temp_database.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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
    KeyedFile()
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
        keyWithPassphrase(path, kPassphrase);
    }
    ~KeyedFile() { forgetFileKey(path); }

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
