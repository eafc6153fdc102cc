#pragma once

#include "shell/ui/screen.h"

namespace vesk {

// The first screen of the window.
class HomeScreen : public Screen {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);
};

} // namespace vesk
