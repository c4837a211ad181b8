/*
 * Each dialog call first records a Shown entry, then takes its answer from the queue for its kind:
 * yes/no answers, files, dates, passphrases or choice ways. An empty queue answers No or Cancel,
 * except for choice questions, which accept the proposed way. The object registers itself through
 * platform::setDialogs when built and unregisters when destroyed, so it answers for the program
 * only while it lives.
 */
#include "scripted_dialogs.h"

#include "core/error.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace korimo::testing {

ScriptedDialogs::ScriptedDialogs()
{
    platform::setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    platform::setDialogs(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown& s : shown_)
        out << s.text;
    return out;
}

QStringList ScriptedDialogs::texts(Kind kind) const
{
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == kind)
            out << s.text;
    return out;
}

void ScriptedDialogs::record(Shown shown)
{
    // Only visible windows are listed; hidden top-level widgets that still exist are left out.
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown.windows << window->objectName();
    shown_.push_back(std::move(shown));
}

bool ScriptedDialogs::nextAnswer()
{
    // An unscripted question answers No and sets a flag that nothing here resets (clear() only
    // empties shown_), so a test can still see it afterwards.
    if (answers_.empty()) {
        unanswered_ = true;
        return false;
    }
    const bool a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::nextFile()
{
    if (!file_failure_.isEmpty()) {
        // The failure is cleared as it is thrown, so each failNextFileDialog call fails one dialog
        // only, and the queued file answers stay in place for the dialogs after it.
        const QString message = std::exchange(file_failure_, QString());
        throw Error(message);
    }
    if (files_.empty())
        return std::nullopt;
    // A queued Cancel is stored as chosen=false with an empty path, and it still uses up its place
    // in the queue.
    const auto [chosen, path] = files_.front();
    files_.pop_front();
    if (!chosen)
        return std::nullopt;
    return path;
}

void ScriptedDialogs::message(QWidget*, const QString& text)
{
    record({Kind::Message, QStringLiteral("Korimo"), text, {}, {}, {}});
}

bool ScriptedDialogs::confirm(QWidget*, const QString& text)
{
    record({Kind::Confirm, QStringLiteral("Confirm"), text, {}, {}, {}});
    return nextAnswer();
}

bool ScriptedDialogs::warningQuestion(QWidget*, const QString& text)
{
    record({Kind::Warning, QStringLiteral("Warning"), text, {}, {}, {}});
    return nextAnswer();
}

bool ScriptedDialogs::question(QWidget*, const QString& caption, const QString& text)
{
    record({Kind::Question, caption, text, {}, {}, {}});
    return nextAnswer();
}

bool ScriptedDialogs::confirmOkCancel(QWidget*, const QString& text)
{
    record({Kind::OkCancel, QStringLiteral("Confirm"), text, {}, {}, {}});
    return nextAnswer();
}

void ScriptedDialogs::error(QWidget*, const QString& text)
{
    record({Kind::Error, QStringLiteral("Korimo"), text, {}, {}, {}});
}

void ScriptedDialogs::information(QWidget*, const QString& text)
{
    record({Kind::Information, QStringLiteral("Korimo"), text, {}, {}, {}});
}

std::optional<Secret> ScriptedDialogs::askPassphrase(QWidget*, const QString& text)
{
    record({Kind::Passphrase, QStringLiteral("Korimo"), text, {}, {}, {}});
    if (passphrases_.empty())
        return std::nullopt;
    std::optional<QString> given = passphrases_.front();
    passphrases_.pop_front();
    if (!given)
        return std::nullopt;
    return Secret::fromText(*given);
}

std::optional<QDate> ScriptedDialogs::askDate(QWidget*, const QString& text, const QDate& proposed)
{
    record({Kind::Date, QStringLiteral("Korimo"), text, {}, proposed, {}});
    if (dates_.empty())
        return std::nullopt;
    const std::optional<QDate> date = dates_.front();
    dates_.pop_front();
    return date;
}

std::optional<platform::Chosen> ScriptedDialogs::askChoice(QWidget*, const QString& text,
                                                           const std::vector<platform::Choice>& choices, int proposed,
                                                           const QDate& from, const QDate& to)
{
    // Stored directly instead of through record, so a choice question's windows list stays empty.
    // date holds the period's first day and to holds its last.
    shown_.push_back({Kind::Choice, QStringLiteral("Korimo"), text, {}, from, choices, proposed, to});
    // Unscripted, the proposed index and period come back unchanged, without checking that the
    // proposed way is enabled.
    if (ways_.empty())
        return platform::Chosen{proposed, from, to};
    const std::optional<platform::Chosen> way = ways_.front();
    ways_.pop_front();
    // A scripted way with a negative index, an index past the last choice, or a disabled choice is
    // refused and answered as Cancel. A scripted nullopt passes through as Cancel without setting
    // the flag.
    if (way
        && (way->index < 0 || static_cast<std::size_t>(way->index) >= choices.size()
            || !choices[static_cast<std::size_t>(way->index)].enabled)) {
        refused_choice_ = true;
        return std::nullopt;
    }
    return way;
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const QString& filter, const QString& fileName)
{
    // File dialogs carry no title; the filter goes into text and the proposed name into fileName.
    record({Kind::Open, QString(), filter, fileName, {}, {}});
    return nextFile();
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget*, const QString& filter, const QString& fileName)
{
    record({Kind::Save, QString(), filter, fileName, {}, {}});
    return nextFile();
}

} // namespace korimo::testing
