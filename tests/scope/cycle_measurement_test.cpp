#include "scope/cycle_measurement.h"

#include "scope/measurements.h"

#include "device/scope_client.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace vesk {
namespace {

constexpr std::size_t frameLength = 512;
constexpr double pi = std::numbers::pi;

// One period of a shape at phase p (0 to 1), between -1 and 1, rising through 0 at p = 0. Squares
// rise and fall in two sample intervals (edge, in periods): the frame stretches the converter's
// 256 samples to 512 points, so no edge in it is steeper, and an edge that falls between two
// points cannot be placed any closer than that.
using Shape = std::function<double(double p, double edge)>;

double sine(double p, double) {
    return std::sin(2 * pi * p);
}

double triangle(double p, double) {
    const double q = p < 0.75 ? p : p - 1; // -0.25 .. 0.75
    return q < 0.25 ? 4 * q : 2 - 4 * q;
}

double clippedSine(double p, double) {
    return std::clamp(1.8 * std::sin(2 * pi * p), -1.0, 1.0);
}

Shape square(double duty) {
    return [duty](double p, double edge) {
        // Distance to the nearer edge, in periods: positive while high, negative while low.
        const double d = p < duty ? std::min(p, duty - p) : -std::min(p - duty, 1 - p);
        return std::clamp(2 * d / edge, -1.0, 1.0);
    };
}

struct Signal {
    Shape shape;
    double periods = 0; // from the first point of the frame to the last
    double phase = 0;   // 0 to 1
    double amplitude = 1;
    double offset = 0;
    double noise = 0; // uniform, at most this share of the amplitude
};

std::vector<double> samples(const Signal& s, std::mt19937& random) {
    std::uniform_real_distribution<double> noise(-s.noise, s.noise);
    std::vector<double> v(frameLength);
    const double edge = 2 * s.periods / (frameLength - 1);
    for (std::size_t i = 0; i < frameLength; ++i) {
        const double p = static_cast<double>(i) * s.periods / (frameLength - 1) + s.phase;
        v[i] = s.offset + s.amplitude * (s.shape(p - std::floor(p), edge) + noise(random));
    }
    return v;
}

TEST(CycleMeasurement, PeriodAndDutyOfAnalyticSignalsAtEveryTimeBase) {
    struct Case {
        const char* name;
        Shape shape;
        double duty;
        std::vector<double> periods;
    };
    const std::vector<double> smooth{2, 2.5, 3.7, 11.2, 40, 97.3, 200};
    const Case cases[] = {
        {"sine", sine, 0.5, smooth},
        {"triangle", triangle, 0.5, smooth},
        {"clipped sine", clippedSine, 0.5, smooth},
        {"square 10%", square(0.1), 0.1, {2, 3.7, 11.2, 20}},
        {"square 50%", square(0.5), 0.5, {2, 3.7, 11.2, 20, 40, 97.3}},
        {"square 90%", square(0.9), 0.9, {2, 3.7, 11.2, 20}},
    };
    std::mt19937 random(27);
    std::uniform_real_distribution<double> phase(0, 1);
    int measured = 0;
    for (int timebase = 0; timebase < static_cast<int>(timebaseLabels.size()); ++timebase) {
        const double dt = timePerDivision(timebase) / 10;
        for (const Case& c : cases)
            for (double periods : c.periods)
                for (double offset : {0.0, 2.1})
                    for (double noise : {0.0, 0.01}) {
                        const Signal s{c.shape, periods, phase(random), 1.3, offset, noise};
                        const auto v = samples(s, random);
                        const auto m = measureCycles(v, dt, 0.01);
                        const double truth = (frameLength - 1) * dt / periods;
                        SCOPED_TRACE(
                            std::string(c.name) + ", " + std::to_string(periods) +
                            " periods, phase " + std::to_string(s.phase) + ", offset " +
                            std::to_string(offset) + ", noise " + std::to_string(noise) + ", " +
                            std::string(timebaseLabels[static_cast<std::size_t>(timebase)]));
                        ASSERT_TRUE(m.has_value());
                        EXPECT_NEAR(m->period / truth, 1, 0.002);
                        EXPECT_NEAR((1 / m->period) / (1 / truth), 1, 0.002);
                        EXPECT_NEAR(m->duty, c.duty, 0.01);
                        ++measured;
                    }
    }
    EXPECT_EQ(measured, 9 * 35 * 4);
}

TEST(CycleMeasurement, NothingToMeasureWithoutTwoRisingCrossings) {
    std::mt19937 random(4);
    auto step = [](bool rising) {
        return [rising](double p, double) { return (p < 0.5) == rising ? -1.0 : 1.0; };
    };
    const struct {
        const char* name;
        Signal signal;
    } cases[] = {
        {"flat line", {sine, 0, 0, 0, 0.4}},
        {"flat line with noise", {sine, 0, 0, 0.001, 0.4, 1}},
        {"single rising edge", {step(true), 1, 0, 1, 0, 0.01}},
        {"single falling edge", {step(false), 1, 0, 1, 0, 0.01}},
        {"most of one period", {sine, 0.9, 0.3, 1, 0, 0.01}},
        {"a period and a bit, one rise", {sine, 1.2, 0.05, 1, 0, 0.01}},
    };
    for (const auto& c : cases) {
        const auto v = samples(c.signal, random);
        EXPECT_EQ(measureCycles(v, 1e-4, 0.01), std::nullopt) << c.name;
    }
    // A swing below the smallest one measured; just above it, the same signal is measured.
    const auto small = samples({sine, 10, 0.2, 0.004}, random);
    EXPECT_EQ(measureCycles(small, 1e-4, 0.01), std::nullopt);
    EXPECT_NE(measureCycles(small, 1e-4, 0.0079), std::nullopt);
    EXPECT_EQ(measureCycles({}, 1e-4, 0), std::nullopt);
}

TEST(CycleMeasurement, NoiseNearTheMidLevelIsNotAnotherCycle) {
    // Ten periods of a slow ramp up and a jump down, with noise of a few per cent of the swing
    // where the ramp passes the mid level: a crossing test without hysteresis counts dozens.
    std::mt19937 random(9);
    std::uniform_real_distribution<double> noise(-0.03, 0.03);
    std::vector<double> v(frameLength);
    for (std::size_t i = 0; i < frameLength; ++i)
        v[i] = std::fmod(static_cast<double>(i), 51.2) / 51.2 + noise(random);
    const auto m = measureCycles(v, 1.0, 0.01);
    ASSERT_TRUE(m.has_value());
    EXPECT_NEAR(m->period, 51.2, 0.1);
    EXPECT_NEAR(m->duty, 0.5, 0.02);
}

// A frame of counts: the channel's converter counts, as the device delivered them.
std::vector<double> countsSine(double samplesPerPeriod, double ppCounts) {
    std::vector<double> raw(frameLength);
    for (std::size_t i = 0; i < frameLength; ++i)
        raw[i] = 2048 + ppCounts / 2 * std::sin(2 * pi * static_cast<double>(i) / samplesPerPeriod);
    return raw;
}

TEST(CycleMeasurement, FrameIsTimedByItsCapturedTimeBaseLikeTheCursors) {
    ScopeState s;
    s.capture.timebaseIndex = 5; // "1ms": 0.1 ms between points
    s.capture.ch1ScaleIndex = 3;
    s.timebaseIndex = 0; // changed since the frame was held
    s.ch1ScaleIndex = 7;
    s.ch1Raw = countsSine(25.6, 600);
    const FrameCycles cycles = frameCycles(s);
    ASSERT_TRUE(cycles.ch1.has_value());
    EXPECT_EQ(cycles.ch2, std::nullopt); // no samples
    // Two cursors one period (25.6 points) apart read the same time.
    const double t = parseTimeStr(timebaseLabel(s.shownTimebaseIndex()));
    const double cursorsOnePeriodApart = std::fabs(25.6 * t / 10 - 0 * t / 10);
    EXPECT_NEAR(cycles.ch1->period / cursorsOnePeriodApart, 1, 0.001);
    EXPECT_NEAR(cycles.ch1->duty, 0.5, 0.01);
    EXPECT_EQ(statText(MeasureType::period, {}, cycles.ch1),
              statText(MeasureType::period, {}, CycleMeasurement{cursorsOnePeriodApart, 0.5}));

    // A calibration that turns the counts over turns the pulses over: high a quarter of the time
    // in counts is high three quarters of it in volts.
    s.capture.ch2Calibration.boardGain = -11;
    s.ch2Raw.resize(frameLength);
    for (std::size_t i = 0; i < frameLength; ++i)
        s.ch2Raw[i] = i % 40 < 10 ? 2348 : 1748;
    const auto turned = frameCycles(s).ch2;
    ASSERT_TRUE(turned.has_value());
    EXPECT_NEAR(turned->duty, 0.75, 0.001);
    EXPECT_NEAR(turned->period, 40 * t / 10, 1e-9);
}

TEST(CycleMeasurement, FrameSwingsBelowFourCountsAreNotMeasured) {
    ScopeState s;
    s.capture.ch2ScaleIndex = 6;
    s.ch1Raw = countsSine(40, 3);
    s.ch2Raw = countsSine(40, 3);
    EXPECT_EQ(frameCycles(s), FrameCycles{});
    s.ch1Raw = countsSine(40, 5);
    s.ch2Raw = countsSine(40, 5);
    const FrameCycles cycles = frameCycles(s);
    ASSERT_TRUE(cycles.ch1 && cycles.ch2);
    EXPECT_NEAR(cycles.ch1->period, 40 * timePerDivision(s.capture.timebaseIndex) / 10, 1e-7);
}

// A frame as the device delivers it: ppCounts of a sine (none for a flat line) at `level`, its
// period `periodPoints` points, in uniform noise of up to `noise` counts, rounded to whole counts.
// A frame of both channels holds 256 samples of each, which the decoder stretches to 512 points;
// a frame of one channel holds 512.
std::vector<double> deviceFrame(bool bothChannels, double level, double ppCounts,
                                double periodPoints, double noise, std::mt19937& random) {
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::uniform_real_distribution<double> phase(0, 2 * pi);
    const double start = phase(random);
    const int samples = bothChannels ? 256 : 512;
    const double pointsPerSample = 511.0 / (samples - 1);
    QByteArray body(1024, '\0');
    auto* words = reinterpret_cast<unsigned char*>(body.data());
    auto put = [&](int k, double counts) {
        const auto w = static_cast<std::uint16_t>(std::clamp(std::round(counts), 0.0, 4095.0));
        words[2 * k] = static_cast<unsigned char>(w & 0xFF);
        words[2 * k + 1] = static_cast<unsigned char>(w >> 8);
    };
    for (int k = 0; k < samples; ++k) {
        const double at = k * pointsPerSample / periodPoints * 2 * pi + start;
        const double counts = level + ppCounts / 2 * std::sin(at) + jitter(random);
        if (bothChannels) {
            put(2 * k, counts);
            put(2 * k + 1, level);
        } else {
            put(k, counts);
        }
    }
    if (!bothChannels)
        words[1] = static_cast<unsigned char>(words[1] | 0x10); // kind 1: the first channel alone
    const std::vector<float> ch1 = ScopeClient::processRawData(body).ch1;
    return {ch1.begin(), ch1.end()};
}

TEST(CycleMeasurement, FlatLinesInNoiseAreNotMeasuredAtAnyTimeBase) {
    // The noise of the demo, the emulator and a real input is about five counts either way.
    std::mt19937 random(36);
    int frames = 0;
    for (int timebase = 0; timebase < static_cast<int>(timebaseLabels.size()); ++timebase)
        for (bool both : {true, false})
            for (double level : {2048.0, 700.0, 3900.0})
                for (double noise : {1.0, 2.0, 3.0, 5.0, 6.5, 8.0, 20.0, 60.0})
                    for (int seed = 0; seed < 6; ++seed) {
                        ScopeState s;
                        s.capture.timebaseIndex = timebase;
                        s.ch1Raw = deviceFrame(both, level, 0, 1, noise, random);
                        const auto m = frameCycles(s).ch1;
                        EXPECT_EQ(m, std::nullopt)
                            << "noise " << noise << ", level " << level
                            << (both ? ", both channels, " : ", one channel, ")
                            << timebaseLabels[static_cast<std::size_t>(timebase)] << ": "
                            << (m ? 1 / m->period : 0) << " Hz";
                        ++frames;
                    }
    EXPECT_EQ(frames, 9 * 2 * 3 * 8 * 6);
}

TEST(CycleMeasurement, SmallSignalsInNoiseAreMeasured) {
    // 20 counts from peak to peak in noise of two either way, at every time base: from three and a
    // half periods in the frame to thirty.
    std::mt19937 random(20);
    for (int timebase = 0; timebase < static_cast<int>(timebaseLabels.size()); ++timebase) {
        const double dt = timePerDivision(timebase) / 10;
        for (bool both : {true, false})
            for (double periodPoints : {150.0, 97.3, 41.0, 17.3})
                for (int seed = 0; seed < 6; ++seed) {
                    ScopeState s;
                    s.capture.timebaseIndex = timebase;
                    s.ch1Raw = deviceFrame(both, 2048, 20, periodPoints, 2, random);
                    const auto m = frameCycles(s).ch1;
                    SCOPED_TRACE(std::to_string(periodPoints) + " points a period" +
                                 (both ? ", both channels, " : ", one channel, ") +
                                 std::string(timebaseLabels[static_cast<std::size_t>(timebase)]));
                    ASSERT_TRUE(m.has_value());
                    EXPECT_NEAR(m->period / (periodPoints * dt), 1, 0.01);
                    EXPECT_NEAR(m->duty, 0.5, 0.05);
                }
    }
}

TEST(CycleMeasurement, StatisticTexts) {
    const TraceStats stats = getStats({{0, 3}, {1, -1}, {2, 1}, {3, 1}});
    const CycleMeasurement cycles{0.0004, 0.25};
    const struct {
        MeasureType type;
        const char* text;
        const char* withoutCycles;
    } cases[] = {
        {MeasureType::pp, "4.000V", "4.000V"},    {MeasureType::avg, "1.000V", "1.000V"},
        {MeasureType::rms, "1.732V", "1.732V"},   {MeasureType::freq, "2.500 kHz", "---"},
        {MeasureType::period, "400.0 us", "---"}, {MeasureType::duty, "25.0 %", "---"},
        {MeasureType::max, "3.000V", "3.000V"},   {MeasureType::min, "-1.000V", "-1.000V"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statText(c.type, stats, cycles), c.text) << statName(c.type).toStdString();
        EXPECT_EQ(statText(c.type, stats, std::nullopt), c.withoutCycles);
    }
    // Before any frame: no largest or smallest value, but the sums of an empty trace are 0.
    EXPECT_EQ(statText(MeasureType::max, getStats({}), std::nullopt), "---");
    EXPECT_EQ(statText(MeasureType::min, getStats({}), std::nullopt), "---");
    EXPECT_EQ(statText(MeasureType::pp, getStats({}), std::nullopt), "0.000V");
    EXPECT_EQ(statText(MeasureType::rms, getStats({}), std::nullopt), "0.000V");
}

TEST(CycleMeasurement, StatisticNumbersKeepTheirMeaningAndUnknownOnesShowPeakToPeak) {
    EXPECT_EQ(measureTypeFromValue(0), MeasureType::pp);
    EXPECT_EQ(measureTypeFromValue(1), MeasureType::avg);
    EXPECT_EQ(measureTypeFromValue(2), MeasureType::rms);
    EXPECT_EQ(measureTypeFromValue(3), MeasureType::freq);
    EXPECT_EQ(measureTypeFromValue(7), MeasureType::min);
    for (int unknown : {-1, 8, 1000})
        EXPECT_EQ(measureTypeFromValue(unknown), MeasureType::pp) << unknown;
}

} // namespace
} // namespace vesk
