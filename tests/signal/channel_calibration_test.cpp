#include "signal/channel_calibration.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// A level set in volts (the trigger) or on the display (the trigger gesture) must come back as the
// same volts through the forward conversions the traces are drawn with, at every scale.
TEST(ChannelCalibration, TheInversesUndoTheConversions) {
    const ChannelCalibration calibrations[] = {{}, {2000.0, 0.0007, 10.0}, {2100.5, 0.0008, 12.0}};
    for (const ChannelCalibration& c : calibrations) {
        for (int scale = 0; scale < static_cast<int>(gainAmplifications.size()); ++scale) {
            for (const double volts : {-3.0, 0.0, 0.2, 1.75}) {
                EXPECT_NEAR(countsToVolts(voltsToCounts(volts, c, scale), c, scale), volts, 1e-12)
                    << c.zeroCount << " scale " << scale;
                EXPECT_NEAR(divisionsToVolts(voltsToDivisions(volts, scale, 0.5), scale, 0.5),
                            volts, 1e-12)
                    << "scale " << scale;
            }
        }
    }
    // 1 V at 500 mV/div (gain 10) with the default calibration, and where the display puts it.
    EXPECT_NEAR(voltsToCounts(1.0, {}, 3), 10 / (11 * 0.00073242187) + 2048, 1e-9);
    EXPECT_DOUBLE_EQ(voltsToDivisions(1.0, 3, -0.5), 1.5);
    EXPECT_DOUBLE_EQ(divisionsToVolts(1.5, 3, -0.5), 1.0);
}

} // namespace
} // namespace vesk
