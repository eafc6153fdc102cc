#include "multimeter/readings.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(MultimeterReadings, VoltageDifferenceAndResistanceTexts) {
    const struct {
        int gain;
        double volts;
        const char* text;
        const char* unit;
    } voltages[] = {
        {1, 1.5, "01.500", "V"},       {1, 12.5, "12.500", "V"},
        {1, -0.5, "-00.500", "V"},     {1, 1.9996, "02.000", "V"},
        {5, 123.4567, "123.457", "V"}, {10, 0.5, "0.5000", "V"},
        {20, -3.25, "-3.2500", "V"},   {100, 0.012, "012.00", "mV"},
        {200, 0.25, "250.00", "mV"},   {1, 9999999, "Overload", ""},
        {1, -9999991, "Overload", ""}, {1, 9999990, "9999990.000", "V"},
    };
    for (const auto& c : voltages) {
        const Reading r = formatVoltage(c.gain, c.volts);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.gain << " " << c.volts;
        EXPECT_EQ(r.unit, QString::fromUtf8(c.unit)) << c.gain << " " << c.volts;
    }
    // The difference uses the smaller gain; either channel over the limit is an overload.
    EXPECT_EQ(formatDifference(1, 0.5, 100, 1.75), (Reading{"01.250", "V", false}));
    EXPECT_TRUE(formatDifference(1, 9999995, 1, 0).overload);
    EXPECT_TRUE(formatDifference(1, 0, 1, 1e7).overload);

    const struct {
        double ohms;
        const char* text;
        const char* unit;
    } resistances[] = {
        {999.9, "999.900", "\u03A9"}, {1000, "1.000", "k\u03A9"}, {9000000, "9.000", "M\u03A9"},
        {9000001, "Overload", ""},    {-2, "-2.000", "\u03A9"},
    };
    for (const auto& c : resistances) {
        const Reading r = formatResistance(c.ohms);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.ohms;
        EXPECT_EQ(r.unit, QString::fromUtf8(c.unit)) << c.ohms;
        EXPECT_EQ(r.overload, QString::fromUtf8(c.text) == "Overload") << c.ohms;
    }
}

TEST(MultimeterReadings, RangeButtonsStepBetweenGains1_10And100) {
    const std::optional<int> up[] = {std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 3, 3};
    const std::optional<int> down[] = {
        3, 6, 6, 6, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rangeUp(i), up[i]) << i;
        EXPECT_EQ(rangeDown(i), down[i]) << i;
    }
    EXPECT_EQ(gainOf(0), 1);
    EXPECT_EQ(gainOf(3), 10);
    EXPECT_EQ(gainOf(6), 100);
}

TEST(MultimeterReadings, TrendAxes) {
    auto flat = [](double v, int n, double dt) {
        PointList list;
        for (int i = 0; i < n; ++i)
            list.emplace_back(i * dt, v);
        return list;
    };
    EXPECT_EQ(trendRange({}, {}), (TrendRange{0, 10, -5, 5}));
    const TrendRange same = trendRange(flat(3.2, 3, 1), flat(3.2, 2, 1));
    EXPECT_DOUBLE_EQ(same.minY, 2.7);
    EXPECT_DOUBLE_EQ(same.maxY, 3.7);
    const TrendRange narrow = trendRange({{0, 1.0}, {12.3, 1.4}}, {});
    EXPECT_DOUBLE_EQ(narrow.minY, 0.95);
    EXPECT_DOUBLE_EQ(narrow.maxY, 1.45);
    EXPECT_DOUBLE_EQ(narrow.maxX, 15);
    EXPECT_DOUBLE_EQ(trendRange({}, {{4, 0}}).maxX, 10);
    const TrendRange wide = trendRange({{0, -2}}, {{20, 8}});
    EXPECT_DOUBLE_EQ(wide.minY, -2.5);
    EXPECT_DOUBLE_EQ(wide.maxY, 8.5);
    EXPECT_DOUBLE_EQ(wide.maxX, 20);
}

} // namespace
} // namespace vesk
