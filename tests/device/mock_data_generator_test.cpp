/*
 * Checks synthetic scope frames by recomputing the expected waveform and comparing counts within a
 * noise margin, then checks the controls, the status and the DC readings. The generator carries
 * state from call to call: each frame advances the phase by 0.1, and waveform, level and gain
 * settings stay until changed, so the order of calls within a test matters. The last test sends a
 * frame through the client's decoder and converts the counts back to volts.
 */
#include "device/mock_data_generator.h"
#include "device/scope_client.h"

#include "frame_builder.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {
namespace {

// Raw counts of one channel: the 256 samples the interleaved frame carries.
std::vector<double> samples(const QByteArray& frame, int channel) {
    // The channels alternate word by word: for k = 3, CH1 is word 6 and CH2 is word 7. The 256
    // pairs fill the 512 words of a 1024-byte frame.
    std::vector<double> out;
    for (int k = 0; k < 256; ++k)
        out.push_back(test::wordAt(frame, 2 * k + (channel - 1)));
    return out;
}

TEST(MockDataGenerator, FirstFrameIsASineOnBothChannelsAQuarterPeriodApart) {
    MockDataGenerator mock;
    const QByteArray frame = mock.generateTrace();
    ASSERT_EQ(frame.size(), 1024);
    EXPECT_EQ(test::wordAt(frame, 0) >> 12, 0); // kind 0
    // The phase moves before the samples are computed, so even the first frame is shifted by 0.1,
    // which is why theta below includes it.
    EXPECT_DOUBLE_EQ(mock.phase, 0.1);

    // 1 V at pot value 5 is about 621 counts; CH2 has half the amplitude and leads by 90 degrees.
    const double c1 = 5 / MockDataGenerator::voltsPerCountAtUnitGain;
    // This comes to 40.96 turns over 511 steps, or about 12.5 samples per turn; the 256 samples
    // cover roughly 20 turns.
    const double cycles = 1000.0 * 0.0512 * 2 * 0.4;
    const auto ch1 = samples(frame, 1);
    const auto ch2 = samples(frame, 2);
    for (int i = 0; i < 256; ++i) {
        const double theta = (i / 511.0) * cycles * 2 * std::numbers::pi + 0.1;
        EXPECT_NEAR(ch1[static_cast<std::size_t>(i)], std::sin(theta) * c1 + 2048, 5.5) << i;
        EXPECT_NEAR(ch2[static_cast<std::size_t>(i)],
                    std::sin(theta + std::numbers::pi / 2) * c1 * 0.5 + 2048, 5.5)
            << i;
    }
    // The margin is wider than for single samples because no sample needs to fall exactly on a
    // crest. The peaks expected are 2669 for CH1 and 1738 for CH2.
    EXPECT_NEAR(*std::max_element(ch1.begin(), ch1.end()), 2048 + 621, 8);
    EXPECT_NEAR(*std::min_element(ch2.begin(), ch2.end()), 2048 - 310, 8);

    // After a very long session the phase is still within one turn, where sines stay precise.
    mock.phase = 1e9;
    const auto late = samples(mock.generateTrace(), 1);
    EXPECT_LE(std::abs(mock.phase), std::numbers::pi);
    // Neighbouring doubles near 1e9 are about 1.2e-7 apart, so the folded phase cannot be compared
    // more tightly than this.
    EXPECT_NEAR(mock.phase, std::remainder(1e9 + 0.1, 2 * std::numbers::pi), 1e-6);
    EXPECT_NEAR(late[0], std::sin(mock.phase) * c1 + 2048, 5.5);
}

TEST(MockDataGenerator, DcLevelClampsAndArbitrarySlotsAreFlat) {
    MockDataGenerator mock;
    mock.waveformType = 3;
    mock.dcVolts = 2.0;
    for (double v : samples(mock.generateTrace(), 1))
        EXPECT_NEAR(v, 2048 + 1241, 5.5);
    for (double v : samples(mock.generateTrace(), 2))
        EXPECT_NEAR(v, 2048 + 1241, 5.5); // the DC level is not halved on CH2

    // Going from 5 to 200 multiplies the offset by 40, from 1241 to nearly 50,000 counts. That is
    // so far above the 4095 limit that noise cannot show, so the comparison is exact.
    mock.setVerticalScale(1, 200);
    for (double v : samples(mock.generateTrace(), 1))
        EXPECT_EQ(v, 4095);

    // CH1 still has the setting of 200 here, so staying within 5.5 counts also shows that the
    // noise is not multiplied by the gain.
    mock.waveformType = 5;
    for (int ch : {1, 2})
        for (double v : samples(mock.generateTrace(), ch))
            EXPECT_NEAR(v, 2048, 5.5);
}

TEST(MockDataGenerator, NoiseDiffersBetweenFramesAndGeneratorsOfAProcess) {
    MockDataGenerator a;
    MockDataGenerator b;
    // A flat shape does not depend on the phase, so two frames can differ only in their noise.
    a.waveformType = b.waveformType = 5; // flat: what remains is the noise
    const QByteArray first = a.generateTrace();
    const QByteArray second = a.generateTrace();
    const QByteArray other = b.generateTrace();
    EXPECT_NE(first, second);
    EXPECT_NE(first, other);
    EXPECT_DOUBLE_EQ(a.phase, 0.2);
}

TEST(MockDataGenerator, ControlsIgnoreUnknownValues) {
    MockDataGenerator mock;
    mock.setSamplingRate(3);
    EXPECT_EQ(mock.sampleRateIndex, 4);
    mock.setSamplingRate(500);
    EXPECT_EQ(mock.sampleRateIndex, 8);
    // The first call has a valid channel with an unknown value, the second a known value with a
    // channel that does not exist; neither may move an index.
    mock.setVerticalScale(1, 7);
    mock.setVerticalScale(3, 10);
    EXPECT_EQ(mock.ch1GainIndex, 2);
    EXPECT_EQ(mock.ch2GainIndex, 2);
    mock.setVerticalScale(2, 10);
    EXPECT_EQ(mock.ch2GainIndex, 3);
}

TEST(MockDataGenerator, StatusAndDcRecords) {
    MockDataGenerator mock;
    const QJsonObject status = mock.getSystemStatus();
    EXPECT_EQ(status["serial_number"].toString(), "DEMO-MODE-123");
    EXPECT_EQ(status["firmware_version"].toString(), "0.9.9-DEMO");
    EXPECT_FALSE(status.contains("calibration_in_progress"));
    const QJsonObject params = status["params"].toObject();
    EXPECT_EQ(params["pga_ch1"].toInt(), 32);
    EXPECT_EQ(params["pga_ch2"].toInt(), 32);
    EXPECT_EQ(params["sampling_rate"].toInt(), 20);
    EXPECT_EQ(params["waveform_dc_value"].toDouble(), 0.0);
    EXPECT_EQ(params["frequency_hz"].toDouble(), 1000.0);
    EXPECT_EQ(params["ch0_truezero"].toDouble(), 2048.0);
    EXPECT_EQ(params["ch1_gainA"].toDouble(), 0.00073242187);
    EXPECT_EQ(params["ch0_boardgain"].toDouble(), 11.0);

    // The status reports the level on another scale than volts: 2.5 V is given as 128.
    mock.dcVolts = 2.5;
    EXPECT_EQ(mock.getSystemStatus()["params"].toObject()["waveform_dc_value"].toDouble(), 128.0);

    // The readings vary from call to call, so the ranges are checked over 20 draws; the lower
    // bound is included and the upper one is not.
    for (int i = 0; i < 20; ++i) {
        const QJsonObject dc = mock.getDCData();
        EXPECT_GE(dc["ch0_true_v"].toDouble(), 3.3);
        EXPECT_LT(dc["ch0_true_v"].toDouble(), 3.4);
        EXPECT_GE(dc["ch1_true_v"].toDouble(), 1.2);
        EXPECT_LT(dc["ch1_true_v"].toDouble(), 1.25);
        EXPECT_GE(dc["resistance_true_r"].toDouble(), 1000.0);
        EXPECT_LT(dc["resistance_true_r"].toDouble(), 1010.0);
    }
}

TEST(MockDataGenerator, DecodedDemoFrameGivesBackTheVoltsOfTheShape) {
    MockDataGenerator mock;
    const Channels decoded = ScopeClient::processRawData(mock.generateTrace());
    ASSERT_EQ(decoded.ch1.size(), 512u);
    // volts = boardgain x (count - zero) x gainA / pot
    auto volts = [](float count) { return 11.0 * (count - 2048.0) * 0.00073242187 / 5; };
    const auto [lo, hi] = std::minmax_element(decoded.ch1.begin(), decoded.ch1.end());
    // A peak of 2669 counts gives 11 x 621 x 0.00073242187 / 5, about 1.0 V. The margin of 0.05 V
    // is about 31 counts, well above the noise.
    EXPECT_NEAR(volts(*hi), 1.0, 0.05);
    EXPECT_NEAR(volts(*lo), -1.0, 0.05);
}

} // namespace
} // namespace vesk
