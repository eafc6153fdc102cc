#pragma once

// What the logic says to the user, without a window: notices and messages go to standard error,
// confirmations are declined (nobody is there to answer them), and no screen ever opens.

#include "platform/services.h"
#include "shell/navigator.h"
#include "shell/presenter.h"

#include <QStringList>

namespace vesk::cli {

class TerminalPresenter final : public Presenter {
public:
    void showNotice(const QString& text) override;
    QCoro::Task<> showMessage(const QString& title, const QString& text) override;
    QCoro::Task<bool> confirm(const QString& title, const QString& text,
                              const QString& confirmLabel, const QString& cancelLabel,
                              ConfirmStyle style) override;
    void showProgress(const QString&) override {}
    void closeProgress() override {}

    // Everything said so far, one entry a notice or message: a command that failed ends with it.
    const QStringList& said() const { return said_; }

private:
    QStringList said_;
};

class NoNavigator final : public Navigator {
public:
    void back() override {}

protected:
    void openScreen(const Route&) override {}
    void openDialog(const Route&) override {}
    void replaceScreens(const Route&) override {}
};

// Settings for one run only: the program without a window neither reads nor changes what the
// window remembers (its last device, its settings).
class RunPreferences final : public platform::Preferences {
public:
    std::optional<std::int64_t> getInt(const QString&) const override { return std::nullopt; }
    std::optional<double> getDouble(const QString&) const override { return std::nullopt; }
    std::optional<bool> getBool(const QString&) const override { return std::nullopt; }
    std::optional<QString> getString(const QString&) const override { return std::nullopt; }
    bool setInt(const QString&, std::int64_t) override { return true; }
    bool setDouble(const QString&, double) override { return true; }
    bool setBool(const QString&, bool) override { return true; }
    bool setString(const QString&, const QString&) override { return true; }
    bool contains(const QString&) const override { return false; }
    bool remove(const QString&) override { return true; }
};

} // namespace vesk::cli
