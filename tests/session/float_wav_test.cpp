#include "scope/csv_export.h"
#include "session/export_frame.h"
#include "session/float_wav.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vesk {
namespace {

// A held frame of 512 samples per channel, as the oscilloscope keeps it.
ScopeState heldFrame(int timebaseIndex) {
    ScopeState s;
    s.fetchMode = FetchMode::pause;
    s.capture.timebaseIndex = timebaseIndex;
    s.capture.ch1ScaleIndex = 1;
    s.capture.ch2ScaleIndex = 3;
    s.capture.ch2Calibration.zeroCount = 2000;
    for (int i = 0; i < 512; ++i) {
        s.ch1Raw.push_back(i * 8);
        s.ch2Raw.push_back(4095 - i * 3);
    }
    return s;
}

TEST(FloatWav, HeaderAndSamplesOfASmallFrame) {
    const ExportFrame frame{{{"CH1", {0.5, -1.25, 0.1}}, {"CH2", {1.0, 2.0, -3.0}}}, 1e-4};
    const QByteArray comment = "Samples are volts (1.0 = 1 V); channels: CH1, CH2";
    EXPECT_EQ(floatWavComment(frame), comment);
    const QByteArray expected =
        "RIFF" + QByteArray::fromHex("90000000") + "WAVE" +
        // IEEE float, 2 channels, 10 000 Hz, 80 000 bytes/s, 8 bytes a frame, 32 bits, no extension
        "fmt " +
        QByteArray::fromHex("12000000"
                            "0300"
                            "0200"
                            "10270000"
                            "80380100"
                            "0800"
                            "2000"
                            "0000") +
        "fact" +
        QByteArray::fromHex("04000000"
                            "03000000") +
        "LIST" + QByteArray::fromHex("3e000000") + "INFO" + "ICMT" +
        QByteArray::fromHex("32000000") + comment + QByteArray(1, '\0') +
        // CH1 and CH2 interleaved: 0.5 1.0, -1.25 2.0, 0.1 (nearest float) -3.0
        "data" +
        QByteArray::fromHex("18000000"
                            "0000003f"
                            "0000803f"
                            "0000a0bf"
                            "00000040"
                            "cdcccc3d"
                            "000040c0");
    EXPECT_EQ(floatWav(frame).toHex(), expected.toHex());

    // The comment's chunk keeps the even length RIFF asks for.
    const ExportFrame one{{{"CH2", {1.0}}}, 1e-4};
    const QByteArray wav = floatWav(one);
    EXPECT_EQ(wav.size() % 2, 0);
    EXPECT_TRUE(wav.contains("channels: CH2" + QByteArray(2, '\0') + "data"));
}

// The exports space and scale the held frame as the trace CSV does.
TEST(FloatWav, TheHeldFrameAsTheCsvCountsIt) {
    for (int timebase : {0, 3, 8}) {
        const ScopeState s = heldFrame(timebase);
        const ExportFrame frame = exportFrameOf(s);
        const CsvDocument csv = buildCsvDocument(s);
        ASSERT_EQ(frame.channels.size(), 2u);
        EXPECT_EQ(frame.channels[0].name, "CH1");
        EXPECT_EQ(frame.channels[1].name, "CH2");
        ASSERT_EQ(csv.rows.size(), 512u);
        EXPECT_EQ(frame.sampleInterval, *csv.rows[1][0] - *csv.rows[0][0]);
        for (std::size_t j = 0; j < 512; ++j) {
            ASSERT_EQ(frame.channels[0].volts.at(j), *csv.rows[j][1]);
            ASSERT_EQ(frame.channels[1].volts.at(j), *csv.rows[j][2]);
        }

        const QByteArray wav = floatWav(frame);
        auto u32 = [&](int at) {
            std::uint32_t v;
            std::memcpy(&v, wav.constData() + at, 4);
            return v;
        };
        EXPECT_EQ(u32(24), static_cast<std::uint32_t>(std::lround(1 / frame.sampleInterval)));
        EXPECT_EQ(u32(46), 512u) << "frames in the fact chunk";
        const int data = static_cast<int>(wav.indexOf("data"));
        EXPECT_EQ(u32(data + 4), 512u * 2 * 4);
        float last;
        std::memcpy(&last, wav.constData() + wav.size() - 4, 4);
        EXPECT_EQ(last, static_cast<float>(frame.channels[1].volts[511]));
    }
    EXPECT_EQ(exportFrameOf(heldFrame(0)).sampleRate(), 500000u); // 20 us/div
    EXPECT_EQ(exportFrameOf(heldFrame(8)).sampleRate(), 1000u);   // 10 ms/div

    // A frame of one channel has that channel only.
    ScopeState ch2Only = heldFrame(4);
    ch2Only.ch1Raw.clear();
    const ExportFrame frame = exportFrameOf(ch2Only);
    ASSERT_EQ(frame.channels.size(), 1u);
    EXPECT_EQ(frame.channels[0].name, "CH2");
}

} // namespace
} // namespace vesk
