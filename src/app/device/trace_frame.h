#pragma once

// The samples of a two-channel frame as the device took them. Decoding stretches each channel's
// 256 samples to 512 for the display; a measurement that models the signal in time wants the
// samples themselves, at their own spacing, with no interpolated values between them.

#include "device/device.h"

#include <array>
#include <optional>

namespace vesk {

// Samples per channel in a frame that carries both channels.
inline constexpr int twoChannelFrameSamples = 256;

struct TwoChannelSamples {
    std::array<float, twoChannelFrameSamples> ch1{};
    std::array<float, twoChannelFrameSamples> ch2{};
};

// Undoes the stretch of a decoded two-channel frame: the 256 counts of each channel exactly as
// they arrived. None unless both channels hold 512 values (a single-channel frame is not
// stretched and has no second channel).
std::optional<TwoChannelSamples> receivedTwoChannelSamples(const Channels& channels);

} // namespace vesk
