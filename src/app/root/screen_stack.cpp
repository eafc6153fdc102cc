#include "root/screen_stack.h"

#include "common/ui/accessibility.h"
#include "shell/ui/screen.h"

#include <QApplication>
#include <QResizeEvent>

namespace vesk {

ScreenStack::ScreenStack(QWidget* parent) : QWidget(parent) {}

ScreenStack::~ScreenStack() {
    for (auto& screen : screens_)
        if (screen)
            screen->dispose();
}

void ScreenStack::replace(Screen* screen) {
    const auto old = screens_;
    screens_.clear();
    for (const auto& s : old)
        if (s)
            dispose(s);
    open(screen);
}

void ScreenStack::open(Screen* screen) {
    // The screen underneath gets its focus back when it shows again.
    if (Screen* under = top();
        under && QApplication::focusWidget() && under->isAncestorOf(QApplication::focusWidget()))
        lastFocus_.insert(under, QApplication::focusWidget());
    screen->setParent(this);
    screen->setGeometry(rect());
    screens_.append(screen);
    showTop();
    emit topChanged();
}

void ScreenStack::close(Screen* screen) {
    const auto index = screens_.indexOf(screen);
    if (index < 0)
        return;
    screens_.removeAt(index);
    dispose(screen);
    showTop();
    emit topChanged();
}

Screen* ScreenStack::top() const {
    return screens_.isEmpty() ? nullptr : screens_.last().data();
}

void ScreenStack::dispose(Screen* screen) {
    lastFocus_.remove(screen);
    // The screen may be closing itself from one of its own event handlers, so the widget is
    // deleted once control returns to the event loop; its timers and requests stop right here.
    screen->dispose();
    screen->hide();
    emit screen->closed();
    screen->deleteLater();
}

void ScreenStack::showTop() {
    for (int i = 0; i < screens_.size(); ++i) {
        if (!screens_[i])
            continue;
        const bool isTop = i == screens_.size() - 1;
        screens_[i]->setVisible(isTop);
        if (isTop) {
            screens_[i]->raise();
            // A screen reader speaks where the focus lands: a control of the new screen (the one
            // it had when it was covered), never the bare screen.
            QPointer<QWidget> before = lastFocus_.take(screens_[i].data());
            if (before && before->isVisibleTo(screens_[i]) && before->isEnabled())
                before->setFocus(Qt::OtherFocusReason);
            else
                a11y::focusFirstControl(screens_[i]);
        }
    }
}

void ScreenStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (auto& screen : screens_)
        if (screen)
            screen->setGeometry(rect());
}

} // namespace vesk
