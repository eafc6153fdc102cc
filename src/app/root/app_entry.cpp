#include "root/app_entry.h"

#include "settings/theme_manager.h"
#include "root/velk_scope_app.h"

#include <QMainWindow>

namespace vesk {

VelkScopeApp* runApp(QMainWindow& window) {
    ThemeManager::instance().init();
    applyAppTheme();
    auto* root = new VelkScopeApp();
    window.setCentralWidget(root);
    return root;
}

} // namespace vesk
