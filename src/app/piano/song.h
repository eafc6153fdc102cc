#pragma once

// The piano's songs: a title, an optional composer, a tempo and a melody of named notes with
// lengths in beats; their JSON form (also the content of a ".vesksong" file), the note-name
// reading used during playback, and the two songs built into the program.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace vesk {

struct SongNote {
    QString name; // "C4", "D#5", "Bb3", or "REST"
    double beats = 0;

    // A JSON array [name, beats, ...]; none when it is not one.
    static std::optional<SongNote> fromJson(const QJsonValue& value);
    bool operator==(const SongNote&) const = default;
};

struct Song {
    QString title;
    std::optional<QString> composer;
    double bpm = 120;
    std::vector<SongNote> notes;
    bool isBuiltIn = false;
    std::optional<QString> filePath;

    // Reads a decoded song object; none when a required value is missing or of the wrong type.
    // A song read from JSON is never built in.
    static std::optional<Song> fromJson(const QJsonObject& object,
                                        std::optional<QString> filePath = std::nullopt);
    // Compact UTF-8 JSON with the keys in the order title, composer, bpm, notes and every number
    // written with a decimal point (120 as 120.0). (QJsonDocument sorts keys and writes 120.)
    QByteArray toJson() const;
    // The content of a song file: strict UTF-8 holding one JSON object that reads as a song;
    // none otherwise.
    static std::optional<Song> fromFileBytes(const QByteArray& bytes,
                                             std::optional<QString> filePath = std::nullopt);
    // Whether the tempo gives every note a finite length.
    bool hasPlayableTempo() const;

    bool operator==(const Song&) const = default;
};

// The frequency of a note name in equal temperament with A4 = 440 Hz: a letter A-G (either case),
// an optional "#" or lower-case "b", and an octave number that may be negative. None for "REST"
// (any case) and for anything unreadable.
std::optional<double> noteNameToFrequency(const QString& name);

// "Happy Birthday" and "Für Elise".
const std::vector<Song>& builtInSongs();

} // namespace vesk
