#include "scope/measurements.h"

#include "common/number_format.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(Measurements, TimeAndFrequencyTexts) {
    const double oneMs = parseTimeStr("1ms");
    const double dt = std::fabs(192 * oneMs / 10 - 64 * oneMs / 10);
    EXPECT_EQ(formatTime(dt), "12.8 ms");
    EXPECT_EQ(formatFreq(1 / dt), "78.1 Hz");
    const double fast = parseTimeStr("20us");
    EXPECT_EQ(formatTime(std::fabs(192 * fast / 10 - 64 * fast / 10)), "256.0 us");
    const struct {
        double value;
        const char* time;
    } times[] = {{0, "0.0 ns"}, {1, "1.00 s"}, {0.000999, "999.0 us"}, {1e-3, "1.0 ms"}};
    for (const auto& t : times)
        EXPECT_EQ(formatTime(t.value), t.time) << t.value;
    const struct {
        double value;
        const char* text;
    } freqs[] = {{0, "0.0 Hz"}, {1000, "1000.0 Hz"}, {1e6, "1000.00 kHz"}, {2.5e6, "2.50 MHz"}};
    for (const auto& f : freqs)
        EXPECT_EQ(formatFreq(f.value), f.text) << f.value;
    EXPECT_DOUBLE_EQ(parseTimeStr("10ms"), 0.01);
    EXPECT_DOUBLE_EQ(parseTimeStr("2s"), 2.0);
    EXPECT_DOUBLE_EQ(parseTimeStr("fast"), 1.0);
}

TEST(Measurements, FrequencyAndPeriodShowFourDigitsInAUnitThatHoldsNearItsEdge) {
    EXPECT_EQ(formatSignificant(8.10432, 4), "8.104");
    EXPECT_EQ(formatSignificant(999.94, 4), "999.9");
    EXPECT_EQ(formatSignificant(999.96, 4), "1000");
    EXPECT_EQ(formatSignificant(0.995, 4), "0.9950");
    EXPECT_EQ(formatSignificant(-12.3456, 4), "-12.35");
    // Frame after frame, one channel's statistic: the unit it was shown in holds until the value
    // is 1 % into the other one's range.
    const struct {
        MeasureType type;
        double value; // Hz for the frequency, seconds for the period
        const char* text;
    } frames[] = {
        {MeasureType::freq, 999.87, "999.9 Hz"},      {MeasureType::freq, 1000.3, "1.000 kHz"},
        {MeasureType::freq, 999.87, "0.9999 kHz"},    {MeasureType::freq, 990.2, "0.9902 kHz"},
        {MeasureType::freq, 989.9, "989.9 Hz"},       {MeasureType::freq, 999.99, "1.000 kHz"},
        {MeasureType::freq, 7.0034, "7.003 Hz"},      {MeasureType::period, 8.10432e-3, "8.104 ms"},
        {MeasureType::period, 1.0003e-3, "1.000 ms"}, {MeasureType::period, 0.9997e-3, "0.9997 ms"},
        {MeasureType::period, 0.9899e-3, "989.9 us"}, {MeasureType::period, 0.99993e-3, "999.9 us"},
        {MeasureType::period, 1.0012e-3, "1.001 ms"},
    };
    StatUnits units;
    for (const auto& f : frames) {
        const double period = f.type == MeasureType::freq ? 1 / f.value : f.value;
        EXPECT_EQ(statText(f.type, {}, CycleMeasurement{period, 0.5}, &units), f.text) << f.value;
    }
    // Without a unit remembered, each value in its own.
    EXPECT_EQ(statText(MeasureType::freq, {}, CycleMeasurement{1 / 999.87, 0.5}), "999.9 Hz");
    EXPECT_EQ(statText(MeasureType::period, {}, CycleMeasurement{0.9997e-3, 0.5}), "999.7 us");
}

TEST(Measurements, StatisticsOfATrace) {
    const TraceStats empty = getStats({});
    EXPECT_EQ(empty.pp, 0);
    EXPECT_EQ(empty.avg, 0);
    EXPECT_EQ(empty.rms, 0);
    const TraceStats s = getStats({{0, 3}, {1, -1}, {2, 1}, {3, 1}});
    EXPECT_DOUBLE_EQ(s.pp, 4);
    EXPECT_DOUBLE_EQ(s.avg, 1);
    EXPECT_DOUBLE_EQ(s.rms, std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(statOf(s, MeasureType::rms), std::sqrt(3.0));
}

} // namespace
} // namespace vesk
