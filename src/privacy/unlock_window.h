#pragma once

#include <QDialog>
#include <QString>

namespace korimo {
class DatabaseKey;
class Secret;
} // namespace korimo

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace korimo::privacy {

// What a passphrase did to the working file at start: whether the file was keyed the old way (the
// engine's own derivation) and has now been keyed anew with the key of Argon2id.
enum class Unlocked { AsItWas, KeyedAnew };

// The work of the question once the passphrase is typed, on its thread: the key of Argon2id is
// tried first, which every passphrase set now has, then the engine's derivation, which files keyed
// before have. Such a file is keyed anew at once with the key of Argon2id (the same salt), through
// the key change with its kept copy; when that cannot be done now (another copy has the file open,
// a read-only folder) it opens as it is, and the next start tries again. The key that opens the
// file is then its key for this run (setFileKey). The passphrase goes once the keys are derived.
// Throws KeyRefused when neither opens it.
Unlocked unlockWithPassphrase(const QString& dataFile, Secret passphrase);

// The question for the passphrase of a working file that does not open with the program's
// password, at start-up, in a window of its own before the main window. A wrong passphrase is
// said so and asked again; the key is derived on a thread of its own meanwhile, the window busy.
// Accepted once the key opens the file (the key is then the file's for this run); rejected by
// 取消, Esc or the close box. A file keyed the old way (the engine's own derivation) is keyed anew
// with the key of Argon2id meanwhile, the window still busy.
class TFrmUnlock final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmUnlock(const QString& dataFile, QWidget* parent = nullptr);

    static const QString kQuestion;
    static const QString kEmpty;
    static const QString kWorking;
    static const QString kWrong;
    static const QString kUpgraded;

    // Handlers.
    void Button1Click(); // 确定: try the passphrase
    void Button2Click(); // 取消: end the program

    bool isBusy() const { return busy_; }
    // Whether the passphrase opened a file keyed the old way, which now has the key of Argon2id.
    bool wasUpgraded() const { return upgraded_; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setBusy(bool busy);
    void say(const QString& text, bool wrong);

    QString data_file_;
    bool busy_ = false;
    bool upgraded_ = false;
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
// untouched. A missing or damaged file is not asked about: the main window reports it. A file
// keyed the old way is keyed anew, and the user told so in one line. Then the
// kept copy is given the working file's key where a key change left it otherwise
// (settleKeptCopyAtStart).
bool unlockWorkingFile(const QString& dataFile);

} // namespace korimo::privacy
