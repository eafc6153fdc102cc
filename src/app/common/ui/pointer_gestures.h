#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QMouseEvent;
class QWidget;

namespace vesk {

// Tells taps, drags and double taps apart in a widget's mouse events (it watches the widget it is
// made for): a press becomes a drag once it moves farther than the platform's drag distance;
// otherwise its release is a tap.
class PointerGestures : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(QPointF)> tap;
        std::function<void(QPointF)> panStart;
        std::function<void(QPointF)> panUpdate;
        std::function<void()> panEnd;
        std::function<void(QPointF)> doubleTap;
    };

    PointerGestures(QWidget* target, Handlers handlers);

    QPointF pressPosition() const { return pressAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool press(const QMouseEvent* event);
    bool move(const QMouseEvent* event);
    bool release(const QMouseEvent* event);
    bool doubleClick(const QMouseEvent* event);

    Handlers handlers_;
    bool down_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
};

} // namespace vesk
