#include "session/kept_frames.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

SessionFrame frame(int seed) {
    SessionFrame f;
    f.ch1.assign(sessionFrameSamples, static_cast<float>(seed));
    f.capture.timebaseIndex = seed % Timebase::count;
    return f;
}

// What the screen shows after each step: the seed of the frame, 0 for a step that showed none.
int seedAfter(KeptFrames& kept, int direction) {
    const auto step = kept.step(direction);
    return step ? static_cast<int>(step->frame.ch1.front()) : 0;
}

TEST(KeptFrames, StepsThroughTheListAndBackToTheHeldFrameSteppedAwayFrom) {
    KeptFrames kept;
    EXPECT_FALSE(kept.step(-1)) << "nothing kept";
    for (int seed = 1; seed <= 3; ++seed) {
        ASSERT_EQ(kept.keep(frame(seed)), KeptFrames::Keeping::kept);
        EXPECT_EQ(kept.shownNumber(), seed);
    }
    EXPECT_EQ(kept.keep(frame(3)), KeptFrames::Keeping::alreadyKept);
    EXPECT_EQ(kept.count(), 3);

    // A new frame held, not kept: earlier goes to the newest kept one, later past it comes back.
    kept.follow(frame(9));
    EXPECT_EQ(kept.shownNumber(), std::nullopt);
    EXPECT_EQ(seedAfter(kept, +1), 0) << "nothing is later than the held frame";
    const struct {
        int direction;
        int seed;
        std::optional<int> number;
    } walk[] = {{-1, 3, 3}, {-1, 2, 2},  {-1, 1, 1},  {-1, 0, 1}, {+1, 2, 2},
                {+1, 3, 3}, {+1, 9, {}}, {+1, 0, {}}, {-1, 3, 3}};
    for (const auto& w : walk) {
        const auto step = kept.step(w.direction);
        EXPECT_EQ(step ? static_cast<int>(step->frame.ch1.front()) : 0, w.seed);
        if (step) {
            EXPECT_EQ(step->number, w.number);
            kept.follow(step->frame); // the screen shows it
        }
    }

    // Taking new frames again: there is no held one to come back to.
    kept.follow(std::nullopt);
    EXPECT_EQ(seedAfter(kept, +1), 0);
    EXPECT_EQ(seedAfter(kept, -1), 3);
}

TEST(KeptFrames, ARemovedFrameStaysOnTheScreenAndIsComeBackTo) {
    KeptFrames kept;
    for (int seed = 1; seed <= 3; ++seed)
        kept.keep(frame(seed));
    kept.follow(frame(2)); // stepped to, or held again
    ASSERT_EQ(kept.shownNumber(), 2);
    ASSERT_TRUE(kept.removeShown());
    EXPECT_EQ(kept.count(), 2);
    EXPECT_EQ(kept.shownNumber(), std::nullopt);
    EXPECT_FALSE(kept.removeShown()) << "the frame shown is no longer kept";
    EXPECT_EQ(seedAfter(kept, -1), 3);
    EXPECT_EQ(seedAfter(kept, +1), 2) << "the removed frame, as a held one";
    EXPECT_EQ(kept.keep(frame(2)), KeptFrames::Keeping::kept);
    EXPECT_EQ(kept.shownNumber(), 3) << "kept again, at the end";
}

TEST(KeptFrames, TheListIsBoundedAndAFileWithTwinsStillSteps) {
    KeptFrames kept;
    for (int seed = 1; seed <= KeptFrames::maxFrames; ++seed)
        ASSERT_EQ(kept.keep(frame(seed)), KeptFrames::Keeping::kept);
    EXPECT_EQ(kept.keep(frame(1000)), KeptFrames::Keeping::full);
    EXPECT_EQ(kept.count(), KeptFrames::maxFrames);

    // The same frame twice in a list read from a file: each step moves on.
    kept.replace({frame(5), frame(5), frame(6)});
    EXPECT_EQ(kept.shownNumber(), std::nullopt);
    std::vector<std::optional<int>> numbers;
    for (int i = 0; i < 3; ++i) {
        const auto step = kept.step(-1);
        ASSERT_TRUE(step);
        kept.follow(step->frame);
        numbers.push_back(kept.shownNumber());
    }
    EXPECT_EQ(numbers, (std::vector<std::optional<int>>{3, 2, 1}));
}

} // namespace
} // namespace vesk
