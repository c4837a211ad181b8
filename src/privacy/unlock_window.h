#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace korimo::privacy {

// The question for the passphrase of a working file that does not open with the program's
// password, at start-up, in a window of its own before the main window. A wrong passphrase is
// said so and asked again; the key is derived on a thread of its own meanwhile, the window busy.
// Accepted once the key opens the file (the key is then the file's for this run); rejected by
// 取消, Esc or the close box.
class TFrmUnlock final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmUnlock(const QString& dataFile, QWidget* parent = nullptr);

    static const QString kQuestion;
    static const QString kEmpty;
    static const QString kWorking;
    static const QString kWrong;

    // Handlers.
    void Button1Click(); // 确定: try the passphrase
    void Button2Click(); // 取消: end the program

    bool isBusy() const { return busy_; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setBusy(bool busy);
    void say(const QString& text, bool wrong);

    QString data_file_;
    bool busy_ = false;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;
};

// The start-up step of main() before the main window: when the working file wants a passphrase
// (it does not open with the program's password, and could be a keyed Korimo file), asks for it
// until the key opens the file. False when the user cancelled: the program is to end, the file
// untouched. A missing or damaged file is not asked about: the main window reports it. Then the
// kept copy is given the working file's key where a key change left it otherwise
// (settleKeptCopyAtStart).
bool unlockWorkingFile(const QString& dataFile);

} // namespace korimo::privacy
