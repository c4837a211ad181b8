#include "privacy/unlock_window.h"

#include "core/secret.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/working_file.h"
#include "platform/background.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/placement.h"
#include "privacy/kept_copy.h"
#include "privacy/working_key.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <memory>
#include <utility>

namespace korimo::privacy {

const QString TFrmUnlock::kQuestion = QStringLiteral("数据文件设置了密码。请输入密码：");
const QString TFrmUnlock::kEmpty = QStringLiteral("请输入密码。");
const QString TFrmUnlock::kWorking = QStringLiteral("正在验证密码……");
const QString TFrmUnlock::kWrong = QStringLiteral("密码不正确，请重新输入。");
const QString TFrmUnlock::kUpgraded = QStringLiteral("数据文件已改用更难破解的 Argon2id 方式加密，密码没有改变。");

Unlocked unlockWithPassphrase(const QString& dataFile, Secret passphrase)
{
    const DatabaseKey argon2id = DatabaseKey::forFile(dataFile, passphrase, KeyDerivation::Argon2id);
    try {
        checkFileKey(dataFile, argon2id);
        setFileKey(dataFile, argon2id);
        return Unlocked::AsItWas;
    } catch (const KeyRefused&) {
        // Perhaps keyed the old way.
    }
    const DatabaseKey engine = DatabaseKey::forFile(dataFile, passphrase, KeyDerivation::Engine);
    // Not kept while the file is keyed anew, which takes as long as a copy of the file.
    passphrase = Secret();
    checkFileKey(dataFile, engine);
    // The key change starts from the key the file has.
    setFileKey(dataFile, engine);
    WorkingFileAtStart working(dataFile);
    return changeWorkingKey(working, &argon2id) == KeyChange::Done ? Unlocked::KeyedAnew : Unlocked::AsItWas;
}

TFrmUnlock::TFrmUnlock(const QString& dataFile, QWidget* parent) : QDialog(parent), data_file_(dataFile)
{
    setObjectName(QStringLiteral("FrmUnlock"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Korimo"));
    QFont face = platform::lookFont(QStringLiteral("宋体"));
    face.setPixelSize(12);
    setFont(face);
    setFixedSize(340, 140);

    Label1 = new QLabel(kQuestion, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 14, 308, 18);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 38, 308, 22);
    Edit1->setEchoMode(QLineEdit::Password);
    // Nothing of it may stay in the desktop's input helpers either.
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edit1->setAccessibleName(QStringLiteral("密码"));
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 66, 308, 18);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 66, 308, 18);
    ProgressBar1->setRange(0, 0); // a busy bar: how long the derivation takes is not known
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(kWorking);
    ProgressBar1->hide();
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(156, 100, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(249, 100, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TFrmUnlock::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmUnlock::Button2Click);
    Edit1->setFocus();
    platform::placeOnScreen(*this);
}

void TFrmUnlock::say(const QString& text, bool wrong)
{
    Label2->setText(text);
    // Red that reads on the light face (5.9:1).
    Label2->setStyleSheet(wrong ? QStringLiteral("color: rgb(160, 0, 0);") : QString());
    // Read out with the field the focus goes back to.
    Edit1->setAccessibleDescription(text);
}

void TFrmUnlock::setBusy(bool busy)
{
    busy_ = busy;
    Edit1->setEnabled(!busy);
    Button1->setEnabled(!busy);
    Button2->setEnabled(!busy);
    ProgressBar1->setVisible(busy);
    Label2->setVisible(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TFrmUnlock::Button1Click()
{
    if (busy_)
        return;
    QString text = Edit1->text();
    if (text.isEmpty()) {
        say(kEmpty, true);
        Edit1->setFocus();
        return;
    }
    // From here on the passphrase lives in the secret alone, until the key is derived.
    auto passphrase = std::make_shared<Secret>(Secret::fromText(text));
    Edit1->clear();
    auto unlocked = std::make_shared<Unlocked>(Unlocked::AsItWas);
    const QString file = data_file_;
    say(kWorking, false);
    setBusy(true);
    platform::runInBackground(
        this, [passphrase, unlocked, file] { *unlocked = unlockWithPassphrase(file, std::move(*passphrase)); },
        [this, unlocked](const std::exception_ptr& error) {
            setBusy(false);
            try {
                if (error)
                    std::rethrow_exception(error);
            } catch (const KeyRefused&) {
                say(kWrong, true);
                Edit1->setFocus();
                return;
            } catch (...) {
                // The file could not be read at all: the main window's connect reports it.
                accept();
                return;
            }
            upgraded_ = *unlocked == Unlocked::KeyedAnew;
            accept();
        });
}

void TFrmUnlock::Button2Click()
{
    reject();
}

void TFrmUnlock::reject()
{
    // The derivation runs to its end; the answer comes then.
    if (!busy_)
        QDialog::reject();
}

void TFrmUnlock::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool unlockWorkingFile(const QString& dataFile)
{
    const QString connectionString = BuildConnectionString(dataFile);
    // main() began it already; a second start of this step finds it begun.
    Connection::beginConnect(connectionString);
    if (Connection::pendingConnectWantsKey(connectionString)) {
        TFrmUnlock window(dataFile);
        if (window.exec() != QDialog::Accepted)
            return false;
        // Once, in one line: the file now opens with the passphrase in Korimo only.
        if (window.wasUpgraded())
            platform::dialogs().message(nullptr, TFrmUnlock::kUpgraded);
    }
    // With the working file's key known: the kept copy must have it too.
    settleKeptCopyAtStart(dataFile);
    return true;
}

} // namespace korimo::privacy
