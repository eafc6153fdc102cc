#include "device/scope_client.h"
#include "device/trace_frame.h"

#include "frame_builder.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::frameFromWords;

TEST(TraceFrame, InterleavedFrameIsSplitAndStretchedTo512) {
    std::array<std::uint16_t, 512> words{};
    words.fill(2048);
    auto flat = ScopeClient::processRawData(frameFromWords(words)); // word 0 = 0x0800, kind 0
    ASSERT_EQ(flat.ch1.size(), 512u);
    ASSERT_EQ(flat.ch2.size(), 512u);
    for (std::size_t i = 0; i < 512; ++i) {
        EXPECT_EQ(flat.ch1[i], 2048.0f);
        EXPECT_EQ(flat.ch2[i], 2048.0f);
    }

    for (int k = 0; k < 256; ++k) {
        words[static_cast<std::size_t>(2 * k)] = static_cast<std::uint16_t>(k); // CH1 ramp
        words[static_cast<std::size_t>(2 * k + 1)] = static_cast<std::uint16_t>(4000 - k); // CH2
    }
    auto ramp = ScopeClient::processRawData(frameFromWords(words));
    EXPECT_EQ(ramp.ch1[0], 0.0f);
    EXPECT_EQ(ramp.ch1[511], 255.0f); // the ends are exact: the divisor is 511, not 512
    EXPECT_FLOAT_EQ(ramp.ch1[1], 255.0f / 511.0f);
    EXPECT_FLOAT_EQ(ramp.ch1[256], 256.0f * 255.0f / 511.0f);
    EXPECT_EQ(ramp.ch2[0], 4000.0f);
    EXPECT_EQ(ramp.ch2[511], 3745.0f);
}

// A measurement that models the signal in time takes the samples as the device sent them: the
// stretch is undone exactly, for every count from 0 to 4095 and steps of any size.
TEST(TraceFrame, TwoChannelSamplesComeBackAsReceived) {
    std::array<std::uint16_t, 512> words{};
    for (std::size_t k = 0; k < 512; ++k)
        words[k] = static_cast<std::uint16_t>((k * 2654435761u >> 7) % 4096);
    words[0] = 0;
    words[1] = 4095;
    words[510] = 4095;
    words[511] = 0;
    const auto samples =
        receivedTwoChannelSamples(ScopeClient::processRawData(frameFromWords(words)));
    ASSERT_TRUE(samples);
    for (std::size_t k = 0; k < 256; ++k) {
        EXPECT_EQ(samples->ch1[k], words[2 * k]) << k;
        EXPECT_EQ(samples->ch2[k], words[2 * k + 1]) << k;
    }
    words[0] = 0x1000; // CH1 only: not stretched, no second channel
    EXPECT_FALSE(receivedTwoChannelSamples(ScopeClient::processRawData(frameFromWords(words))));
}

TEST(TraceFrame, SingleChannelKindsAndUnusedKinds) {
    std::array<std::uint16_t, 512> words{};
    for (std::size_t k = 1; k < 512; ++k)
        words[k] = static_cast<std::uint16_t>(0xF000 | k); // top bits of later words are data
    words[0] = 0x1ABC;
    auto ch1Only = ScopeClient::processRawData(frameFromWords(words));
    ASSERT_EQ(ch1Only.ch1.size(), 512u);
    EXPECT_EQ(ch1Only.ch1[0], 2748.0f);
    EXPECT_EQ(ch1Only.ch1[5], float(0xF005));
    EXPECT_TRUE(ch1Only.ch2.empty());

    words[0] = 0x2000;
    auto ch2Only = ScopeClient::processRawData(frameFromWords(words));
    EXPECT_TRUE(ch2Only.ch1.empty());
    ASSERT_EQ(ch2Only.ch2.size(), 512u);
    EXPECT_EQ(ch2Only.ch2[0], 0.0f);
    EXPECT_EQ(ch2Only.ch2[511], float(0xF000 | 511));

    for (std::uint16_t top : {0x3000, 0x7FFF, 0xF123}) {
        words[0] = top;
        auto none = ScopeClient::processRawData(frameFromWords(words));
        EXPECT_TRUE(none.ch1.empty() && none.ch2.empty()) << top;
    }
}

TEST(TraceFrame, ShortBodyFailsAndExtraBytesAreIgnored) {
    std::array<std::uint16_t, 512> words{};
    words.fill(100);
    const QByteArray frame = frameFromWords(words);
    EXPECT_THROW(ScopeClient::processRawData(frame.left(1022)), std::out_of_range);
    EXPECT_THROW(ScopeClient::processRawData(QByteArray()), std::out_of_range);
    auto longer = ScopeClient::processRawData(frame + QByteArray(6, '\xFF'));
    EXPECT_EQ(longer.ch1.size(), 512u);
    EXPECT_EQ(longer.ch2[511], 100.0f);
}

} // namespace
} // namespace vesk
