#include "session/kept_frames.h"

#include <algorithm>

namespace vesk {

std::optional<int> KeptFrames::shownNumber() const {
    if (!shown_)
        return std::nullopt;
    return static_cast<int>(*shown_) + 1;
}

void KeptFrames::follow(const std::optional<SessionFrame>& onScreen) {
    if (!onScreen) {
        shown_.reset();
        before_.reset(); // taking new frames: there is no held one to come back to
        return;
    }
    // A list read from a file may hold the same frame twice: the one stepped to stays the one
    // shown.
    if (shown_ && frames_[*shown_] == *onScreen)
        return;
    const auto found = std::find(frames_.begin(), frames_.end(), *onScreen);
    if (found != frames_.end()) {
        shown_ = static_cast<std::size_t>(found - frames_.begin());
        return;
    }
    shown_.reset();
    before_ = *onScreen;
}

KeptFrames::Keeping KeptFrames::keep(const SessionFrame& onScreen) {
    follow(onScreen);
    if (shown_)
        return Keeping::alreadyKept;
    if (count() >= maxFrames)
        return Keeping::full;
    frames_.push_back(onScreen);
    shown_ = frames_.size() - 1;
    before_.reset();
    return Keeping::kept;
}

std::optional<KeptFrames::Step> KeptFrames::step(int direction) {
    if (frames_.empty())
        return std::nullopt;
    if (direction < 0) {
        if (shown_ && *shown_ == 0)
            return std::nullopt;
        shown_ = shown_ ? *shown_ - 1 : frames_.size() - 1;
        return Step{frames_[*shown_], static_cast<int>(*shown_) + 1};
    }
    if (!shown_)
        return std::nullopt;
    if (*shown_ + 1 < frames_.size()) {
        ++*shown_;
        return Step{frames_[*shown_], static_cast<int>(*shown_) + 1};
    }
    if (!before_)
        return std::nullopt;
    shown_.reset();
    return Step{*before_, std::nullopt};
}

bool KeptFrames::removeShown() {
    if (!shown_)
        return false;
    before_ = frames_[*shown_];
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(*shown_));
    shown_.reset();
    return true;
}

void KeptFrames::replace(std::vector<SessionFrame> frames) {
    frames_ = std::move(frames);
    shown_.reset();
    before_.reset();
}

} // namespace vesk
