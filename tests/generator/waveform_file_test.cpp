#include "generator/waveform_file.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(WaveformFile, ReadsEveryNumberAndSkipsWords) {
    const struct {
        QByteArray text;
        std::vector<int> first; // the first samples
        int held;               // the value of sample 255
        qsizetype count;
    } cases[] = {
        {"10, 20,30\n40", {10, 20, 30, 40, 40}, 40, 4},
        {"300 -5 12.5 12.4 0x80", {255, 0, 13, 12, 128}, 128, 5},
        {"time,CH1,V\n1,2,V", {1, 2}, 2, 2},
        {"\t-12.5e0,\r\n1e2 +7 0X1f 0xZZ inf nan 99999999999999999999999", {0, 100, 7, 31, 255},
         255, 5},
        {"# r\xe9glage du g\xe9n\xe9rateur\n5,6", {5, 6}, 6, 2}, // Latin-1 comment
        {"\xef\xbb\xbf" "7 8", {7, 8}, 8, 2},                     // UTF-8 with a BOM
    };
    for (const auto& c : cases) {
        const WaveformImport result = parseWaveformFile(c.text);
        ASSERT_EQ(result.samples.size(), 256u) << c.text.toStdString();
        EXPECT_EQ(std::vector<int>(result.samples.begin(), result.samples.begin() + c.first.size()),
                  c.first)
            << c.text.toStdString();
        EXPECT_EQ(result.samples[255], c.held) << c.text.toStdString();
        EXPECT_EQ(result.count, c.count) << c.text.toStdString();
    }
    for (const QByteArray& empty : {QByteArray(), QByteArray("time CH1 V"), QByteArray(" ,,\n")}) {
        EXPECT_TRUE(parseWaveformFile(empty).samples.empty());
        EXPECT_EQ(parseWaveformFile(empty).count, 0);
    }
}

TEST(WaveformFile, IndexValuePairsReadAsOneSequenceAndTheNoticeSaysSo) {
    QByteArray text;
    for (int i = 0; i < 256; ++i)
        text += QByteArray::number(i) + "," + QByteArray::number(255 - i) + "\n";
    const WaveformImport result = parseWaveformFile(text);
    EXPECT_EQ(result.count, 512);
    EXPECT_EQ(result.samples[0], 0);
    EXPECT_EQ(result.samples[1], 255);
    EXPECT_EQ(result.samples[255], 128); // the value on line 128
    EXPECT_EQ(waveformImportNotice(512), "File had 512 values; used the first 256.");
    EXPECT_EQ(waveformImportNotice(256), "Loaded 256 samples.");
    EXPECT_EQ(waveformImportNotice(1), "File had 1 values; padded to 256 by holding the last value.");
    EXPECT_EQ(waveformBackupName(0, 1700000000000), "arb1_1700000000000.csv");
}

} // namespace
} // namespace vesk
