#pragma once

#include "shell/navigator.h"

#include <QPointer>

#include <functional>
#include <map>

class QDialog;

namespace vesk {

class Screen;
class ScreenStack;

// The window's Navigator: builds the screen or dialog for a route with the builders the root
// gives it; a screen goes on the screen stack, a dialog opens modal over the window and deletes
// itself when it closes.
class StackNavigator final : public Navigator {
public:
    // What builds each route, a screen for each screen route and a dialog for each dialog route.
    class Builders {
    public:
        template <ScreenRoute R> Builders& screen(std::function<Screen*(const R&)> build) {
            screens_[RouteKey::of<R>().type] = [build](const Route& r) {
                return build(r.get<R>());
            };
            return *this;
        }
        template <DialogRoute R> Builders& dialog(std::function<QDialog*(const R&)> build) {
            dialogs_[RouteKey::of<R>().type] = [build](const Route& r) {
                return build(r.get<R>());
            };
            return *this;
        }

    private:
        friend class StackNavigator;
        std::map<std::type_index, std::function<Screen*(const Route&)>> screens_;
        std::map<std::type_index, std::function<QDialog*(const Route&)>> dialogs_;
    };

    // Throws std::logic_error, naming them, when any of the routes the program's code opens has
    // no builder: the program stops at its start rather than at the button that goes there.
    StackNavigator(ScreenStack& stack, Builders builders);

    void back() override;

protected:
    void openScreen(const Route& route) override;
    void openDialog(const Route& route) override;
    void replaceScreens(const Route& route) override;

private:
    Screen* build(const Route& route) const;

    QPointer<ScreenStack> stack_;
    Builders builders_;
};

} // namespace vesk
