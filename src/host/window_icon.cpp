/*
 * Sets the application's icon from a one-shot event filter: the first paint event seen queues a
 * zero-delay timer, whose callback sets the icon, takes the filter off and deletes it.
 */
#include "window_icon.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QTimer>

namespace vesk::host {

namespace {

class IconAfterFirstFrame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !waiting_) {
            waiting_ = true;
            // The frame being painted is flushed before the event loop runs the timer.
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon/app_icon.png")));
                qApp->removeEventFilter(this);
                deleteLater();
            });
        }
        // Paint events pass on untouched, so the widgets still draw.
        return false;
    }

private:
    bool waiting_ = false;
};

} // namespace

void setWindowIconAfterFirstFrame() {
    qApp->installEventFilter(new IconAfterFirstFrame(qApp));
}

} // namespace vesk::host
