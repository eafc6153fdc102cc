#pragma once

// How a state or a screen moves the window to another screen without knowing how screens are
// built: it names where to go (a route) and the composition root builds the screen for it.

#include <QString>

#include <variant>

namespace vesk {

// The program's home: discovery, the remembered device, the manual address and the demo device.
struct ConnectionRoute {
    bool operator==(const ConnectionRoute&) const = default;
};

// The oscilloscope screen for a device address ("demo" for the simulator).
struct ScopeRoute {
    QString ipAddress;
    bool operator==(const ScopeRoute&) const = default;
};

using Route = std::variant<ConnectionRoute, ScopeRoute>;

class Navigator {
public:
    virtual ~Navigator() = default;

    // Puts the route's screen on top; the current one stays underneath, unchanged, until it closes.
    virtual void open(const Route& route) = 0;
    // Disposes every screen on the stack and makes the route's screen the only one.
    virtual void replace(const Route& route) = 0;
    // Closes the top screen; the one beneath shows again. Nothing happens on the last screen.
    virtual void back() = 0;
};

} // namespace vesk
