#pragma once

#include "platform/dialogs.h"

namespace korimo::testing {

// Hands every box and dialog on to other dialogs (the scripted ones of a test), installed for its
// lifetime in their place: a test overrides the one it wants to watch, for example to look at the
// windows at the moment a message comes.
class ForwardingDialogs : public platform::Dialogs {
public:
    explicit ForwardingDialogs(platform::Dialogs& to) : to_(to) { platform::setDialogs(this); }
    ~ForwardingDialogs() override { platform::setDialogs(&to_); }
    ForwardingDialogs(const ForwardingDialogs&) = delete;
    ForwardingDialogs& operator=(const ForwardingDialogs&) = delete;

    void message(QWidget* p, const QString& t) override { to_.message(p, t); }
    bool confirm(QWidget* p, const QString& t) override { return to_.confirm(p, t); }
    bool warningQuestion(QWidget* p, const QString& t) override { return to_.warningQuestion(p, t); }
    bool question(QWidget* p, const QString& c, const QString& t) override { return to_.question(p, c, t); }
    bool confirmOkCancel(QWidget* p, const QString& t) override { return to_.confirmOkCancel(p, t); }
    void error(QWidget* p, const QString& t) override { to_.error(p, t); }
    void information(QWidget* p, const QString& t) override { to_.information(p, t); }
    std::optional<QDate> askDate(QWidget* p, const QString& t, const QDate& proposed) override
    {
        return to_.askDate(p, t, proposed);
    }
    std::optional<Secret> askPassphrase(QWidget* p, const QString& t) override { return to_.askPassphrase(p, t); }
    std::optional<platform::Chosen> askChoice(QWidget* p, const QString& t, const std::vector<platform::Choice>& c,
                                              int proposed, const QDate& from, const QDate& to) override
    {
        return to_.askChoice(p, t, c, proposed, from, to);
    }
    std::optional<QString> openFile(QWidget* p, const QString& f, const QString& n) override
    {
        return to_.openFile(p, f, n);
    }
    std::optional<QString> saveFile(QWidget* p, const QString& f, const QString& n) override
    {
        return to_.saveFile(p, f, n);
    }

private:
    platform::Dialogs& to_;
};

} // namespace korimo::testing
