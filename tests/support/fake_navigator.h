#pragma once

#include "shell/navigator.h"
#include "shell/screen_context.h"

#include "fake_presenter.h"

#include <vector>

namespace vesk::test {

// Records where a state asked to go.
class FakeNavigator final : public Navigator {
public:
    enum class Kind { open, replace, back };
    struct Move {
        Kind kind;
        vesk::Route route;
        bool operator==(const Move&) const = default;
    };

    void open(const vesk::Route& route) override { moves.push_back({Kind::open, route}); }
    void replace(const vesk::Route& route) override { moves.push_back({Kind::replace, route}); }
    void back() override { moves.push_back({Kind::back, ConnectionRoute{}}); }

    std::vector<Move> moves;
};

// A presenter and a navigator that record, and the context made of them.
struct FakeContext {
    FakePresenter presenter;
    FakeNavigator navigator;
    ScreenContext context{presenter, navigator};
};

} // namespace vesk::test
