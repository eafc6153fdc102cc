#pragma once

class QMainWindow;

namespace vesk {

class VelkScopeApp;

// The application library's entry point. Loads every stored setting first, so that nothing is
// drawn with default colours the user has changed, then applies the theme and puts a new root into
// the host's window. The host shows the window afterwards.
VelkScopeApp* runApp(QMainWindow& window);

} // namespace vesk
