#include "shell/route.h"

#include <algorithm>

namespace vesk {

namespace {

// Filled while the program loads, before anything could open a route.
std::vector<RouteKey>& catalogueOfRoutes() {
    static std::vector<RouteKey> routes;
    return routes;
}

} // namespace

void detail::catalogue(RouteKey key) {
    auto& routes = catalogueOfRoutes();
    if (std::find(routes.begin(), routes.end(), key) == routes.end())
        routes.push_back(key);
}

const std::vector<RouteKey>& routesOpenedAnywhere() {
    return catalogueOfRoutes();
}

} // namespace vesk
