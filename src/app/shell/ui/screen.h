#pragma once

#include "shell/screen_context.h"

#include <QWidget>

namespace vesk {

// A full-window screen on the window's stack. dispose() runs the moment the screen leaves the
// stack, before the widget itself is deleted, so that a screen stops its timers and requests at
// once.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(const ScreenContext& context, QWidget* parent = nullptr)
        : QWidget(parent), context_(context) {}
    virtual void dispose() {}

    const ScreenContext& context() const { return context_; }

signals:
    // Emitted by the stack after the screen was taken off it.
    void closed();

private:
    ScreenContext context_;
};

} // namespace vesk
