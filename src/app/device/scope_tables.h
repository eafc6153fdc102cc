#pragma once

// The device's value tables, shared by every screen that talks to the oscilloscope. Commands always
// carry the code or pot value itself, never the index.

#include <array>
#include <optional>
#include <string_view>

namespace vesk {

// Generator waveform codes (query value of the waveform command, status "waveform_type").
enum class WaveformCode : int { sine = 0, triangle = 1, square = 2, dc = 3, arbitrary0 = 4 };
inline constexpr int arbitraryWaveformCode(int slot) {
    return 4 + slot;
}

// Channel selection codes (query value of the channel command, status "scope_channel").
inline constexpr int channelBoth = 0;
inline constexpr int channelCh1Only = 1;
inline constexpr int channelCh2Only = 2;

// Gain steps, indexed 0 to 7: the digital-pot value sent to the device and the scale it stands for.
inline constexpr std::array<int, 8> potGainTable{1, 2, 5, 10, 20, 50, 100, 200};
inline constexpr std::array<double, 8> voltsPerDivTable{5.0, 2.5, 1.0, 0.5, 0.25, 0.1, 0.05, 0.025};
inline constexpr std::array<std::string_view, 8> voltsPerDivLabels{
    "5 V/div",    "2.5 V/div",  "1 V/div",   "500 mV/div",
    "250 mV/div", "100 mV/div", "50 mV/div", "25 mV/div"};

// Time bases, indexed 0 to 8: the sample-rate code sent to the device and the time per division.
inline constexpr std::array<int, 9> samplingRateCodes{1, 2, 5, 10, 20, 50, 100, 200, 500};
inline constexpr std::array<std::string_view, 9> timebaseLabels{
    "20us", "40us", "100us", "200us", "400us", "1ms", "2ms", "4ms", "10ms"};

template <class Table> constexpr std::optional<int> indexOf(const Table& table, int value) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == value)
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace vesk
