/*
 * Forwards each lookup to the process-wide ThemeManager, which is created with its defaults if
 * nothing has used it yet; a colour read before ThemeManager::init() is therefore the default
 * unless a setter has changed it.
 */
#include "settings/app_colors.h"

#include "settings/theme_manager.h"

namespace vesk {

QColor AppColors::backgroundColor() {
    return ThemeManager::instance().backgroundColor();
}
QColor AppColors::gridColor() {
    return ThemeManager::instance().gridColor();
}
QColor AppColors::borderColor() {
    return ThemeManager::instance().borderColor();
}
QColor AppColors::ch1Color() {
    return ThemeManager::instance().ch1Color();
}
QColor AppColors::ch2Color() {
    return ThemeManager::instance().ch2Color();
}
QColor AppColors::mathColor() {
    return ThemeManager::instance().mathColor();
}
QColor AppColors::triggerLineColor() {
    return ThemeManager::instance().triggerColor();
}

} // namespace vesk
