#pragma once

// The Wi-Fi set-up pages a device serves at its root: a form for the network's name and password
// while it has none, else what it joined or is trying to reach, with a link that forgets it.

#include "http_wire.h"

#include <QString>

namespace vesk::emulator {

enum class WifiState { setup, connected, notConnected };

class WifiPortal {
public:
    WifiPortal(WifiState state, QString network, QString shownAddress);

    WifiState state() const { return state_; }
    const QString& network() const { return network_; }

    // GET /: the page of the current state.
    WireResponse page() const;
    // GET /save?ssid=...&password=...: joins the named network. The password is checked for
    // presence only and never kept.
    WireResponse save(const WireRequest& request);
    // GET /reset (or /api/reset_wifi): forgets the network and shows the set-up form again.
    WireResponse reset();

private:
    WifiState state_;
    QString network_;
    QString shownAddress_;
};

} // namespace vesk::emulator
