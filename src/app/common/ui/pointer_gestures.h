#pragma once

#include <QPointF>

#include <functional>

class QMouseEvent;

namespace vesk {

// Tells taps, drags and double taps apart in a widget's mouse events: a press becomes a drag once
// it moves farther than the platform's drag distance; otherwise its release is a tap.
class PointerGestures {
public:
    struct Handlers {
        std::function<void(QPointF)> tap;
        std::function<void(QPointF)> panStart;
        std::function<void(QPointF)> panUpdate;
        std::function<void()> panEnd;
        std::function<void(QPointF)> doubleTap;
    };

    explicit PointerGestures(Handlers handlers) : handlers_(std::move(handlers)) {}

    // Return true when the event was used.
    bool press(const QMouseEvent* event);
    bool move(const QMouseEvent* event);
    bool release(const QMouseEvent* event);
    bool doubleClick(const QMouseEvent* event);

    QPointF pressPosition() const { return pressAt_; }
    bool dragging() const { return dragging_; }

private:
    Handlers handlers_;
    bool down_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
};

} // namespace vesk
