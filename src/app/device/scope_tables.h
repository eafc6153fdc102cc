#pragma once

// The codes the device writes and reads on the wire for each setting, and the conversions between
// them and the instrument's values. Only the device (and the programs that play one) reads these:
// everyone else speaks in Timebase, GainStep, Waveform and ChannelSelection.

#include "device/instrument_values.h"

#include <array>
#include <optional>

namespace vesk {

// Generator waveform codes (query value of the waveform command, status "waveform_type").
enum class WaveformCode : int { sine = 0, triangle = 1, square = 2, dc = 3, arbitrary0 = 4 };
inline constexpr int arbitraryWaveformCode(int slot) {
    return static_cast<int>(WaveformCode::arbitrary0) + slot;
}

// Channel selection codes (query value of the channel command, status "scope_channel").
inline constexpr int channelBoth = 0;
inline constexpr int channelCh1Only = 1;
inline constexpr int channelCh2Only = 2;

// The digital-pot value that sets each gain step, indexed like GainStep.
inline constexpr std::array<int, 8> potGainTable{1, 2, 5, 10, 20, 50, 100, 200};

// The sample-rate code of each time base, indexed like Timebase.
inline constexpr std::array<int, 9> samplingRateCodes{1, 2, 5, 10, 20, 50, 100, 200, 500};

template <class Table> constexpr std::optional<int> indexOf(const Table& table, int value) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == value)
            return static_cast<int>(i);
    return std::nullopt;
}

inline constexpr int waveformCode(Waveform waveform) {
    switch (waveform) {
    case Waveform::sine:
        return static_cast<int>(WaveformCode::sine);
    case Waveform::triangle:
        return static_cast<int>(WaveformCode::triangle);
    case Waveform::square:
        return static_cast<int>(WaveformCode::square);
    case Waveform::dc:
        return static_cast<int>(WaveformCode::dc);
    default:
        return arbitraryWaveformCode(*arbitrarySlotOf(waveform));
    }
}

inline constexpr std::optional<Waveform> waveformOfCode(int code) {
    switch (code) {
    case static_cast<int>(WaveformCode::sine):
        return Waveform::sine;
    case static_cast<int>(WaveformCode::triangle):
        return Waveform::triangle;
    case static_cast<int>(WaveformCode::square):
        return Waveform::square;
    case static_cast<int>(WaveformCode::dc):
        return Waveform::dc;
    default:
        return arbitraryWaveform(code - static_cast<int>(WaveformCode::arbitrary0));
    }
}

inline constexpr int channelSelectionCode(ChannelSelection selection) {
    switch (selection) {
    case ChannelSelection::ch1:
        return channelCh1Only;
    case ChannelSelection::ch2:
        return channelCh2Only;
    case ChannelSelection::both:
        break;
    }
    return channelBoth;
}

inline constexpr std::optional<ChannelSelection> channelSelectionOfCode(int code) {
    switch (code) {
    case channelBoth:
        return ChannelSelection::both;
    case channelCh1Only:
        return ChannelSelection::ch1;
    case channelCh2Only:
        return ChannelSelection::ch2;
    default:
        return std::nullopt;
    }
}

inline constexpr int samplingRateCode(Timebase timebase) {
    return samplingRateCodes[static_cast<std::size_t>(timebase.index())];
}

inline constexpr std::optional<Timebase> timebaseOfCode(int code) {
    const auto index = indexOf(samplingRateCodes, code);
    return index ? Timebase::fromIndex(*index) : std::nullopt;
}

inline constexpr int potValue(GainStep step) {
    return potGainTable[static_cast<std::size_t>(step.index())];
}

inline constexpr std::optional<GainStep> gainStepOfPot(int pot) {
    const auto index = indexOf(potGainTable, pot);
    return index ? GainStep::fromIndex(*index) : std::nullopt;
}

} // namespace vesk
