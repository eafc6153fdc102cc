/*
 * A widget that shows a cross cursor and attaches the given gesture handlers to itself.
 */
#include "scope/ui/gesture_area.h"

namespace vesk {

GestureArea::GestureArea(PointerGestures::Handlers handlers, QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    new PointerGestures(this, std::move(handlers));
}

} // namespace vesk
