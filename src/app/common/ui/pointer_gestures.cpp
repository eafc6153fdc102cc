#include "common/ui/pointer_gestures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace vesk {

namespace {
template <class F, class... A> void call(const F& f, A&&... args) {
    if (f)
        f(std::forward<A>(args)...);
}
} // namespace

PointerGestures::PointerGestures(QWidget* target, Handlers handlers)
    : QObject(target), handlers_(std::move(handlers)) {
    target->installEventFilter(this);
}

bool PointerGestures::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        return doubleClick(static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool PointerGestures::press(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    down_ = true;
    dragging_ = false;
    pressAt_ = event->position();
    return true;
}

bool PointerGestures::move(const QMouseEvent* event) {
    if (!down_)
        return false;
    const QPointF at = event->position();
    if (!dragging_) {
        if ((at - pressAt_).manhattanLength() < QApplication::startDragDistance())
            return true;
        dragging_ = true;
        call(handlers_.panStart, at);
        return true;
    }
    call(handlers_.panUpdate, at);
    return true;
}

bool PointerGestures::release(const QMouseEvent* event) {
    if (!down_ || event->button() != Qt::LeftButton)
        return false;
    down_ = false;
    if (dragging_) {
        dragging_ = false;
        call(handlers_.panEnd);
    } else {
        call(handlers_.tap, event->position());
    }
    return true;
}

bool PointerGestures::doubleClick(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    // The second press of a double click: a double tap, and a press like any other, so that
    // quick taps in a row (zoom steps) are not swallowed.
    call(handlers_.doubleTap, event->position());
    return press(event);
}

} // namespace vesk
