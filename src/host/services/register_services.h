#pragma once

#include <functional>

class QWidget;

namespace vesk::host {

// Fills the application's service registry with the desktop implementations. Dialogs are made
// modal to the window that mainWindow() returns.
void registerPlatformServices(std::function<QWidget*()> mainWindow);

} // namespace vesk::host
