/*
 * Checks the piano's key table and keyboard layout, the reading of note names as frequencies, and
 * the JSON form of songs. The song tests write a song out, read it back and compare, then feed in
 * malformed input that has to be refused as a whole. The built-in songs serve both as data for the
 * round trip and as a subject of their own.
 */
#include "piano/piano_notes.h"
#include "piano/song.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

// Text that does not parse gives an empty object, which would look like a song with its keys
// missing.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// White keys are 48 apart, so C4, seven white keys up, starts at 7 * 48 = 336. A black key starts
// 15 before the next white one: C#3 at 48 - 15 = 33, A#7 at 34 * 48 - 15 = 1617.
TEST(PianoKeys, SixtyOneKeysWithTheirTableFrequenciesAndPlaces) {
    const auto& keys = pianoKeyboard();
    ASSERT_EQ(keys.size(), 61u);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const PianoNote& k) { return k.isBlack; }),
              25);
    const struct {
        const char* name;
        double frequency;
        int left;
    } cases[] = {{"C3", 130.81, 0},     {"C#3", 138.59, 33},  {"D#3", 155.56, 81},
                 {"F#3", 185.00, 177},  {"C4", 261.63, 336},  {"E5", 659.25, 768},
                 {"A#7", 3729.31, 1617}, {"C8", 4186.01, 1680}};
    for (const auto& c : cases) {
        const PianoNote* key = pianoKey(c.name);
        ASSERT_NE(key, nullptr) << c.name;
        EXPECT_EQ(key->frequency, c.frequency) << c.name;
        // The subtraction is valid because the key points into the keyboard's own array, so
        // pianoKey must not return a pointer to a copy.
        const int index = static_cast<int>(key - keys.data());
        EXPECT_EQ(KeyboardGeometry::keyLeft(index), c.left) << c.name;
    }
}

// The octave number belongs to the letter before the accidental applies: Cb4 is B3, and B#3 is C4.
// The letter may be in either case, but a flat is a lower-case b, so CB4 is refused. Rests and
// unreadable names both give no frequency.
TEST(SongNotes, NoteNamesReadAsEqualTemperedFrequencies) {
    const struct {
        const char* name;
        std::optional<double> frequency;
    } cases[] = {
        {"A4", 440.0},         {"  a4 ", 440.0},     {"\tA4\t", 440.0},
        {"Bb3", 233.0818808}, {"A#3", 233.0818808}, {"Cb4", 246.9416506},
        {"B3", 246.9416506},  {"B#3", 261.6255653}, {"C4", 261.6255653},
        {"C-1", 8.1757989},   {"REST", {}},         {"rest", {}},
        {"Rest", {}},         {"H4", {}},           {"C", {}},
        {"C#", {}},           {"CB4", {}},          {"C4.5", {}},
        {"C99999999999999999999", {}},
    };
    for (const auto& c : cases) {
        const auto f = noteNameToFrequency(c.name);
        // Once both sides agree on having a value, testing `f` alone is enough to dereference both
        // below.
        ASSERT_EQ(f.has_value(), c.frequency.has_value()) << c.name;
        if (f) {
            EXPECT_NEAR(*f, *c.frequency, 1e-6) << c.name;
        }
    }
}

TEST(SongJson, WritesKeysInOrderWithDecimalPointsAndReadsBack) {
    // The built-in flag and the path are set here to show that neither is written. After reading,
    // the flag is false and the path is the one passed to fromFileBytes.
    const Song song{"Ode \"to\" Joy", std::nullopt, 90, {{"E4", 1}, {"REST", 0.5}}, true, "/x"};
    EXPECT_EQ(song.toJson(),
              R"({"title":"Ode \"to\" Joy","bpm":90.0,"notes":[["E4",1.0],["REST",0.5]]})");
    const auto back = Song::fromFileBytes(song.toJson(), "/songs/a.vesksong");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, song.title);
    EXPECT_EQ(back->notes, song.notes);
    EXPECT_EQ(back->bpm, 90.0);
    EXPECT_FALSE(back->composer);
    EXPECT_FALSE(back->isBuiltIn);
    EXPECT_EQ(back->filePath, "/songs/a.vesksong");

    // A copy, so that the flag can be cleared below: a song read back is never built in, and
    // equality compares that flag too.
    Song elise = builtInSongs()[1];
    EXPECT_TRUE(elise.toJson().startsWith("{\"title\":\"F\xc3\xbcr Elise\",\"composer\":\"Kastrel\","
                                          "\"bpm\":130.0,"));
    elise.isBuiltIn = false;
    EXPECT_EQ(Song::fromFileBytes(elise.toJson()), elise);

    // JSON may hold half of a surrogate pair, which UTF-8 cannot: it is written as an escape.
    const auto lone = Song::fromFileBytes(R"({"title":"\ud800x\n","bpm":1,"notes":[]})");
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->toJson(), R"({"title":"\ud800x\n","bpm":1.0,"notes":[]})");
    EXPECT_EQ(Song::fromFileBytes(lone->toJson()), lone);
}

// A missing or null title becomes "Untitled", and unknown keys or extra note elements are ignored.
// The tempo and the notes are required, and one value of the wrong type refuses the song.
TEST(SongJson, ReadingRules) {
    const struct {
        const char* json;
        bool reads;
        const char* title;
        size_t notes;
    } cases[] = {
        {R"({"bpm":120,"notes":[]})", true, "Untitled", 0},
        {R"({"title":null,"composer":null,"bpm":90,"notes":[["C4",1]],"x":1})", true, "Untitled", 1},
        {R"({"title":"T","bpm":120,"notes":[["C4",1,"extra"]]})", true, "T", 1},
        {R"({"title":"T","notes":[]})", false, "", 0},
        {R"({"title":"T","bpm":"120","notes":[]})", false, "", 0},
        {R"({"title":5,"bpm":120,"notes":[]})", false, "", 0},
        {R"({"title":"T","composer":3,"bpm":120,"notes":[]})", false, "", 0},
        {R"({"title":"T","bpm":120,"notes":[["C4"]]})", false, "", 0},
        {R"({"title":"T","bpm":120,"notes":["C4"]})", false, "", 0},
        {R"({"title":"T","bpm":120,"notes":[[4,1]]})", false, "", 0},
        {R"({"title":"T","bpm":120})", false, "", 0},
    };
    for (const auto& c : cases) {
        const auto song = Song::fromJson(object(c.json));
        ASSERT_EQ(song.has_value(), c.reads) << c.json;
        if (song) {
            EXPECT_EQ(song->title, c.title) << c.json;
            EXPECT_EQ(song->notes.size(), c.notes) << c.json;
        }
    }
    // The byte 0xFF cannot occur in UTF-8, so the file is refused although its structure is right.
    // The next input is valid JSON but not an object.
    EXPECT_FALSE(Song::fromFileBytes("{\"title\":\"\xff\",\"bpm\":1,\"notes\":[[\"C4\",1]]}"));
    EXPECT_FALSE(Song::fromFileBytes("[1,2]"));
}

TEST(SongJson, TheBuiltInSongs) {
    const auto& songs = builtInSongs();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].title, "Happy Birthday");
    EXPECT_EQ(songs[0].notes.size(), 25u);
    EXPECT_EQ(songs[0].bpm, 120);
    EXPECT_EQ(songs[1].title, "Für Elise");
    EXPECT_EQ(songs[1].notes.size(), 40u);
    for (const Song& song : songs) {
        EXPECT_TRUE(song.isBuiltIn);
        EXPECT_FALSE(song.filePath);
    }
    // The last note is compared as well as the count, so a list with a changed ending is noticed.
    EXPECT_EQ(songs[1].notes.back(), (SongNote{"A4", 1.5}));
}

} // namespace
} // namespace vesk
