#pragma once

#include "data/working_file.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace korimo::privacy {

// "设置密码": sets, changes or removes the passphrase of the working file. Setting asks for the new
// passphrase twice, shows its strength as it is typed and refuses one that is too short or too
// common, saying why; changing and removing ask for the current one first; removing returns the
// file to the program's own key. The key is derived and the file encrypted anew on a thread of
// its own while the window shows itself busy. Each use creates a fresh window, shown modally.
class TFrmPassword final : public QDialog {
    Q_OBJECT

public:
    TFrmPassword(WorkingDatabase& db, QWidget* parent = nullptr);

    static const QString kNote;
    static const QString kNoCurrent;
    static const QString kNoNew;
    static const QString kMismatch;
    static const QString kWrongCurrent;
    static const QString kSet;
    static const QString kChanged;
    static const QString kRemoved;
    static const QString kFailed;
    static const QString kStrength;

    // Handlers.
    void Button1Click();      // 确定
    void Button2Click();      // 取消
    void RadioButton1Click(); // 修改密码
    void RadioButton2Click(); // 删除密码

    bool isBusy() const { return busy_; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls(bool hasPassphrase);
    void setBusy(bool busy);
    // The strength of what Edit2 holds, in Label5 and ProgressBar2.
    void showStrength();
    // Tells the user, and puts the focus where the text is to be typed again.
    void refuse(const QString& text, QLineEdit* again);
    void on(QPushButton* button, void (TFrmPassword::*handler)());

    WorkingDatabase& db_;
    bool has_passphrase_;
    bool busy_ = false;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // the current passphrase, when there is one
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Label2;
    QLineEdit* Edit2; // the new passphrase
    QLabel* Label3;
    QLineEdit* Edit3; // the new passphrase again
    QLabel* Label5;   // the new passphrase's strength
    QProgressBar* ProgressBar2;
    QLabel* Label4; // what a passphrase means
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;
};

// The menu command "设置密码" (N7Click forwards here): a fresh window, shown modally and released
// when it closes.
void N7Command(QWidget* parent, WorkingDatabase& db);

} // namespace korimo::privacy
