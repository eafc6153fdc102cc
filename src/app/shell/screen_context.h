#pragma once

#include "shell/navigator.h"
#include "shell/presenter.h"

namespace vesk {

// What every screen and state may use of the window around it, handed over at construction by
// the composition root: how to talk to the user and how to move between screens. Both outlive
// every screen (the root owns them).
struct ScreenContext {
    Presenter& presenter;
    Navigator& navigator;
};

} // namespace vesk
