#include "root/stack_navigator.h"

#include "root/screen_stack.h"
#include "shell/ui/screen.h"

#include <QDialog>

namespace vesk {

StackNavigator::StackNavigator(ScreenStack& stack, Factory factory)
    : stack_(&stack), factory_(std::move(factory)) {}

void StackNavigator::open(const Route& route) {
    if (!stack_)
        return;
    if (Screen* screen = factory_.screen(route)) {
        stack_->open(screen);
        return;
    }
    if (QDialog* dialog = factory_.dialog(route)) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

void StackNavigator::replace(const Route& route) {
    if (!stack_)
        return;
    if (Screen* screen = factory_.screen(route))
        stack_->replace(screen);
}

void StackNavigator::back() {
    // The bottom screen is the home of the window; there is nothing to go back to from it.
    if (stack_ && stack_->depth() > 1)
        stack_->close(stack_->top());
}

} // namespace vesk
