#include "common/ui/long_press.h"

#include "common/clock.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace vesk {

LongPress::LongPress(QAbstractButton* button)
    : QObject(button), button_(button), timer_(Scheduler::current().createTimer()) {
    timer_->setSingleShot(true);
    connect(timer_.get(), &Timer::timeout, this, [this] {
        if (!button_->isDown() || !button_->isEnabled())
            return;
        fired_ = true;
        emit longPressed();
    });
    button->installEventFilter(this);
}

LongPress::~LongPress() = default;

bool LongPress::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            fired_ = false;
            timer_->start(longPressMs);
        }
        break;
    case QEvent::MouseButtonRelease:
        timer_->stop();
        if (fired_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The press became a long press: swallow the release so that no click follows.
            fired_ = false;
            button_->setDown(false);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace vesk
