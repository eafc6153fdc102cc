#pragma once

#include <QColor>

namespace vesk {

// Colour accessors that read the settings store at the moment of the call (they do not subscribe).
struct AppColors {
    static QColor backgroundColor();
    static QColor gridColor();
    static QColor borderColor();
    static QColor ch1Color();
    static QColor ch2Color();
    static QColor mathColor();
    static QColor triggerLineColor();
};

} // namespace vesk
