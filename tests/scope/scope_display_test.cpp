/*
 * Asks for spectrum axis labels at positions 25.5 apart and compares the labels found, in order,
 * with the list expected at a timebase index.
 */
#include "scope/scope_display.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

QStringList labels(int timebaseIndex) {
    QStringList out;
    // Eleven positions yield six labels in these tests; a position without one is skipped, not
    // kept as a gap.
    for (int line = 0; line <= 10; ++line)
        if (const auto text = spectrumAxisLabel(line * 25.5, timebaseIndex))
            out << *text;
    return out;
}

TEST(SpectrumAxis, LabelsAtEvenDivisionsForEachTimebase) {
    EXPECT_EQ(labels(5), QStringList({"0", "1k", "2k", "3k", "4k", "5kHz"}));      // 1ms
    EXPECT_EQ(labels(8), QStringList({"0", "100", "200", "300", "400", "500Hz"})); // 10ms
    EXPECT_EQ(labels(6), QStringList({"0", "500", "1k", "1.5k", "2k", "2.5kHz"})); // 2ms
    EXPECT_FALSE(spectrumAxisLabel(25.5 * 2 + 1.5, 5).has_value()); // off the line by 0.06 div
    EXPECT_FALSE(spectrumAxisLabel(25.5 * 12, 5).has_value());
}

} // namespace
} // namespace vesk
