#pragma once

// The session's list of earlier frames: held frames the user kept, oldest first, at most
// sessionMaxEarlierFrames, and which of them the screen shows while the user steps through them.
// Stepping away from a held frame that is not in the list does not lose it: a step later than the
// newest kept frame comes back to it.

#include "session/session_file.h"

#include <optional>
#include <vector>

namespace vesk {

class KeptFrames {
public:
    static constexpr int maxFrames = sessionMaxEarlierFrames;

    const std::vector<SessionFrame>& frames() const { return frames_; }
    int count() const { return static_cast<int>(frames_.size()); }
    // The number (from 1) of the kept frame on the screen; none while it shows another.
    std::optional<int> shownNumber() const;

    // What the screen shows now: its held frame, or none while it takes new ones. Called before
    // each of the operations below, so that they start from the frame the user sees.
    void follow(const std::optional<SessionFrame>& onScreen);

    enum class Keeping { kept, alreadyKept, full };
    // Puts the frame on the screen at the end of the list, unless it is already in it or the
    // list is full.
    Keeping keep(const SessionFrame& onScreen);

    // What a step shows: a kept frame and its number, or the frame held before stepping began
    // (no number).
    struct Step {
        SessionFrame frame;
        std::optional<int> number;
    };
    // One frame earlier (direction < 0) or later than the one shown; from a frame not in the
    // list, earlier is the newest kept one. None at either end.
    std::optional<Step> step(int direction);

    // Takes the frame on the screen out of the list (it stays on the screen, held); false when
    // the screen shows none of the kept frames.
    bool removeShown();

    // A session's list in place of this one.
    void replace(std::vector<SessionFrame> frames);

private:
    std::vector<SessionFrame> frames_;
    std::optional<std::size_t> shown_;
    // The held frame, not in the list, that the user stepped away from.
    std::optional<SessionFrame> before_;
};

} // namespace vesk
