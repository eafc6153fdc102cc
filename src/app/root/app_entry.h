#pragma once

#include <QString>

#include <optional>

class QMainWindow;

namespace vesk {

class VelkScopeApp;

// Where the program goes first (from its command line): the device list, the demo device, or the
// connection test of an address, exactly as if the user had typed it.
struct StartOptions {
    bool demo = false;
    std::optional<QString> device{};
    // A session file to open without a device.
    std::optional<QString> session{};
};

// The application library's entry point. Loads every stored setting first, so that nothing is
// drawn with default colours the user has changed, then applies the theme and puts a new root into
// the host's window. The host shows the window afterwards.
VelkScopeApp* runApp(QMainWindow& window, const StartOptions& options = {});

// Removes the temporary copies that a write cut short (a crash, a kill) left beside the program's
// own files: the kept references, the imported songs, the beep's sound. Answers how many. Run by
// runApp before anything writes.
int removeLeftoverTemporaries();

} // namespace vesk
