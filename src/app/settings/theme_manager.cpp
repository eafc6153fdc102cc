#include "settings/theme_manager.h"

#include "platform/services.h"

namespace vesk {

ThemeManager& ThemeManager::instance() {
    static auto* manager = new ThemeManager(); // never destroyed: screens may read it until exit
    return *manager;
}

// Reads no preferences: the members start from the defaults in the header until init() or a setter
// runs.
ThemeManager::ThemeManager() = default;

void ThemeManager::init() {
    auto* store = detail::obtainStore();
    if (!store)
        return;
    for (const RememberedRow* value : remembered_)
        value->moveFormerKey(*store);
    // Every key is read first, then the values are assigned in table order.
    std::vector<std::function<void()>> assignments;
    for (SettingRow* setting : table_)
        if (auto assign = setting->readStored(*store))
            assignments.push_back(std::move(assign));
    for (const auto& assign : assignments)
        assign();
}

void ThemeManager::resetToDefaults() {
    for (SettingRow* setting : table_)
        setting->resetToDefault();
}

Subscription ThemeManager::subscribeToAll(const std::function<void()>& listener) {
    Subscription subscription;
    for (SettingRow* setting : table_)
        setting->observable().addTo(subscription, listener);
    return subscription;
}

} // namespace vesk
