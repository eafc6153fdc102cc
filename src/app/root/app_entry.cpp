#include "root/app_entry.h"

#include "root/velk_scope_app.h"
#include "settings/theme_manager.h"

#include <QLocale>
#include <QMainWindow>

namespace vesk {

VelkScopeApp* runApp(QMainWindow& window, const StartOptions& options) {
    // Numbers are written and read the same way on every desktop ("1000.0", never "1000,0").
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ThemeManager::instance().init();
    applyAppTheme();
    auto* root = new VelkScopeApp(options);
    window.setCentralWidget(root);
    root->start(options);
    return root;
}

} // namespace vesk
