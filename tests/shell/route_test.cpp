#include "shell/route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>

namespace vesk {
namespace {

struct HomeRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    bool operator==(const HomeRoute&) const = default;
};

struct AboutRoute {
    static constexpr RouteKind kind = RouteKind::dialog;
    bool operator==(const AboutRoute&) const = default;
};

struct PageRoute {
    static constexpr RouteKind kind = RouteKind::screen;
    int page = 0;
    std::function<void()> onClosed{}; // not part of where the route goes
    bool operator==(const PageRoute& other) const { return page == other.page; }
};

TEST(Route, ComparesTheRecordsTypeAndThenItsOwnEquality) {
    // Two records without fields are still two places.
    EXPECT_NE(Route(HomeRoute{}), Route(AboutRoute{}));
    EXPECT_EQ(Route(HomeRoute{}), Route(HomeRoute{}));
    EXPECT_EQ(Route(PageRoute{2, [] {}}), Route(PageRoute{2, {}}));
    EXPECT_NE(Route(PageRoute{2}), Route(PageRoute{3}));
    EXPECT_EQ(Route(), Route());
    EXPECT_NE(Route(), Route(HomeRoute{}));

    const Route page(PageRoute{4});
    ASSERT_NE(page.getIf<PageRoute>(), nullptr);
    EXPECT_EQ(page.getIf<PageRoute>()->page, 4);
    EXPECT_EQ(page.getIf<HomeRoute>(), nullptr);
    EXPECT_THROW(page.get<HomeRoute>(), std::bad_any_cast);
    EXPECT_EQ(page.key()->kind, RouteKind::screen);
    EXPECT_EQ(Route().key(), nullptr);
}

// The root checks its builders against this list at start-up: a record that any code turns into a
// route is on it before main runs, with its kind, once.
TEST(Route, EveryRecordMadeIntoARouteIsListedWithItsKind) {
    const auto& routes = routesOpenedAnywhere();
    for (const RouteKey key : {RouteKey::of<HomeRoute>(), RouteKey::of<AboutRoute>()})
        EXPECT_EQ(std::count(routes.begin(), routes.end(), key), 1) << key.type.name();
    const auto about = std::find(routes.begin(), routes.end(), RouteKey::of<AboutRoute>());
    ASSERT_NE(about, routes.end());
    EXPECT_EQ(about->kind, RouteKind::dialog);
}

} // namespace
} // namespace vesk
