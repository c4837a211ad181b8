/*
 * Builds the passphrase dialog by hand, placing controls downward from the top; the
 * current-passphrase field and the change/remove choice exist only when the working file already
 * has a passphrase. Every edit of Edit2 reruns judgePassphrase into the strength label and bar.
 * Button1Click checks the fields, moves the passphrases into shared Secrets and clears the fields,
 * then checks the current key, derives the new one and calls changeWorkingKey in the background.
 * The completion callback clears busy and reports the result. While busy_ is set, Button1Click,
 * reject and closeEvent do nothing, so the window stays open until the background work ends.
 */
#include "privacy/password_window.h"

#include "core/secret.h"
#include "data/database_key.h"
#include "data/working_file.h"
#include "platform/background.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/guard.h"
#include "platform/placement.h"
#include "privacy/passphrase_strength.h"
#include "privacy/working_key.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <optional>

namespace korimo::privacy {

const QString TFrmPassword::kNote = QStringLiteral(
    "请牢记密码：密码不保存在任何地方，忘记密码后任何人（包括本系统）都无法打开数据文件，其中的数据将无法找回。"
    "设置或修改密码之前做的备份仍使用原来的密码。");
const QString TFrmPassword::kNoCurrent = QStringLiteral("请输入当前密码！");
const QString TFrmPassword::kNoNew = QStringLiteral("请输入新密码！");
const QString TFrmPassword::kMismatch = QStringLiteral("两次输入的新密码不一致，请重新输入！");
const QString TFrmPassword::kWrongCurrent = QStringLiteral("当前密码不正确，请重新输入！");
const QString TFrmPassword::kSet = QStringLiteral("密码已设置。以后启动本系统时需要输入这个密码。");
const QString TFrmPassword::kChanged = QStringLiteral("密码已修改。以后启动本系统时需要输入新密码。");
const QString TFrmPassword::kRemoved = QStringLiteral(
    "密码已删除。数据文件恢复使用本系统自己的密钥，启动时不再需要输入密码。");
const QString TFrmPassword::kFailed = QStringLiteral("设置密码失败，数据文件没有改变。");
const QString TFrmPassword::kStrength = QStringLiteral("密码强度：");

namespace {

// The current passphrase did not give the working file's key.
struct WrongCurrent { };

constexpr int kWidth = 420;
constexpr int kLeft = 16;
constexpr int kFieldLeft = 136;
// 420 - 136 - 16 = 268 pixels, leaving a 16-pixel right margin that matches kLeft.
constexpr int kFieldWidth = kWidth - kFieldLeft - 16;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // The label ends 4 pixels before the field column (width 136 - 16 - 4 = 116); moving it 3
    // pixels down lines its text up with the 22-pixel field.
    label->setGeometry(kLeft, top + 3, kFieldLeft - kLeft - 4, 18);
    return label;
}

QLineEdit* makePassphraseField(QWidget* parent, const char* name, QLabel* label, int top)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(kFieldLeft, top, kFieldWidth, 22);
    edit->setEchoMode(QLineEdit::Password);
    // Nothing of it may stay in the desktop's input helpers either.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    label->setBuddy(edit);
    // chopped(1) drops the trailing full-width colon, so "当前密码：" is read out as "当前密码".
    edit->setAccessibleName(label->text().chopped(1)); // without the colon
    return edit;
}

// The text of a field as a secret, the field emptied.
Secret takeSecret(QLineEdit* edit)
{
    QString text = edit->text();
    // The field is emptied before the secret is built, so the widget no longer holds the typed
    // text.
    edit->clear();
    return Secret::fromText(text);
}

} // namespace

TFrmPassword::TFrmPassword(WorkingDatabase& db, QWidget* parent)
    : QDialog(parent), db_(db), has_passphrase_(hasPassphrase(db.dataFile()))
{
    setObjectName(QStringLiteral("FrmPassword"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("设置密码"));
    QFont face = platform::lookFont(QStringLiteral("宋体"));
    face.setPixelSize(12);
    setFont(face);
    createControls(has_passphrase_);
    platform::placeOnScreen(*this);
}

void TFrmPassword::createControls(bool hasPassphrase)
{
    int top = 14;
    // Without a passphrase, Label1, Edit1 and both radio buttons stay nullptr, and later code
    // tests for null before using them.
    if (hasPassphrase) {
        Label1 = makeLabel(this, "Label1", QStringLiteral("当前密码："), top);
        Edit1 = makePassphraseField(this, "Edit1", Label1, top);
        top += 32;
        RadioButton1 = new QRadioButton(QStringLiteral("修改密码"), this);
        RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
        RadioButton1->setGeometry(kFieldLeft, top, 100, 20);
        RadioButton1->setChecked(true);
        RadioButton2 = new QRadioButton(QStringLiteral("删除密码"), this);
        RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
        RadioButton2->setGeometry(kFieldLeft + 110, top, 100, 20);
        // The radio clicks go through guarded, as the buttons do in on().
        connect(RadioButton1, &QRadioButton::clicked, this, [this] { guarded(this, [&] { RadioButton1Click(); }); });
        connect(RadioButton2, &QRadioButton::clicked, this, [this] { guarded(this, [&] { RadioButton2Click(); }); });
        top += 30;
    }
    Label2 = makeLabel(this, "Label2", QStringLiteral("新密码："), top);
    Edit2 = makePassphraseField(this, "Edit2", Label2, top);
    top += 32;
    Label3 = makeLabel(this, "Label3", QStringLiteral("再次输入新密码："), top);
    Edit3 = makePassphraseField(this, "Edit3", Label3, top);
    top += 30;
    // The strength of the new passphrase, told as it is typed.
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(kFieldLeft, top, kFieldWidth, 18);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->setGeometry(kFieldLeft, top + 20, kFieldWidth, 8);
    // Range 0 to 5: the bar's value is the Strength's position in the enum, so None shows empty
    // and VeryStrong shows full.
    ProgressBar2->setRange(0, static_cast<int>(Strength::VeryStrong));
    ProgressBar2->setTextVisible(false);
    ProgressBar2->setAccessibleName(QStringLiteral("密码强度"));
    connect(Edit2, &QLineEdit::textChanged, this, [this] { showStrength(); });
    // Run once so the label shows the minimum-length hint before anything is typed.
    showStrength();
    top += 38;
    Label4 = new QLabel(kNote, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Red that reads on the light face (5.9:1).
    Label4->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
    const int noteWidth = kWidth - 2 * kLeft;
    // The height comes from wrapping the note at the fixed width, so every control below shifts
    // with the note's length.
    Label4->setGeometry(kLeft, top, noteWidth, Label4->heightForWidth(noteWidth));
    top += Label4->height() + 10;
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(kLeft, top, noteWidth, 14);
    ProgressBar1->setRange(0, 0); // busy: how long it takes is not known
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("正在设置密码"));
    ProgressBar1->hide();
    top += 24;
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Two 75-pixel buttons 18 pixels apart, the right one 16 pixels from the edge: the left starts
    // at 420 - 16 - 75 - 18 - 75 = 236, the right at 329.
    Button1->setGeometry(kWidth - 16 - 75 - 18 - 75, top, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(kWidth - 16 - 75, top, 75, 25);
    on(Button1, &TFrmPassword::Button1Click);
    on(Button2, &TFrmPassword::Button2Click);
    // The window's height is the button row's top plus the 25-pixel buttons and a 14-pixel bottom
    // margin.
    setFixedSize(kWidth, top + 25 + 14);
    (Edit1 != nullptr ? Edit1 : Edit2)->setFocus();
}

void TFrmPassword::on(QPushButton* button, void (TFrmPassword::*handler)())
{
    // handler is captured by value, so each button keeps the member function it was given.
    connect(button, &QPushButton::clicked, this, [this, handler] { guarded(this, [&] { (this->*handler)(); }); });
}

void TFrmPassword::showStrength()
{
    const PassphraseVerdict verdict = judgePassphrase(Edit2->text());
    QString text = kStrength + strengthName(verdict.strength);
    // judgePassphrase returns None only for empty text.
    if (verdict.strength == Strength::None)
        text += QStringLiteral("（至少%1个字符）").arg(kShortestPassphrase);
    else if (verdict.refusal == kTooShort)
        text += QStringLiteral("（太短，至少%1个字符）").arg(kShortestPassphrase);
    else if (verdict.refusal == kTooCommon)
        text += QStringLiteral("（最常用的密码之一）");
    Label5->setText(text);
    ProgressBar2->setValue(static_cast<int>(verdict.strength));
    // Red that reads on the light face (5.9:1) for one that would be refused.
    Label5->setStyleSheet(verdict.refusal.isEmpty() ? QString() : QStringLiteral("color: rgb(160, 0, 0);"));
    // Read out with the field being typed into, and by the bar.
    ProgressBar2->setAccessibleDescription(text);
    Edit2->setAccessibleDescription(text);
}

void TFrmPassword::RadioButton1Click()
{
    Edit2->setEnabled(true);
    Edit3->setEnabled(true);
    Label5->setEnabled(true);
    ProgressBar2->setEnabled(true);
}

void TFrmPassword::RadioButton2Click()
{
    // Removing needs no new passphrase.
    Edit2->clear();
    Edit3->clear();
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
    Label5->setEnabled(false);
    ProgressBar2->setEnabled(false);
}

void TFrmPassword::refuse(const QString& text, QLineEdit* again)
{
    platform::dialogs().message(this, text);
    again->setFocus();
}

void TFrmPassword::setBusy(bool busy)
{
    busy_ = busy;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Edit1, RadioButton1, RadioButton2, Edit2, Edit3, Button1, Button2})
        if (w != nullptr)
            w->setEnabled(!busy);
    // Enabling everything would undo removal's disabling, so RadioButton2Click runs again to keep
    // the new-passphrase fields off.
    if (!busy && RadioButton2 != nullptr && RadioButton2->isChecked())
        RadioButton2Click();
    ProgressBar1->setVisible(busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TFrmPassword::Button1Click()
{
    // A second press while a change is running is ignored.
    if (busy_)
        return;
    const bool removing = RadioButton2 != nullptr && RadioButton2->isChecked();
    // Edit1 is non-null whenever has_passphrase_ is true.
    if (has_passphrase_ && Edit1->text().isEmpty())
        return refuse(kNoCurrent, Edit1);
    if (!removing) {
        if (Edit2->text().isEmpty())
            return refuse(kNoNew, Edit2);
        // A passphrase that a guesser tries first is no protection, however slow each guess.
        if (const QString why = judgePassphrase(Edit2->text()).refusal; !why.isEmpty()) {
            Edit2->clear();
            Edit3->clear();
            return refuse(why, Edit2);
        }
        if (Edit2->text() != Edit3->text()) {
            Edit2->clear();
            Edit3->clear();
            return refuse(kMismatch, Edit2);
        }
    }
    // From here on the passphrases live in secrets alone, until their keys are derived.
    auto current = std::make_shared<Secret>(has_passphrase_ ? takeSecret(Edit1) : Secret());
    auto next = std::make_shared<Secret>(removing ? Secret() : takeSecret(Edit2));
    Edit3->clear();
    // Stays Failed until changeWorkingKey's answer is stored.
    auto result = std::make_shared<KeyChange>(KeyChange::Failed);
    auto why = std::make_shared<QString>();
    // A plain pointer and copied flags, so the background task does not capture this.
    WorkingDatabase* db = &db_;
    const bool hadPassphrase = has_passphrase_;
    setBusy(true);
    platform::runInBackground(
        this,
        [db, current, next, result, why, hadPassphrase, removing] {
            if (hadPassphrase) {
                // An empty optional counts the same as a key that does not come from the typed
                // passphrase: both throw WrongCurrent.
                const std::optional<DatabaseKey> key = fileKey(db->dataFile());
                // Either derivation: a file keyed the old way that could not be keyed anew at the
                // start still has the engine's.
                const bool right = key && key->comesFrom(*current);
                *current = Secret();
                if (!right)
                    throw WrongCurrent{};
            }
            std::optional<DatabaseKey> newKey;
            // When removing, newKey stays empty and changeWorkingKey receives nullptr, which
            // returns the file to the program's own key.
            if (!removing)
                newKey = DatabaseKey::forNewFile(*next);
            *next = Secret();
            *result = changeWorkingKey(*db, newKey ? &*newKey : nullptr, why.get());
        },
        [this, result, why, hadPassphrase, removing](std::exception_ptr error) {
            // Busy is cleared first so that refuse and the messages act on an enabled window.
            setBusy(false);
            guarded(this, [&] {
                try {
                    if (error)
                        std::rethrow_exception(error);
                } catch (const WrongCurrent&) {
                    return refuse(kWrongCurrent, Edit1);
                }
                if (*result != KeyChange::Done) {
                    platform::dialogs().message(this,
                                                kFailed + QStringLiteral("\n原因：")
                                                    + (*result == KeyChange::Refused ? kHeldByAnotherCopy : *why));
                    return;
                }
                // Removal, change and first setting each get their own message; only success
                // closes the window with accept.
                platform::dialogs().message(this, removing ? kRemoved : hadPassphrase ? kChanged : kSet);
                accept();
            });
        });
}

void TFrmPassword::Button2Click()
{
    reject();
}

void TFrmPassword::reject()
{
    // The change runs to its end; the answer comes then.
    if (!busy_)
        QDialog::reject();
}

void TFrmPassword::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        // Ignoring the close keeps the title-bar button from dismissing the window while the
        // background task still has work to report.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void N7Command(QWidget* parent, WorkingDatabase& db)
{
    // A fresh window on every use: nothing typed into the last one is kept.
    TFrmPassword window(db, parent);
    window.exec();
}

} // namespace korimo::privacy
