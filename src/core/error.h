#pragma once

#include <QString>

#include <stdexcept>

namespace korimo {

// The program's errors carry the text the user is shown. what() holds it in UTF-8 so that any
// std::exception handler can still display it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) { }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// What the user typed or chose and the program does not take (a cycle of 500 days, a file that
// Korimo could not have written), with the reason in the user's words. Nothing failed: whoever
// shows it shows a plain message, not the error box.
class Refusal : public Error {
public:
    using Error::Error;
};

} // namespace korimo
