#pragma once

// Waveform text files: reading any text of numbers as one period of 256 samples, and writing the
// samples as a line of comma-separated values that reads back unchanged.

#include <QByteArray>
#include <QString>

#include <vector>

namespace vesk {

inline constexpr int waveformSampleCount = 256;
// A file of 256 numbers is a few kilobytes; anything past this is not a waveform.
inline constexpr qint64 waveformFileMaxBytes = 4 * 1024 * 1024;

struct WaveformImport {
    // 256 samples 0..255, or empty when the text holds no number at all.
    std::vector<int> samples;
    // How many numbers the text held.
    qsizetype count = 0;
};

// Every number in the text, in reading order, is one sample: pieces are separated by commas and
// white space; words are skipped; integers (decimal or 0x hexadecimal) are taken as they are,
// decimal fractions rounded, every value clamped to 0..255. Fewer than 256 values are padded by
// holding the last one; more are cut after the 256th. Text that is not UTF-8 is read as Latin-1.
WaveformImport parseWaveformFile(const QByteArray& bytes);

// What the user is told after an import of `count` values (count > 0).
QString waveformImportNotice(qsizetype count);

QByteArray waveformBackupText(const std::vector<int>& samples);
// "arb<slot 1..4>_<milliseconds since the epoch>.csv"
QString waveformBackupName(int slot, qint64 msSinceEpoch);

} // namespace vesk
