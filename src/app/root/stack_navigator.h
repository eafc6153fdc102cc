#pragma once

#include "shell/navigator.h"

#include <QPointer>

#include <functional>

class QDialog;

namespace vesk {

class Screen;
class ScreenStack;

// The window's Navigator: builds the screen or dialog for a route with the root's factories; a
// screen goes on the screen stack, a dialog opens modal over the window and deletes itself when
// it closes.
class StackNavigator final : public Navigator {
public:
    struct Factory {
        // The route's screen, or nullptr when the route is a dialog.
        std::function<Screen*(const Route&)> screen;
        std::function<QDialog*(const Route&)> dialog;
    };

    StackNavigator(ScreenStack& stack, Factory factory);

    void open(const Route& route) override;
    void replace(const Route& route) override;
    void back() override;

private:
    QPointer<ScreenStack> stack_;
    Factory factory_;
};

} // namespace vesk
