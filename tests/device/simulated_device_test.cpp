#include "device/simulated_device.h"

#include "await.h"
#include "frame_builder.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// The demo shares its signal model with the device emulator; what the emulator switches on
// (identity, slot playback, calibration) stays off here.
TEST(SimulatedDevice, TheDemoKeepsItsIdentityFlatSlotsAndNoCalibration) {
    SimulatedDevice demo;
    const QByteArray square = QByteArray(128, char(255)) + QByteArray(128, char(0));
    ASSERT_TRUE(test::await(demo.writeArbitrarySlot(1, square)));
    EXPECT_EQ(*test::await(demo.readArbitrarySlot(1)), square);
    ASSERT_TRUE(test::await(demo.setWaveform(Waveform::arbitrary1)));
    const QByteArray frame = demo.generator().generateTrace();
    for (int k = 0; k < 512; ++k)
        ASSERT_NEAR(test::wordAt(frame, k) & 0x0FFF, 2048, 5.5) << k;

    const QJsonObject status = *test::await(demo.fetchStatus(1000));
    EXPECT_EQ(status["serial_number"].toString(), "DEMO-MODE-123");
    EXPECT_EQ(status["firmware_version"].toString(), "0.9.9-DEMO");
    EXPECT_FALSE(status.contains("calibration_in_progress"));
    EXPECT_FALSE(demo.hasCalibration());
    EXPECT_FALSE(demo.generator().startCalibration(0));
    EXPECT_FALSE(test::await(demo.supports(Feature::piano)).supported);
}

} // namespace
} // namespace vesk
