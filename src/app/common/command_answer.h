#pragma once

// What a command answers whoever called it (a button, a key, a script, remote control): taken, or
// refused with the reason in the user's words. A command checks its own limits, so every caller
// gets the same limits and the same refusal.

#include <QString>

#include <optional>
#include <utility>

namespace vesk {

class CommandAnswer {
public:
    static CommandAnswer accepted() { return CommandAnswer(std::nullopt); }
    static CommandAnswer refused(QString reason) { return CommandAnswer(std::move(reason)); }

    bool isAccepted() const { return !refusal_; }
    explicit operator bool() const { return isAccepted(); }
    // Why the command was refused (empty when it was taken).
    QString reason() const { return refusal_.value_or(QString()); }

private:
    explicit CommandAnswer(std::optional<QString> refusal) : refusal_(std::move(refusal)) {}
    std::optional<QString> refusal_;
};

} // namespace vesk
