#pragma once

#include "shell/screen_context.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <functional>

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

protected:
    // A key of this screen: it acts only while the screen (or a child of it) has the focus, so
    // not under a dialog or another screen, and a text field keeps the keys it types. A key held
    // down acts once.
    void bindKey(const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { action(); });
    }

signals:
    // Emitted by the stack after the screen was taken off it.
    void closed();

private:
    ScreenContext context_;
};

} // namespace vesk
