#include "shell/ui/home_screen.h"

#include "settings/app_colors.h"

namespace vesk {

HomeScreen::HomeScreen(QWidget* parent) : Screen(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppColors::backgroundColor());
    setPalette(p);
}

} // namespace vesk
