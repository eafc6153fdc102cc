#pragma once

#include <QString>

namespace vesk {

// Whether typed text can be used as a device address as it stands: a host name, an IPv4 address
// or a bracketed IPv6 address, optionally followed by ":" and a port from 1 to 65535. Nothing else
// is put into a request URL, so that a path, query or fragment typed into the address field
// can never change what is requested.
bool isValidDeviceAddress(const QString& text);

// The address for a message: long text is cut short so that it cannot run off the window.
QString addressForDisplay(const QString& text);

} // namespace vesk
