#include "shell/ui/routes.h"

namespace vesk {

std::function<Screen*(const QString&)>& Routes::scopeScreen() {
    static std::function<Screen*(const QString&)> maker;
    return maker;
}

std::function<Screen*()>& Routes::connectionScreen() {
    static std::function<Screen*()> maker;
    return maker;
}

} // namespace vesk
