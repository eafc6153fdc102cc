#pragma once

// Where a state or a screen asks the window to go, without shell/ knowing any of the places: a
// route is a feature's own record (the oscilloscope's, the piano's, the settings dialog's), and
// the composition root builds the screen or the dialog for it. A record says which of the two it
// is and is compared by its fields, so that the window's navigator and a test's fake can tell
// two routes apart.
//
//     struct ScopeRoute {
//         static constexpr RouteKind kind = RouteKind::screen;
//         QString ipAddress;
//         bool operator==(const ScopeRoute&) const = default;
//     };

#include <any>
#include <concepts>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace vesk {

// A screen goes on the screen stack; a dialog opens over the current screen.
enum class RouteKind { screen, dialog };

template <class R>
concept RouteRecord = std::copy_constructible<R> && std::equality_comparable<R> && requires {
    { R::kind } -> std::convertible_to<RouteKind>;
};
template <class R>
concept ScreenRoute = RouteRecord<R> && R::kind == RouteKind::screen;
template <class R>
concept DialogRoute = RouteRecord<R> && R::kind == RouteKind::dialog;

// Names one route record type.
struct RouteKey {
    std::type_index type;
    RouteKind kind;

    template <RouteRecord R> static RouteKey of() { return {typeid(R), R::kind}; }
    bool operator==(const RouteKey&) const = default;
};

namespace detail {
void catalogue(RouteKey key);
// Instantiated for every record that the program turns into a Route anywhere, and set before the
// program starts: so the root can tell at start-up whether it builds every route there is.
template <RouteRecord R> inline const bool catalogued = (catalogue(RouteKey::of<R>()), true);
} // namespace detail

// The route records that the program's code can open, whichever feature opens them.
const std::vector<RouteKey>& routesOpenedAnywhere();

// One route of any feature: what the navigator receives and what a test's fake records. Empty
// when default-constructed.
class Route {
public:
    Route() = default;
    // Not explicit: a record is a route wherever one is asked for.
    template <RouteRecord R>
    Route(R record) : value_(std::move(record)), key_(RouteKey::of<R>()), equal_(&equalRecords<R>) {
        static_cast<void>(detail::catalogued<R>);
    }

    bool empty() const { return !value_.has_value(); }
    // The record's type, or nothing for an empty route.
    const RouteKey* key() const { return value_.has_value() ? &key_ : nullptr; }

    // The record when the route is one of R, or nullptr.
    template <RouteRecord R> const R* getIf() const { return std::any_cast<R>(&value_); }
    // The record; throws std::bad_any_cast when the route is another one.
    template <RouteRecord R> const R& get() const { return std::any_cast<const R&>(value_); }

    bool operator==(const Route& other) const {
        if (empty() || other.empty())
            return empty() == other.empty();
        return key_ == other.key_ && equal_(value_, other.value_);
    }

private:
    template <class R> static bool equalRecords(const std::any& a, const std::any& b) {
        return std::any_cast<const R&>(a) == std::any_cast<const R&>(b);
    }

    std::any value_;
    RouteKey key_{typeid(void), RouteKind::screen};
    bool (*equal_)(const std::any&, const std::any&) = nullptr;
};

} // namespace vesk
