#include "root/stack_navigator.h"

#include "root/screen_stack.h"
#include "shell/ui/screen.h"

namespace vesk {

StackNavigator::StackNavigator(ScreenStack& stack, Factory factory)
    : stack_(&stack), factory_(std::move(factory)) {}

void StackNavigator::open(const Route& route) {
    if (stack_)
        stack_->open(factory_(route));
}

void StackNavigator::replace(const Route& route) {
    if (stack_)
        stack_->replace(factory_(route));
}

void StackNavigator::back() {
    // The bottom screen is the home of the window; there is nothing to go back to from it.
    if (stack_ && stack_->depth() > 1)
        stack_->close(stack_->top());
}

} // namespace vesk
