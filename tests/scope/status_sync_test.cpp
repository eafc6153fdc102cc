#include "scope/status_sync.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QJsonObject params(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// What a status sync does with a record: read and check it whole, then apply it.
DeviceParams apply(ScopeState& state, const char* json) {
    const DeviceParams read = readDeviceParams(params(json));
    applyDeviceStatus(state, read);
    return read;
}

TEST(StatusSync, AppliesTheDeviceValues) {
    ScopeState state;
    const DeviceParams read = apply(state, R"({"frequency_hz": 440.5, "waveform_type": 2.9,
        "waveform_dc_value": 128, "scope_channel": 1, "sampling_rate": 500,
        "ch0_truezero": 2000, "ch0_gainA": 0.0007, "ch0_boardgain": 10,
        "ch1_truezero": 2100.5, "ch1_gainA": 0.0008, "ch1_boardgain": 12,
        "pga_ch1": 37, "pga_ch2": 96})");
    EXPECT_EQ(read.frequency, 440.5);
    EXPECT_EQ(read.waveform, 2);
    EXPECT_EQ(read.dcVolts(), 2.5);
    EXPECT_EQ(state.channelSelection, ChannelSelection::ch1);
    EXPECT_EQ(state.timebaseIndex, 8);
    EXPECT_EQ(state.ch1Calibration.zeroCount, 2000);
    EXPECT_EQ(state.ch1Calibration.voltsPerCount, 0.0007);
    EXPECT_EQ(state.ch1Calibration.boardGain, 10);
    EXPECT_EQ(state.ch2Calibration.zeroCount, 2100.5);
    EXPECT_EQ(state.ch2Calibration.voltsPerCount, 0.0008);
    EXPECT_EQ(state.ch2Calibration.boardGain, 12);
    EXPECT_EQ(state.ch1ScaleIndex, 2); // 0x25
    EXPECT_EQ(state.ch2ScaleIndex, 6); // 0x60
}

TEST(StatusSync, EdgeValuesAndMissingKeys) {
    const struct {
        const char* json;
        double dc;
        int scale;
        int timebase;
    } cases[] = {
        {R"({"waveform_dc_value": 300, "pga_ch1": 133, "sampling_rate": 3})", 5.0, 2, 4},
        {R"({"waveform_dc_value": -10, "pga_ch1": 50})", 0.0, 3, 4},
        {R"({"waveform_dc_value": null, "pga_ch1": null, "sampling_rate": null})", -1, 2, 4},
    };
    for (const auto& c : cases) {
        ScopeState state;
        const DeviceParams read = apply(state, c.json);
        EXPECT_EQ(read.dcVolts().value_or(-1), c.dc) << c.json;
        EXPECT_EQ(state.ch1ScaleIndex, c.scale) << c.json;
        EXPECT_EQ(state.timebaseIndex, c.timebase) << c.json;
    }
    ScopeState state;
    state.ch1Calibration.voltsPerCount = 0.5;
    apply(state, R"({"ch0_truezero": 1999})");
    EXPECT_EQ(state.ch1Calibration.voltsPerCount, 0.5);
    EXPECT_EQ(state.ch1Calibration.zeroCount, 1999);
}

TEST(StatusSync, ABadFieldRejectsTheWholeRecord) {
    const char* records[] = {
        R"({"frequency_hz": -1e308, "scope_channel": "two", "ch0_truezero": 1})",
        R"({"frequency_hz": 50, "scope_channel": 5})",
        R"({"frequency_hz": 50, "scope_channel": -1})",
        R"({"frequency_hz": 50, "ch0_gainA": 0})",
        R"({"frequency_hz": 50, "ch1_boardgain": 0})",
        R"({"frequency_hz": 50, "pga_ch2": "0x20"})",
    };
    for (const char* json : records) {
        ScopeState state;
        EXPECT_THROW(apply(state, json), std::runtime_error) << json;
        EXPECT_EQ(state.channelSelection, ChannelSelection::both) << json;
        EXPECT_EQ(state.ch1Calibration.voltsPerCount, ChannelCalibration{}.voltsPerCount) << json;
        EXPECT_EQ(state.ch2Calibration.boardGain, 11.0) << json;
    }
}

} // namespace
} // namespace vesk
