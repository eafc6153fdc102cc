/*
 * Turns the text of a file into one period of samples and samples back into text. Import decodes
 * the bytes, cuts the text at separators and tries each piece first as an integer, then as a
 * decimal; a piece that fails both is skipped without ending the import. The functions share no
 * state, and failure shows only as an empty sample list with a count of zero. The notice is worded
 * from that count, which keeps growing after the samples are full.
 */
#include "generator/waveform_file.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk {

namespace {

// One invalid byte makes the whole file Latin-1, where every byte is a character, so ASCII digits
// and commas survive beside a stray accented letter.
QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

bool isSeparator(QChar c) {
    return c == QLatin1Char(',') || c.isSpace();
}

// An integer: an optional sign, then decimal digits or hexadecimal digits after "0x".
std::optional<double> readInteger(QStringView piece) {
    QStringView digits = piece;
    bool negative = false;
    if (!digits.isEmpty() &&
        (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // A bare "0x" is too short to count as hexadecimal; its x then fails the digit test and the
    // piece is skipped.
    const bool hex = digits.size() > 2 && digits[0] == QLatin1Char('0') &&
                     (digits[1] == QLatin1Char('x') || digits[1] == QLatin1Char('X'));
    if (hex)
        digits = digits.mid(2);
    const auto isDigit = [hex](QChar c) {
        return hex ? std::isxdigit(c.unicode()) && c.unicode() < 128
                   : c.isDigit() && c.unicode() < 128;
    };
    if (!std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, hex ? 16 : 10);
    if (!ok) {
        // Too many digits for an integer: a decimal one is still a (huge) number, a hexadecimal
        // one is nothing.
        return std::nullopt;
    }
    const double value = static_cast<double>(magnitude);
    return negative ? -value : value;
}

std::optional<double> readDecimal(QStringView piece) {
    bool ok = false;
    const double value = piece.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return std::round(value);
}

int clampSample(double value) {
    return static_cast<int>(std::clamp(value, 0.0, 255.0));
}

} // namespace

// For example, "10, 300 x -5" gives a count of 3 and the samples 10, 255, 0, followed by 253 more
// zeros. A semicolon does not separate: "1;2" is a single piece that is no number.
WaveformImport parseWaveformFile(const QByteArray& bytes) {
    const QString text = decodeText(bytes);
    WaveformImport result;
    std::vector<int>& values = result.samples;
    values.reserve(waveformSampleCount);
    qsizetype start = 0;
    const qsizetype length = text.size();
    while (start < length) {
        while (start < length && isSeparator(text[start]))
            ++start;
        qsizetype end = start;
        while (end < length && !isSeparator(text[end]))
            ++end;
        if (end > start) {
            const QStringView piece = QStringView(text).mid(start, end - start);
            std::optional<double> value = readInteger(piece);
            if (!value)
                value = readDecimal(piece);
            if (value && std::isfinite(*value)) {
                ++result.count;
                if (values.size() < static_cast<size_t>(waveformSampleCount))
                    values.push_back(clampSample(*value));
            }
        }
        start = end;
    }
    // With no number there is no last value to hold, so the list stays empty.
    if (!values.empty())
        values.resize(waveformSampleCount, values.back());
    return result;
}

QString waveformImportNotice(qsizetype count) {
    if (count == waveformSampleCount)
        return QCoreApplication::translate("WaveformFile", "Loaded 256 samples.");
    if (count < waveformSampleCount)
        return QCoreApplication::translate(
                   "WaveformFile", "File had %1 values; padded to 256 by holding the last value.")
            .arg(count);
    return QCoreApplication::translate("WaveformFile", "File had %1 values; used the first 256.")
        .arg(count);
}

QByteArray waveformBackupText(const std::vector<int>& samples) {
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(samples.size()));
    for (int sample : samples)
        parts.append(QString::number(sample));
    return parts.join(QLatin1Char(',')).toUtf8();
}

// The slot counts from zero here and from one in the name: slot 0 gives "arb1_...".
QString waveformBackupName(int slot, qint64 msSinceEpoch) {
    return QStringLiteral("arb%1_%2.csv").arg(slot + 1).arg(msSinceEpoch);
}

} // namespace vesk
