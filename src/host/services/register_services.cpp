#include "services/register_services.h"

#include "services/avahi_browser.h"
#include "services/desktop_services.h"
#include "services/qt_preferences.h"

namespace vesk::host {

void registerPlatformServices(std::function<QWidget*()> mainWindow) {
    auto& registry = platform::Registry::instance();
    registry.setAudioPlayer(std::make_unique<QtAudioPlayer>());
    registry.setFileDialogs(std::make_unique<QtFileDialogs>(std::move(mainWindow)));
    registry.setServiceBrowser(std::make_unique<AvahiServiceBrowser>());
    registry.setVersionInfo(std::make_unique<DesktopVersionInfo>());
    registry.setPreferences(std::make_unique<QtPreferences>());
    registry.setUrlOpener(std::make_unique<DesktopUrlOpener>());
    registry.setDirectories(std::make_unique<DesktopDirectories>());
    registry.setHaptics(std::make_unique<NoHaptics>());
}

} // namespace vesk::host
