/*
 * Converts between 16-bit words and the bytes of a 1024-byte frame, one function for each
 * direction.
 */
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

namespace vesk::test {

// A trace frame from 512 words, least significant byte first.
inline QByteArray frameFromWords(const std::array<std::uint16_t, 512>& words) {
    QByteArray frame(1024, '\0');
    for (int k = 0; k < 512; ++k) {
        // The word 0x1234 is stored as 0x34, then 0x12.
        frame[2 * k] = static_cast<char>(words[static_cast<std::size_t>(k)] & 0xFF);
        frame[2 * k + 1] = static_cast<char>(words[static_cast<std::size_t>(k)] >> 8);
    }
    return frame;
}

inline std::uint16_t wordAt(const QByteArray& frame, int k) {
    // Going through unsigned char keeps a byte such as 0xFF from being sign-extended and spoiling
    // the other half; k must be 0 to 511 for a full frame.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(frame[2 * k]) |
                                      (static_cast<unsigned char>(frame[2 * k + 1]) << 8));
}

} // namespace vesk::test
