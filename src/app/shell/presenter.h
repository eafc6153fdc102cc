#pragma once

// How state objects talk to the user without touching a widget: short notices at the bottom of the
// window, dialogs with an "OK" button, confirmations, and a modal progress dialog. The window's
// implementation is the root's QtPresenter; tests use a fake that records what was asked.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vesk {

// How a confirmation's confirming button looks: in the accent colour, or red when confirming
// destroys something the user cannot get back (deleting a song).
enum class ConfirmStyle { normal, destructive };

class Presenter {
public:
    virtual ~Presenter() = default;

    // A notice at the bottom of the window for 4 seconds; a newer notice replaces an older one.
    virtual void showNotice(const QString& text) = 0;
    // A dialog with a title, a text and an "OK" button; completes when it is dismissed.
    virtual QCoro::Task<> showMessage(const QString& title, const QString& text) = 0;
    // A question with two buttons; true when the user chose the confirming one.
    virtual QCoro::Task<bool> confirm(const QString& title, const QString& text,
                                      const QString& confirmLabel, const QString& cancelLabel,
                                      ConfirmStyle style = ConfirmStyle::normal) = 0;
    // A line the user types, at most maxChars long, starting from `initial`; none when the user
    // cancels. Where nobody can type (no window), none.
    virtual QCoro::Task<std::optional<QString>>
    askText(const QString& /*title*/, const QString& /*text*/, const QString& /*initial*/,
            int /*maxChars*/, const QString& /*confirmLabel*/, const QString& /*cancelLabel*/) {
        co_return std::nullopt;
    }
    // A modal progress dialog that the user cannot dismiss; closeProgress() removes it.
    virtual void showProgress(const QString& text) = 0;
    virtual void closeProgress() = 0;
};

} // namespace vesk
