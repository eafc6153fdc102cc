#include "scope/ui/gesture_area.h"

#include <QMouseEvent>

namespace vesk {

GestureArea::GestureArea(PointerGestures::Handlers handlers, QWidget* parent)
    : QWidget(parent), handlers_(handlers), gestures_(std::move(handlers)) {
    setCursor(Qt::CrossCursor);
}

void GestureArea::mousePressEvent(QMouseEvent* e) {
    if (!gestures_.press(e))
        QWidget::mousePressEvent(e);
}
void GestureArea::mouseMoveEvent(QMouseEvent* e) {
    if (!gestures_.move(e))
        QWidget::mouseMoveEvent(e);
}
void GestureArea::mouseReleaseEvent(QMouseEvent* e) {
    if (!gestures_.release(e))
        QWidget::mouseReleaseEvent(e);
}
void GestureArea::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!gestures_.doubleClick(e))
        QWidget::mouseDoubleClickEvent(e);
}

} // namespace vesk
