#pragma once

#include <QString>

#include <functional>

namespace vesk {

class Screen;

// How screens reach one another without including each other: the root registers the makers of
// the screens that replace each other, and a screen asks for the next one by name.
struct Routes {
    // The oscilloscope screen for a device address; empty while no such screen is built in.
    static std::function<Screen*(const QString& address)>& scopeScreen();
    // A new connection screen (the home, and where "Disconnect" leads).
    static std::function<Screen*()>& connectionScreen();
};

} // namespace vesk
