#pragma once

#include "shell/navigator.h"
#include "shell/screen_context.h"

#include "fake_presenter.h"

#include <vector>

namespace vesk::test {

// Records where a state asked to go. A dialog opens with Kind::open too; its route says it is one.
class FakeNavigator final : public Navigator {
public:
    enum class Kind { open, replace, back };
    struct Move {
        Kind kind;
        vesk::Route route; // empty for back
        bool operator==(const Move&) const = default;
    };

    void back() override { moves.push_back({Kind::back, {}}); }

    std::vector<Move> moves;

protected:
    void openScreen(const vesk::Route& route) override { moves.push_back({Kind::open, route}); }
    void openDialog(const vesk::Route& route) override { moves.push_back({Kind::open, route}); }
    void replaceScreens(const vesk::Route& route) override {
        moves.push_back({Kind::replace, route});
    }
};

// A presenter and a navigator that record, and the context made of them.
struct FakeContext {
    FakePresenter presenter;
    FakeNavigator navigator;
    ScreenContext context{presenter, navigator};
};

} // namespace vesk::test
