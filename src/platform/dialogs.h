#pragma once

#include "core/secret.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace korimo::platform {

// One of the ways a choice question offers. One that takes a period shows two date fields with it.
struct Choice {
    QString text;
    bool enabled = true;
    bool period = false;
};

// The way chosen (its index), with the period's first and last day as the fields held them.
struct Chosen {
    int index = 0;
    QDate from;
    QDate to;
};

// Every modal box and file dialog of the program goes through this interface, so that tests can
// record what would have been shown and answer from a script instead of blocking on a real box.
// Filters use the classic "description|mask|description|mask" form.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Plain message: title is the application title ("Korimo"), one OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // Confirmation: title "Confirm", question icon, Yes and No. True for Yes.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // Warning question: title "Warning", warning icon, Yes and No. True for Yes.
    virtual bool warningQuestion(QWidget* parent, const QString& text) = 0;
    // Question with a caption of its own, question icon, Yes and No. True for Yes.
    virtual bool question(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The grids' own delete question: title "Confirm", question icon, OK and Cancel. True for OK.
    virtual bool confirmOkCancel(QWidget* parent, const QString& text) = 0;
    // Error box: title "Korimo", error-stop icon, OK.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Information box: title "Korimo", information icon, OK.
    virtual void information(QWidget* parent, const QString& text) = 0;

    // Asks for a calendar day: the text above a date field that holds the proposed day, title
    // "Korimo", 确定 and 取消. The chosen day, or nothing when cancelled.
    virtual std::optional<QDate> askDate(QWidget* parent, const QString& text, const QDate& proposed) = 0;

    // Asks which of several ways to take: the text above a radio button for each way, the
    // `proposed` one chosen, and with a way that takes a period the fields "从" and "至" holding
    // `from` and `to`, open to change while that way is chosen. A way not enabled cannot be chosen.
    // Title "Korimo", 确定 and 取消. The way chosen, or nothing when cancelled.
    virtual std::optional<Chosen> askChoice(QWidget* parent, const QString& text, const std::vector<Choice>& choices,
                                            int proposed, const QDate& from, const QDate& to) = 0;

    // Asks for a passphrase: the text above a field that hides what is typed, title "Korimo", 确定
    // and 取消. The passphrase, or nothing when cancelled.
    virtual std::optional<Secret> askPassphrase(QWidget* parent, const QString& text) = 0;

    // Open and save dialogs: the chosen full path, or nothing when cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& filter, const QString& fileName) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& filter, const QString& fileName) = 0;
};

// The implementation in use: the real Qt dialogs unless a test installed another one.
Dialogs& dialogs();
// Installs an implementation (not owned); nullptr restores the real one.
void setDialogs(Dialogs* replacement);

// Turns "desc|mask|desc|mask" into Qt's "desc (mask);;desc (mask)".
QString qtFilter(const QString& classicFilter);

} // namespace korimo::platform
