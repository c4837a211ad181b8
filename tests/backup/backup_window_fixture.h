#pragma once

// The backup and restore window over a program folder of its own, with the texts it shows.

#include "backup/backup_restore.h"
#include "backup/sys_data_bak.h"
#include "backup_fixture.h"
#include "controls.h"
#include "data/query.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace korimo::testing {

inline const QString kBackupDone = QStringLiteral("数据备份成功！");
inline const QString kBackupFailed = QStringLiteral(
    "数据备份失败，请检查数据备份路径是否正确以及对该路径有可写入的权限！");
inline const QString kNoBackupFolder = QStringLiteral("请为备份数据指定位置！");
inline const QString kNoRestoreFile = QStringLiteral("请选择备份的数据路径！");
inline const QString kRestoreFileMissing = QStringLiteral("请选择的备份数据路径不存在，请重新选择！");
inline const QString kRestoreQuestion = QStringLiteral(
    "恢复操作将替换现有的数据，现有的数据将全部丢失，确定要恢复吗？");
inline const QString kRestoreDone = QStringLiteral("数据恢复成功！请重新运行本系统！");
inline const QString kRestoreFailed = QStringLiteral(
    "数据恢复失败，请检查备份的数据路径是否正确以及是否其它电脑的本系统程序都已停止运行！");

// A chosen file that does not open with the program's password, and could be a backup with a
// passphrase as well as a damaged file: nothing tells the two apart.
inline const QString kAskPassphrase = QStringLiteral(
    "这个文件不能用本程序的密码打开：它可能是设置了密码的备份，也可能已损坏。如果它设置了密码，请输入这个备份的密码：");
inline const QString kWrongPassphrase = QStringLiteral(
    "用这个密码也不能打开所选文件：密码不正确，或者文件已损坏。请重新输入所选备份文件的密码：");
inline const char* const kPassphraseNotGiven =
    "所选文件不能用本程序的密码打开（它可能设置了密码，也可能已损坏），没有输入它的密码。";

inline const QStringList kOldNotes = {QStringLiteral("old 1"), QStringLiteral("old 2")};

// The restore's failure message with its reason on the line below.
inline QString failedBecause(const char* reason)
{
    return kRestoreFailed + QStringLiteral("\n原因：") + QString::fromUtf8(reason);
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest()
    {
        window = std::make_unique<backup::TFrmSysDataBak>(folder, [this] { ++ends; });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // The backup folder as the user would type it, with its final separator.
    QString bakFolder()
    {
        QDir(folder.path(QString())).mkdir(QStringLiteral("bak"));
        return folder.path(QStringLiteral("bak")) + QLatin1Char('/');
    }
    QString restoreSource(const QStringList& notes)
    {
        const QString path = folder.path(QStringLiteral("chosen.mdb"));
        makeDatabase(path, notes);
        return path;
    }
    QStringList messages() const { return dialogs.texts(ScriptedDialogs::Kind::Message); }
    // After a restore that failed: the working file holds its rows, the program goes on with it
    // through the same connection, and nothing of the restore is left behind.
    void expectWorkingFileKept()
    {
        EXPECT_EQ(notesIn(folder.dataFile()), kOldNotes);
        EXPECT_TRUE(folder.conn.isConnected());
        EXPECT_EQ(folder.closes, 0);
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(QFile::exists(keptCopyFor(folder.dataFile())));
        for (const QString& name : namesIn(folder.dataFolder()))
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
        Query q(folder.conn);
        q.setSql(QStringLiteral("select * from Comment"));
        q.open();
        EXPECT_EQ(q.recordCount(), 2);
    }

    ScriptedDialogs dialogs;
    ProgramFolder folder;
    int ends = 0;
    std::unique_ptr<backup::TFrmSysDataBak> window;
};

} // namespace korimo::testing
