#include "scope/measurements.h"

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
