#include "session/session_file.h"

#include "response/sweep_readouts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vesk {
namespace {

SessionFrame frame(int seed) {
    SessionFrame f;
    for (int i = 0; i < sessionFrameSamples; ++i) {
        f.ch1.push_back(static_cast<float>((i * 7 + seed) % 4096) + 0.25f);
        if (seed % 2 == 0)
            f.ch2.push_back(static_cast<float>(4095 - (i * 3 + seed) % 4096));
    }
    f.capture.timebaseIndex = seed % Timebase::count;
    f.capture.ch1ScaleIndex = 1;
    f.capture.ch2ScaleIndex = seed % GainStep::count;
    f.capture.ch2Calibration.zeroCount = 2000.5 + seed;
    f.capture.ch1Calibration.voltsPerCount = 0.000731;
    return f;
}

// A session with every value away from its default, so that a field the reader drops shows.
Session fullSession(int earlierFrames = sessionMaxEarlierFrames) {
    Session s;
    ScopeSettings& c = s.scope;
    c.timebaseIndex = 7;
    c.ch1ScaleIndex = 0;
    c.ch2ScaleIndex = 7;
    c.mathScaleIndex = 5;
    c.ch1Offset = 1.1;
    c.ch2Offset = -2.3;
    c.mathOffset = 0.7;
    c.triggerChannel = 2;
    c.isRisingEdge = false;
    c.triggerLevel = -0.123456789;
    c.triggerPosition = 300.5;
    c.channelSelection = ChannelSelection::ch2;
    c.mathMode = MathMode::product;
    c.measureMode = MeasureMode::math;
    c.cursorT1 = 10.5;
    c.cursorT2 = 200.25;
    c.cursorV1Ch1 = 2.5;
    c.cursorV2Ch1 = -3.5;
    c.cursorV1Ch2 = 0.1;
    c.cursorV2Ch2 = -0.2;
    c.cursorV1Math = 3.3;
    c.cursorV2Math = -1.7;
    c.ch1MeasureType = MeasureType::rms;
    c.ch2MeasureType = MeasureType::min;
    c.view = MainView::trend;
    c.advancedMode = AdvancedMode::fft;
    c.controlsExpanded = false;
    c.generatorVisible = true;
    s.generator = {Waveform::arbitrary2, 1234.5, 2.25};
    std::vector<int> ramp;
    for (int i = 0; i < sessionSlotSamples; ++i)
        ramp.push_back(i);
    s.arbitrarySlots[0] = ramp;
    s.arbitrarySlots[3] = std::vector<int>(sessionSlotSamples, 255);
    s.held = frame(0);
    for (int i = 1; i <= earlierFrames; ++i)
        s.earlier.push_back(frame(i));
    SessionReference r1;
    r1.trace.channels[0] = {{0.0, 0.5}, {1e-4, -0.25}, {2e-4, 1.0 / 3.0}};
    r1.start = -1.5e-4;
    r1.shown = false;
    s.references[0] = r1;
    s.deviceAddress = QStringLiteral("192.168.4.1");
    s.deviceSerial = QStringLiteral("DEMO-MODE-123");
    s.deviceFirmware = QStringLiteral("2.2.0");
    s.savedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    s.note = QStringLiteral("Filter at 1 kHz, probe ×10 – \"second\" try");
    s.sweep = SweepRecord{{20, 2000, 5, 3, ChannelRoles::stimulusCh2}, {}};
    for (int i = 0; i < 4; ++i) { // stopped before its last point
        ResponsePoint p{20.0 * std::pow(10.0, i * 0.5),
                        -0.5 - 3.25 * i,
                        -10.0 - 91.5 * i,
                        0.01 + i / 7.0,
                        0.125 * i,
                        {},
                        3};
        p.timebaseIndex = 8 - i;
        p.gainIndex = {i, 7 - i};
        p.flags.clipCh2 = i == 1;
        p.flags.smallCh1 = p.flags.fewPeriods = i == 2;
        s.sweep->points.push_back(p);
    }
    // A point whose gain could not be measured keeps it as not measured.
    s.sweep->points[3].gainDb = std::numeric_limits<double>::quiet_NaN();
    return s;
}

TEST(SessionFile, EverySavedValueComesBackEqual) {
    const Session saved = fullSession();
    const SessionRead read = readSessionFile(sessionFileBytes(saved));
    ASSERT_TRUE(read.session) << read.problem.toStdString();
    const Session& back = *read.session;
    // One row per part, so that a failure names what was lost.
    const std::vector<std::pair<const char*, std::function<bool()>>> parts{
        {"scope settings", [&] { return back.scope == saved.scope; }},
        {"generator", [&] { return back.generator == saved.generator; }},
        {"arbitrary slots", [&] { return back.arbitrarySlots == saved.arbitrarySlots; }},
        {"held frame", [&] { return back.held == saved.held; }},
        {"earlier frames", [&] { return back.earlier == saved.earlier; }},
        {"references", [&] { return back.references == saved.references; }},
        {"device",
         [&] {
             return back.deviceAddress == saved.deviceAddress &&
                    back.deviceSerial == saved.deviceSerial &&
                    back.deviceFirmware == saved.deviceFirmware;
         }},
        {"time", [&] { return back.savedAt == saved.savedAt; }},
        {"note", [&] { return back.note == saved.note; }},
        {"sweep", [&] { return back.sweep == saved.sweep; }},
    };
    for (const auto& [name, same] : parts)
        EXPECT_TRUE(same()) << name;
    EXPECT_TRUE(back == saved);
}

// A channel that shows no signal at all (flat, not a count of swing) gives a ratio of 0: the sweep
// reads minus infinity dB there, and the read-outs of the curve take the point as the lowest. The
// session brings it back as that, not as a value that was never measured (which no read-out can
// place).
TEST(SessionFile, ASweepPointWithoutSignalComesBackAtMinusInfinity) {
    Session saved = fullSession();
    std::vector<ResponsePoint>& points = saved.sweep->points;
    points[1].gainDb = -1;
    points[3].gainDb = -20;
    points[2].gainDb = -std::numeric_limits<double>::infinity();
    points[1].gainSdDb = std::numeric_limits<double>::infinity();
    const SessionRead read = readSessionFile(sessionFileBytes(saved));
    ASSERT_TRUE(read.session) << read.problem.toStdString();
    ASSERT_TRUE(read.session->sweep);
    EXPECT_TRUE(*read.session->sweep == *saved.sweep);
    // The -3 dB corner falls at the point before it, not somewhere undefined.
    const std::vector<double> corners = readSweep(read.session->sweep->points).cornersHz;
    EXPECT_EQ(corners, readSweep(points).cornersHz);
    EXPECT_EQ(corners, std::vector<double>{points[1].frequencyHz});
}

TEST(SessionFile, ScopeSettingsGoIntoAndOutOfTheStateRecord) {
    const ScopeSettings settings = fullSession().scope;
    ScopeState state;
    applyScopeSettings(settings, state);
    EXPECT_TRUE(scopeSettingsOf(state) == settings);
}

QJsonObject rootOf(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

QByteArray edited(const std::function<void(QJsonObject&)>& edit) {
    QJsonObject root = rootOf(sessionFileBytes(fullSession()));
    edit(root);
    return QJsonDocument(root).toJson();
}

void setIn(QJsonObject& root, const QString& part, const QString& key, const QJsonValue& value) {
    QJsonObject inner = root.value(part).toObject();
    inner[key] = value;
    root[part] = inner;
}

TEST(SessionFile, ANewerMinorVersionOpensAndIgnoresWhatItDoesNotKnow) {
    const SessionRead read = readSessionFile(edited([](QJsonObject& root) {
        root[QStringLiteral("version")] = QStringLiteral("1.7");
        root[QStringLiteral("markers")] = QJsonObject{{QStringLiteral("points"), QJsonArray{}}};
        setIn(root, QStringLiteral("scope"), QStringLiteral("persistence"), true);
        setIn(root, QStringLiteral("sweep"), QStringLiteral("window"), "hann");
    }));
    ASSERT_TRUE(read.session) << read.problem.toStdString();
    EXPECT_EQ(read.minorVersion, 7);
    EXPECT_TRUE(*read.session == fullSession());
}

// Version 1.0 had no sweep: such a file opens, and a key of that name in it is not read as one.
TEST(SessionFile, AVersionOneZeroFileOpensWithoutASweep) {
    Session expected = fullSession();
    expected.sweep.reset();
    const SessionRead read = readSessionFile(edited([](QJsonObject& root) {
        root[QStringLiteral("version")] = QStringLiteral("1.0");
        root[QStringLiteral("sweep")] = QStringLiteral("something else");
    }));
    ASSERT_TRUE(read.session) << read.problem.toStdString();
    EXPECT_EQ(read.minorVersion, 0);
    EXPECT_TRUE(*read.session == expected);
    const SessionRead none = readSessionFile(sessionFileBytes(expected));
    ASSERT_TRUE(none.session) << none.problem.toStdString();
    EXPECT_FALSE(none.session->sweep);
}

// The sweep's point `index` with one value set.
QByteArray withSweepPoint(int index, const QString& key, const QJsonValue& value) {
    return edited([&](QJsonObject& r) {
        QJsonObject sweep = r[QStringLiteral("sweep")].toObject();
        QJsonArray measured = sweep[QStringLiteral("measured")].toArray();
        QJsonObject point = measured[index].toObject();
        point[key] = value;
        measured[index] = point;
        sweep[QStringLiteral("measured")] = measured;
        r[QStringLiteral("sweep")] = sweep;
    });
}

TEST(SessionFile, DamagedFilesAreRefusedSayingWhy) {
    QJsonArray tooMany;
    for (int i = 0; i <= sessionMaxEarlierFrames; ++i)
        tooMany.append(rootOf(sessionFileBytes(fullSession()))[QStringLiteral("held")]);
    QJsonArray shortFrame;
    for (int i = 0; i < 100; ++i)
        shortFrame.append(2048);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* problem;
    } cases[] = {
        {"not JSON", "PK\x03\x04 zip", "the file is damaged (illegal value) at byte 1"},
        {"another JSON", "{\"format\":\"other\"}", "not a session file"},
        {"a newer major version",
         edited([](QJsonObject& r) { r[QStringLiteral("version")] = QStringLiteral("2.0"); }),
         "the session has version 2.0; this program opens version 1.x"},
        {"a version that is no version",
         edited([](QJsonObject& r) { r[QStringLiteral("version")] = 1; }),
         "the session's version cannot be read"},
        {"too many earlier frames",
         edited([&](QJsonObject& r) { r[QStringLiteral("earlier")] = tooMany; }),
         "earlier: more than 50 entries"},
        {"a frame of the wrong length",
         edited([&](QJsonObject& r) { setIn(r, QStringLiteral("held"), "ch1", shortFrame); }),
         "held.ch1: not 512 samples or none"},
        {"a count out of range", edited([](QJsonObject& r) {
             QJsonObject held = r[QStringLiteral("held")].toObject();
             QJsonArray ch1 = held[QStringLiteral("ch1")].toArray();
             ch1[5] = 5000;
             held[QStringLiteral("ch1")] = ch1;
             r[QStringLiteral("held")] = held;
         }),
         "held.ch1[5]: not a number from 0 to 4095"},
        {"a time base as text", edited([](QJsonObject& r) {
             setIn(r, QStringLiteral("scope"), QStringLiteral("timebase"), "4");
         }),
         "scope.timebase: not a whole number from 0 to 8"},
        {"a gain step between two", edited([](QJsonObject& r) {
             setIn(r, QStringLiteral("scope"), QStringLiteral("ch1Scale"), 2.5);
         }),
         "scope.ch1Scale: not a whole number from 0 to 7"},
        {"an unknown math mode",
         edited([](QJsonObject& r) { setIn(r, QStringLiteral("scope"), "math", "ch1/ch2"); }),
         "scope.math: not one of off, ch2-ch1, ch1-ch2, ch1*ch2"},
        {"a frequency the generator cannot play",
         edited([](QJsonObject& r) { setIn(r, QStringLiteral("generator"), "frequency", 1e9); }),
         "generator.frequency: not a number from 0.3 to 15258"},
        {"a missing setting", edited([](QJsonObject& r) {
             QJsonObject scope = r[QStringLiteral("scope")].toObject();
             scope.remove(QStringLiteral("triggerRising"));
             r[QStringLiteral("scope")] = scope;
         }),
         "scope.triggerRising: missing"},
        {"a slot value out of range", edited([](QJsonObject& r) {
             QJsonObject g = r[QStringLiteral("generator")].toObject();
             QJsonArray slotList = g[QStringLiteral("slots")].toArray();
             QJsonArray slot = slotList[0].toArray();
             slot[1] = 256;
             slotList[0] = slot;
             g[QStringLiteral("slots")] = slotList;
             r[QStringLiteral("generator")] = g;
         }),
         "generator.slots[0][1]: not a whole number from 0 to 255"},
        {"reference times going back", edited([](QJsonObject& r) {
             QJsonArray refs = r[QStringLiteral("references")].toArray();
             QJsonObject r1 = refs[0].toObject();
             r1[QStringLiteral("ch1")] = QJsonArray{QJsonArray{1.0, 0.0}, QJsonArray{0.5, 0.0}};
             refs[0] = r1;
             r[QStringLiteral("references")] = refs;
         }),
         "references[0].ch1[1]: its time is not after the one before"},
        {"an earlier frame that is not an object",
         edited([](QJsonObject& r) { r[QStringLiteral("earlier")] = QJsonArray{3}; }),
         "earlier[0]: not an object"},
        {"a note that is not text",
         edited([](QJsonObject& r) { r[QStringLiteral("note")] = QJsonArray{}; }),
         "note: not a text of at most 10000 characters"},
        {"a sweep of more points than it has",
         edited([](QJsonObject& r) { setIn(r, QStringLiteral("sweep"), "points", 3); }),
         "sweep.measured: more than 3 entries"},
        {"a sweep going down",
         edited([](QJsonObject& r) { setIn(r, QStringLiteral("sweep"), "stopHz", 10); }),
         "sweep.stopHz: not above startHz"},
        {"a sweep's unknown stimulus",
         edited([](QJsonObject& r) { setIn(r, QStringLiteral("sweep"), "stimulus", "both"); }),
         "sweep.stimulus: not one of ch1, ch2"},
        {"a sweep averaging no frames",
         edited([](QJsonObject& r) { setIn(r, QStringLiteral("sweep"), "framesPerPoint", 0); }),
         "sweep.framesPerPoint: not a whole number from 1 to 64"},
        {"sweep points out of order", withSweepPoint(2, QStringLiteral("frequencyHz"), 50),
         "sweep.measured[2].frequencyHz: not above the point before"},
        {"a sweep point beyond the generator",
         withSweepPoint(0, QStringLiteral("frequencyHz"), 0.1),
         "sweep.measured[0].frequencyHz: not a number from 0.3 to 15258"},
        {"a negative uncertainty", withSweepPoint(1, QStringLiteral("gainUncertaintyDb"), -1),
         "sweep.measured[1].gainUncertaintyDb: not a number from 0 to 1e+09"},
        {"a phase as text", withSweepPoint(1, QStringLiteral("phaseDeg"), "90"),
         "sweep.measured[1].phaseDeg: not a number from -1e+09 to 1e+09"},
        {"a gain step beyond the table",
         withSweepPoint(1, QStringLiteral("gains"), QJsonArray{0, 8}),
         "sweep.measured[1].gains[1]: not a whole number from 0 to 7"},
        {"an unknown flag", withSweepPoint(1, QStringLiteral("flags"), QJsonArray{"clip-ch3"}),
         "sweep.measured[1].flags[0]: not a flag"},
        {"too large", QByteArray(sessionMaxFileBytes + 1, ' '), "the file is larger than 32 MB"},
    };
    for (const auto& c : cases) {
        const SessionRead read = readSessionFile(c.bytes);
        EXPECT_FALSE(read.session) << c.name;
        EXPECT_EQ(read.problem.toStdString(), c.problem) << c.name;
    }
}

TEST(SessionFile, AFileCutAnywhereOpensNothing) {
    const QByteArray whole = sessionFileBytes(fullSession(2));
    for (qsizetype size = 0; size < whole.size(); size += 100) {
        const SessionRead read = readSessionFile(whole.left(size));
        ASSERT_FALSE(read.session) << "cut at " << size;
        ASSERT_TRUE(read.problem.startsWith(QStringLiteral("the file is damaged")))
            << read.problem.toStdString();
    }
}

} // namespace
} // namespace vesk
