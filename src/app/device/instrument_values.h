#pragma once

// The instrument's settings as values: a time base, a channel's gain step, the generator's
// waveform and the channels the oscilloscope sends. Commands take these, so that a caller can only
// ask for a setting the instrument has; how each one is written on the wire is the device's
// business (device/scope_tables.h).

#include <array>
#include <optional>
#include <string_view>

namespace vesk {

// The scale of each gain step, indexed 0 to 7 from the largest.
inline constexpr std::array<double, 8> voltsPerDivTable{5.0, 2.5, 1.0, 0.5, 0.25, 0.1, 0.05, 0.025};
inline constexpr std::array<std::string_view, 8> voltsPerDivLabels{
    "5 V/div",    "2.5 V/div",  "1 V/div",   "500 mV/div",
    "250 mV/div", "100 mV/div", "50 mV/div", "25 mV/div"};
// The front end's amplification at each gain step: volts = counts x calibration / amplification.
inline constexpr std::array<int, 8> gainAmplifications{1, 2, 5, 10, 20, 50, 100, 200};

// The time bases, indexed 0 to 8 from the fastest.
inline constexpr std::array<std::string_view, 9> timebaseLabels{
    "20us", "40us", "100us", "200us", "400us", "1ms", "2ms", "4ms", "10ms"};
inline constexpr std::array<double, 9> secondsPerDivisionTable{20e-6, 40e-6, 100e-6, 200e-6, 400e-6,
                                                               1e-3,  2e-3,  4e-3,   10e-3};

// One of a fixed list of steps, by its index; only valid indices make one.
template <class Self, int Count> class StepValue {
public:
    static constexpr int count = Count;

    // The step with that index, or none for an index the list does not have.
    static constexpr std::optional<Self> fromIndex(int index) {
        if (index < 0 || index >= Count)
            return std::nullopt;
        return Self(index);
    }
    // The step `steps` further on, stopping at either end of the list.
    constexpr Self stepped(int steps) const {
        const int to = index_ + steps;
        return Self(to < 0 ? 0 : to >= Count ? Count - 1 : to);
    }
    constexpr int index() const { return index_; }
    friend constexpr bool operator==(StepValue a, StepValue b) { return a.index_ == b.index_; }

protected:
    constexpr explicit StepValue(int index) : index_(index) {}

private:
    int index_;
};

// A time base of the oscilloscope (20 us to 10 ms per division).
class Timebase : public StepValue<Timebase, 9> {
public:
    // What the oscilloscope starts with: 400 us per division.
    constexpr Timebase() : StepValue(4) {}
    constexpr std::string_view label() const { return timebaseLabels[pos()]; }
    constexpr double secondsPerDivision() const { return secondsPerDivisionTable[pos()]; }

private:
    friend class StepValue<Timebase, 9>;
    constexpr explicit Timebase(int index) : StepValue(index) {}
    constexpr std::size_t pos() const { return static_cast<std::size_t>(index()); }
};

// A gain step of a channel (5 V to 25 mV per division).
class GainStep : public StepValue<GainStep, 8> {
public:
    // What a channel starts with: 1 V per division.
    constexpr GainStep() : StepValue(2) {}
    constexpr double voltsPerDiv() const { return voltsPerDivTable[pos()]; }
    constexpr std::string_view label() const { return voltsPerDivLabels[pos()]; }
    constexpr int amplification() const { return gainAmplifications[pos()]; }

private:
    friend class StepValue<GainStep, 8>;
    constexpr explicit GainStep(int index) : StepValue(index) {}
    constexpr std::size_t pos() const { return static_cast<std::size_t>(index()); }
};

// The frequencies the generator plays.
inline constexpr double generatorMinFrequency = 0.3;
inline constexpr double generatorMaxFrequency = 15258.0;

// What the generator plays: a shape, or one of the four arbitrary-waveform slots.
enum class Waveform { sine, triangle, square, dc, arbitrary0, arbitrary1, arbitrary2, arbitrary3 };
inline constexpr int arbitrarySlotCount = 4;

// The arbitrary waveform of slot 0 to 3; none for another slot.
inline constexpr std::optional<Waveform> arbitraryWaveform(int slot) {
    if (slot < 0 || slot >= arbitrarySlotCount)
        return std::nullopt;
    return static_cast<Waveform>(static_cast<int>(Waveform::arbitrary0) + slot);
}
// The slot an arbitrary waveform plays; none for a shape.
inline constexpr std::optional<int> arbitrarySlotOf(Waveform waveform) {
    const int slot = static_cast<int>(waveform) - static_cast<int>(Waveform::arbitrary0);
    return slot >= 0 ? std::optional<int>(slot) : std::nullopt;
}

// The channels the oscilloscope sends.
enum class ChannelSelection { both, ch1, ch2 };

// Whether the selection shows channel 1 or 2.
inline constexpr bool showsChannel(ChannelSelection selection, int channel) {
    return selection == ChannelSelection::both ||
           (selection == ChannelSelection::ch1 ? channel == 1 : channel == 2);
}
// Only the channel (1 or 2).
inline constexpr ChannelSelection onlyChannel(int channel) {
    return channel == 1 ? ChannelSelection::ch1 : ChannelSelection::ch2;
}

} // namespace vesk
