#include "session/float_wav.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace vesk {

namespace {

void put32(QByteArray& out, std::uint32_t value) {
    const auto le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

void put16(QByteArray& out, std::uint16_t value) {
    const auto le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

// A RIFF chunk: its id, its size and its body, padded to an even length.
void putChunk(QByteArray& out, const char* id, const QByteArray& body) {
    out.append(id, 4);
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.append(body);
    if (body.size() % 2)
        out.append('\0');
}

} // namespace

QByteArray floatWavComment(const ExportFrame& frame) {
    QByteArray names;
    for (const ExportChannel& channel : frame.channels)
        names += (names.isEmpty() ? "" : ", ") + channel.name.toUtf8();
    return "Samples are volts (1.0 = 1 V); channels: " + names;
}

QByteArray floatWav(const ExportFrame& frame) {
    constexpr std::uint16_t ieeeFloat = 3; // WAVE_FORMAT_IEEE_FLOAT
    constexpr std::uint16_t bytesPerSample = 4;
    const auto channels = static_cast<std::uint16_t>(frame.channels.size());
    std::size_t frames = 0;
    if (!frame.channels.empty()) {
        frames = frame.channels.front().volts.size();
        for (const ExportChannel& channel : frame.channels)
            frames = std::min(frames, channel.volts.size());
    }
    const std::uint32_t rate = frame.sampleRate();
    const auto blockAlign = static_cast<std::uint16_t>(channels * bytesPerSample);

    QByteArray format;
    put16(format, ieeeFloat);
    put16(format, channels);
    put32(format, rate);
    put32(format, rate * blockAlign);
    put16(format, blockAlign);
    put16(format, bytesPerSample * 8);
    put16(format, 0); // no extension: a format other than PCM says so

    // A format other than PCM carries the length in sample frames.
    QByteArray fact;
    put32(fact, static_cast<std::uint32_t>(frames));

    QByteArray info("INFO");
    putChunk(info, "ICMT", floatWavComment(frame) + '\0');

    QByteArray data;
    data.reserve(static_cast<qsizetype>(frames * blockAlign));
    for (std::size_t i = 0; i < frames; ++i)
        for (const ExportChannel& channel : frame.channels)
            put32(data, std::bit_cast<std::uint32_t>(static_cast<float>(channel.volts[i])));

    QByteArray body("WAVE");
    putChunk(body, "fmt ", format);
    putChunk(body, "fact", fact);
    putChunk(body, "LIST", info);
    putChunk(body, "data", data);
    QByteArray wav;
    putChunk(wav, "RIFF", body);
    return wav;
}

} // namespace vesk
