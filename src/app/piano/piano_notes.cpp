#include "piano/piano_notes.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {

// Equal temperament for A4 = 440 Hz, rounded to two decimals (E5 as the instrument's table has it).
constexpr std::array<std::array<double, 12>, 5> frequencies{{
    {130.81, 138.59, 146.83, 155.56, 164.81, 174.61, 185.00, 196.00, 207.65, 220.00, 233.08, 246.94},
    {261.63, 277.18, 293.66, 311.13, 329.63, 349.23, 369.99, 392.00, 415.30, 440.00, 466.16, 493.88},
    {523.25, 554.37, 587.33, 622.25, 659.25, 698.46, 739.99, 783.99, 830.61, 880.00, 932.33, 987.77},
    {1046.50, 1108.73, 1174.66, 1244.51, 1318.51, 1396.91, 1479.98, 1567.98, 1661.22, 1760.00,
     1864.66, 1975.53},
    {2093.00, 2217.46, 2349.32, 2489.02, 2637.02, 2793.83, 2959.96, 3135.96, 3322.44, 3520.00,
     3729.31, 3951.07},
}};
constexpr const char* names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

} // namespace

const std::vector<PianoNote>& pianoKeyboard() {
    static const std::vector<PianoNote> keys = [] {
        std::vector<PianoNote> out;
        for (int octave = 3; octave <= 7; ++octave)
            for (int i = 0; i < 12; ++i) {
                const QString name = QString::fromLatin1(names[i]) + QString::number(octave);
                out.push_back({name, frequencies[octave - 3][i], name.contains(QLatin1Char('#'))});
            }
        out.push_back({QStringLiteral("C8"), 4186.01, false});
        return out;
    }();
    return keys;
}

const PianoNote* pianoKey(const QString& name) {
    for (const PianoNote& key : pianoKeyboard())
        if (key.name == name)
            return &key;
    return nullptr;
}

int KeyboardGeometry::whiteKeysBefore(int index) {
    // Counted once for every key: the keyboard asks on every paint and pointer event.
    static const std::vector<int> counts = [] {
        std::vector<int> out;
        int count = 0;
        for (const PianoNote& key : pianoKeyboard()) {
            out.push_back(count);
            count += key.isBlack ? 0 : 1;
        }
        out.push_back(count);
        return out;
    }();
    return counts[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(counts.size()) - 1))];
}

int KeyboardGeometry::keyLeft(int index) {
    const int before = whiteKeysBefore(index);
    return pianoKeyboard()[index].isBlack ? before * whiteWidth - blackWidth / 2 : before * whiteWidth;
}

} // namespace vesk
