#pragma once

#include "platform/dialogs.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace korimo::testing {

// Records every box and dialog the program would show and answers from a script, so that no
// test ever blocks on a modal window. Installed for its lifetime.
class ScriptedDialogs final : public platform::Dialogs {
public:
    enum class Kind {
        Message,
        Confirm,
        Warning,
        Question,
        OkCancel,
        Error,
        Information,
        Date,
        Passphrase,
        Choice,
        Open,
        Save
    };
    struct Shown {
        Kind kind;
        QString title;    // the caption the real box would carry
        QString text;     // message text, or the filter for file dialogs
        QString fileName; // proposed file name (file dialogs only)
        QDate date;       // proposed day (date questions), first day of the period (choice questions)
        // Choice questions only: the ways offered, the proposed one and the period's last day.
        std::vector<platform::Choice> choices = {};
        int proposed = -1;
        QDate to = {};
        // The object names of the top-level windows that were visible when it came: what it
        // would have had to share the screen with (a progress window must never cover a question).
        QStringList windows = {};
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers for the next Yes/No or OK/Cancel questions, in order. Unscripted questions answer No.
    void answer(bool yes) { answers_.push_back(yes); }
    // Answers for the next file dialogs, in order: a path, or nullopt for Cancel. Unscripted: Cancel.
    void choose(std::optional<QString> path) { files_.push_back({path.has_value(), path.value_or(QString())}); }

    // Answers for the next date questions, in order: a day, or nullopt for Cancel. Unscripted:
    // Cancel.
    void chooseDate(std::optional<QDate> date) { dates_.push_back(date); }

    // Answers for the next choice questions, in order: a way with its period, or nullopt for
    // Cancel. Unscripted: the proposed way and period, as 确定 on the question as it opens. A way
    // the question does not enable is refused (refusedChoice()), and answered as 取消 would.
    void chooseWay(std::optional<platform::Chosen> way) { ways_.push_back(way); }
    bool refusedChoice() const { return refused_choice_; }

    // Answers for the next passphrase questions, in order: a passphrase, or nullopt for Cancel.
    // Unscripted: Cancel.
    void givePassphrase(std::optional<QString> passphrase) { passphrases_.push_back(passphrase); }

    // The next file dialog fails with this error instead of answering, as a broken desktop
    // portal would: for the windows' error handling.
    void failNextFileDialog(const QString& message) { file_failure_ = message; }

    const std::vector<Shown>& shown() const { return shown_; }
    // Texts of everything shown, in order.
    QStringList texts() const;
    // Texts of the boxes of one kind.
    QStringList texts(Kind kind) const;
    void clear() { shown_.clear(); }
    bool unansweredQuestion() const { return unanswered_; }

    void message(QWidget*, const QString& text) override;
    bool confirm(QWidget*, const QString& text) override;
    bool warningQuestion(QWidget*, const QString& text) override;
    bool question(QWidget*, const QString& caption, const QString& text) override;
    bool confirmOkCancel(QWidget*, const QString& text) override;
    void error(QWidget*, const QString& text) override;
    void information(QWidget*, const QString& text) override;
    std::optional<QDate> askDate(QWidget*, const QString& text, const QDate& proposed) override;
    std::optional<Secret> askPassphrase(QWidget*, const QString& text) override;
    std::optional<platform::Chosen> askChoice(QWidget*, const QString& text,
                                              const std::vector<platform::Choice>& choices, int proposed,
                                              const QDate& from, const QDate& to) override;
    std::optional<QString> openFile(QWidget*, const QString& filter, const QString& fileName) override;
    std::optional<QString> saveFile(QWidget*, const QString& filter, const QString& fileName) override;

private:
    void record(Shown shown);
    bool nextAnswer();
    std::optional<QString> nextFile();

    std::vector<Shown> shown_;
    std::deque<bool> answers_;
    std::deque<std::pair<bool, QString>> files_; // chosen?, path
    std::deque<std::optional<QDate>> dates_;
    std::deque<std::optional<QString>> passphrases_;
    std::deque<std::optional<platform::Chosen>> ways_;
    bool refused_choice_ = false;
    bool unanswered_ = false;
    QString file_failure_;
};

} // namespace korimo::testing
