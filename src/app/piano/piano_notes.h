#pragma once

// The piano's 61 keys, C3 to C8, with their tone frequencies and where each key sits on the
// keyboard.

#include <QString>

#include <vector>

namespace vesk {

struct PianoNote {
    QString name; // "C#4"
    double frequency = 0;
    bool isBlack = false;
    bool operator==(const PianoNote&) const = default;
};

// The keys in ascending order (36 white, 25 black).
const std::vector<PianoNote>& pianoKeyboard();
// The key of that exact name, or none.
const PianoNote* pianoKey(const QString& name);

struct KeyboardGeometry {
    static constexpr int whiteWidth = 48;
    static constexpr int whiteHeight = 200;
    static constexpr int blackWidth = 30;
    static constexpr int blackHeight = 120;
    static constexpr int whiteKeys = 36;
    static constexpr int width = whiteKeys * whiteWidth;

    // The left edge of key `index` of pianoKeyboard(): white keys side by side, a black key
    // straddling the boundary after the white keys before it.
    static int keyLeft(int index);
    // How many white keys come before key `index`.
    static int whiteKeysBefore(int index);
};

} // namespace vesk
