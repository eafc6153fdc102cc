#pragma once

// How a state or a screen moves the window to another screen without knowing how screens are
// built: it names where to go (a route of the feature it goes to) and the composition root builds
// the screen or dialog for it.

#include "shell/route.h"

namespace vesk {

class Navigator {
public:
    virtual ~Navigator() = default;

    // Puts the route's screen on top; the current one stays underneath, unchanged, until it
    // closes.
    template <ScreenRoute R> void open(R route) { openScreen(Route(std::move(route))); }
    // Opens the route's dialog over the current screen.
    template <DialogRoute R> void open(R route) { openDialog(Route(std::move(route))); }
    // Disposes every screen on the stack and makes the route's screen the only one.
    template <ScreenRoute R> void replace(R route) { replaceScreens(Route(std::move(route))); }
    // Closes the top screen; the one beneath shows again. Nothing happens on the last screen.
    virtual void back() = 0;

protected:
    // The route's record is of the kind each name says.
    virtual void openScreen(const Route& route) = 0;
    virtual void openDialog(const Route& route) = 0;
    virtual void replaceScreens(const Route& route) = 0;
};

} // namespace vesk
