#pragma once

// The session file (.vesksession): one JSON document that keeps a whole measurement, the
// oscilloscope's and the generator's settings, the held frame and earlier ones each with what it
// was captured with, the reference traces, the last frequency-response sweep, the device it came
// from, when, and a note. Its version
// is major.minor: a reader refuses a newer major version and reads a newer minor one, ignoring
// what it does not know. Everything read is checked (size, counts, each value's type and range)
// before anything is handed out, so that a damaged file opens nothing.
//
// Pure functions without coroutines: the fuzz target links this file.

#include "device/instrument_values.h"
#include "generator/generator_settings.h"
#include "response/sweep_record.h"
#include "scope/reference_csv.h"
#include "scope/scope_types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vesk {

inline constexpr int sessionMajorVersion = 1;
inline constexpr int sessionMinorVersion = 1;
inline constexpr qint64 sessionMaxFileBytes = 32 * 1024 * 1024;
inline constexpr int sessionMaxEarlierFrames = 50;
// A frame channel holds the 512 values of a decoded frame, or none.
inline constexpr int sessionFrameSamples = 512;
inline constexpr int sessionMaxReferencePoints = 1'000'000;
inline constexpr int sessionMaxNoteChars = 10'000;
inline constexpr int sessionSlotSamples = 256;

// The oscilloscope's settings that a session keeps and gives back.
struct ScopeSettings {
    int timebaseIndex = 4;
    int ch1ScaleIndex = 2, ch2ScaleIndex = 2, mathScaleIndex = 2;
    double ch1Offset = 0, ch2Offset = 0, mathOffset = 0;
    int triggerChannel = 1;
    bool isRisingEdge = true;
    double triggerLevel = 0;
    double triggerPosition = 128;
    ChannelSelection channelSelection = ChannelSelection::both;
    MathMode mathMode = MathMode::off;
    MeasureMode measureMode = MeasureMode::off;
    double cursorT1 = 64, cursorT2 = 192;
    double cursorV1Ch1 = 1, cursorV2Ch1 = -1, cursorV1Ch2 = 1, cursorV2Ch2 = -1;
    double cursorV1Math = 1, cursorV2Math = -1;
    MeasureType ch1MeasureType = MeasureType::pp, ch2MeasureType = MeasureType::pp;
    MainView view = MainView::chart;
    AdvancedMode advancedMode = AdvancedMode::off;
    bool controlsExpanded = true;
    bool generatorVisible = false;
    bool operator==(const ScopeSettings&) const = default;
};

// A frame as the device sent it (converter counts) and what it was captured with.
struct SessionFrame {
    std::vector<float> ch1, ch2;
    CaptureSettings capture;
    bool operator==(const SessionFrame& o) const;
};

struct SessionReference {
    ReferenceTrace trace;
    bool shown = true;
    double start = 0; // seconds at the chart's left edge
    bool operator==(const SessionReference&) const = default;
};

struct Session {
    ScopeSettings scope;
    GeneratorSettings generator;
    // The generator's cached arbitrary slots 0 to 3 (256 samples 0..255), where known.
    std::array<std::optional<std::vector<int>>, arbitrarySlotCount> arbitrarySlots;
    std::optional<SessionFrame> held;
    std::vector<SessionFrame> earlier; // at most sessionMaxEarlierFrames, oldest first
    std::array<std::optional<SessionReference>, 2> references;
    QString deviceAddress, deviceSerial, deviceFirmware; // empty where unknown
    QDateTime savedAt;                                   // UTC, to the millisecond
    QString note;
    std::optional<SweepRecord> sweep;
    bool operator==(const Session&) const = default;
};

// The file's bytes: the current version, UTF-8 JSON.
QByteArray sessionFileBytes(const Session& session);

struct SessionRead {
    std::optional<Session> session;
    // Why there is none, in the user's language ("the file is damaged (unexpected end) at byte
    // 120", "generator.frequency: not a number from 0.3 to 15258").
    QString problem;
    int minorVersion = 0; // of the file read
};

SessionRead readSessionFile(QByteArrayView bytes);

// The settings of a state record, and a state record with them in place.
ScopeSettings scopeSettingsOf(const ScopeState& state);
void applyScopeSettings(const ScopeSettings& settings, ScopeState& state);

} // namespace vesk
