#include "root/stack_navigator.h"

#include "root/screen_stack.h"
#include "shell/ui/screen.h"

#include <QDialog>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace vesk {

namespace {

// "vesk::PianoRoute" rather than the compiler's mangled name.
std::string nameOf(const std::type_index& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

} // namespace

StackNavigator::StackNavigator(ScreenStack& stack, Builders builders)
    : stack_(&stack), builders_(std::move(builders)) {
    std::string missing;
    for (const RouteKey& route : routesOpenedAnywhere()) {
        const bool built = route.kind == RouteKind::screen
                               ? builders_.screens_.contains(route.type)
                               : builders_.dialogs_.contains(route.type);
        if (!built)
            missing += std::string(missing.empty() ? "" : ", ") + nameOf(route.type);
    }
    if (!missing.empty())
        throw std::logic_error("Nothing builds these routes: " + missing);
}

Screen* StackNavigator::build(const Route& route) const {
    // The constructor saw a builder for every route there is.
    return builders_.screens_.at(route.key()->type)(route);
}

void StackNavigator::openScreen(const Route& route) {
    if (stack_)
        stack_->open(build(route));
}

void StackNavigator::openDialog(const Route& route) {
    if (!stack_)
        return;
    QDialog* dialog = builders_.dialogs_.at(route.key()->type)(route);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void StackNavigator::replaceScreens(const Route& route) {
    if (stack_)
        stack_->replace(build(route));
}

void StackNavigator::back() {
    // The bottom screen is the home of the window; there is nothing to go back to from it.
    if (stack_ && stack_->depth() > 1)
        stack_->close(stack_->top());
}

} // namespace vesk
