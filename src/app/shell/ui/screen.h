#pragma once

#include <QWidget>

namespace vesk {

// A full-window screen on the ScreenStack. dispose() runs the moment the screen leaves the stack,
// before the widget itself is deleted, so that a screen stops its timers and requests at once.
class Screen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void dispose() {}

signals:
    // Emitted by the stack after the screen was taken off it.
    void closed();
};

} // namespace vesk
