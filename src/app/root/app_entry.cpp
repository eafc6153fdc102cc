#include "root/app_entry.h"

#include "common/save_file.h"
#include "multimeter/beep_service.h"
#include "piano/song_library.h"
#include "platform/services.h"
#include "root/velk_scope_app.h"
#include "scope/reference_traces.h"
#include "settings/theme_manager.h"

#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>

namespace vesk {

VelkScopeApp* runApp(QMainWindow& window, const StartOptions& options) {
    // Numbers are written and read the same way on every desktop ("1000.0", never "1000,0").
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ThemeManager::instance().init();
    removeLeftoverTemporaries();
    applyAppTheme();
    auto* root = new VelkScopeApp(options);
    window.setCentralWidget(root);
    root->start(options);
    return root;
}

int removeLeftoverTemporaries() {
    QStringList references;
    for (int slot = 0; slot < referenceSlotCount; ++slot)
        references << QFileInfo(ReferenceTraces::storedPath(slot)).fileName();
    const int left = removeStaleTemporaries(
        platform::Registry::instance().directories().appDataDir(),
        [&references](const QString& name) { return references.contains(name); });
    return left + SongLibrary::removeStaleTemporaries() + BeepService::removeStaleTemporaries();
}

} // namespace vesk
