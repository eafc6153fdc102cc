/*
 * Pins down how numbers become text: the shortest form that still reads back as the same double,
 * and a fixed number of decimals with halves rounded away from zero.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk {
namespace {

TEST(NumberFormat, ShortestDoubleReadsBackAndAlwaysHasAFraction) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1000.0, "1000.0"},
        {12.5, "12.5"},
        {0.0001, "0.0001"},
        {1e-7, "1e-7"},
        {1e-6, "0.000001"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000.0"},
        {0.1, "0.1"},
        {-2.0, "-2.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.5e-7, "1.5e-7"},
        {123456.789, "123456.789"},
        {0.30000000000000004, "0.30000000000000004"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatShortestDouble(c.value), QString::fromLatin1(c.text)) << c.text;
        if (std::isfinite(c.value)) {
            // The text must give back the very same double; 1e+21 is read as 1e21.
            EXPECT_EQ(QString::fromLatin1(c.text).replace("e+", "e").toDouble(), c.value) << c.text;
        }
    }
}

TEST(NumberFormat, FixedRoundsHalvesAwayFromZero) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.25, 2, "1.25"},    {2.0, 2, "2.00"},
        {1.2, 2, "1.20"},     {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"}, {2.5, 0, "3"},
        {-2.5, 0, "-3"},      {-0.001, 2, "0.00"},
        {0.05, 1, "0.1"},     {1234.5678, 3, "1234.568"},
        {0.0, 0, "0"},
    };
    // 0.125 is exact in binary, so it is a true half and becomes 0.13. A value that rounds to zero
    // loses its sign: -0.001 gives 0.00.
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " with " << c.decimals;
    EXPECT_EQ(roundHalfAwayFromZero(-0.5), -1.0);
    // The largest double below 0.5: adding 0.5 and taking the floor would give 1.
    EXPECT_EQ(roundHalfAwayFromZero(0.49999999999999994), 0.0);
}

} // namespace
} // namespace vesk
