#include "common/ui/long_press.h"

#include "common/clock.h"
#include "common/ui/accessibility.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

namespace vesk {

LongPress::LongPress(QAbstractButton* button, const QString& name)
    : QObject(button), button_(button), timer_(Scheduler::current().createTimer()) {
    timer_->setSingleShot(true);
    connect(timer_.get(), &Timer::timeout, this, [this] {
        if (!button_->isDown() || !button_->isEnabled())
            return;
        fired_ = true;
        emit longPressed();
    });
    button->installEventFilter(this);
    setName(name);
}

LongPress::~LongPress() = default;

void LongPress::setName(const QString& name) {
    if (name == name_ || name.isEmpty())
        return;
    name_ = name;
    a11y::addSecondAction(button_, name, [this] {
        if (button_->isEnabled())
            emit longPressed();
    });
}

bool LongPress::isLongPressKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Menu:
        return modifiers == Qt::NoModifier;
    case Qt::Key_F10:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modifiers == Qt::ShiftModifier;
    default:
        return false;
    }
}

QString LongPress::keyName() {
    return QKeySequence(Qt::SHIFT | Qt::Key_Enter).toString(QKeySequence::NativeText);
}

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
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (!name_.isEmpty() && isLongPressKey(event)) {
            // No screen's key takes it from the focused button, and holding it down does it once.
            event->accept();
            if (event->type() == QEvent::KeyPress && button_->isEnabled() &&
                !static_cast<QKeyEvent*>(event)->isAutoRepeat())
                emit longPressed();
            return event->type() == QEvent::KeyPress;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace vesk
