#pragma once

#include "common/ui/pointer_gestures.h"

#include <QWidget>

namespace vesk {

// The main area of the scope screen that takes taps, drags and double taps and hands them, with
// positions local to the area, to the handlers (the screen's state).
class GestureArea : public QWidget {
    Q_OBJECT
public:
    GestureArea(PointerGestures::Handlers handlers, QWidget* parent = nullptr);
};

} // namespace vesk
