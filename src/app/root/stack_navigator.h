#pragma once

#include "shell/navigator.h"

#include <QPointer>

#include <functional>

namespace vesk {

class Screen;
class ScreenStack;

// The window's Navigator: builds the screen for a route with the root's factory and puts it on the
// screen stack.
class StackNavigator final : public Navigator {
public:
    using Factory = std::function<Screen*(const Route&)>;

    StackNavigator(ScreenStack& stack, Factory factory);

    void open(const Route& route) override;
    void replace(const Route& route) override;
    void back() override;

private:
    QPointer<ScreenStack> stack_;
    Factory factory_;
};

} // namespace vesk
