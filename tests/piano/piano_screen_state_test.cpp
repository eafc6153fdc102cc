#include "device/scope_client.h"
#include "piano/piano_handover.h"
#include "piano/piano_screen_state.h"
#include "piano/song_library.h"
#include "scope/scope_screen_state.h"

#include "await.h"
#include "device_test.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "frame_builder.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk {
namespace {

const PianoNote& key(const char* name) {
    return *pianoKey(name);
}

// A piano playing into a UDP receiver on loopback, its library in a temporary documents folder.
struct Piano {
    test::FakeServices services;
    test::FakeContext ui;
    test::FakeUdpReceiver device;
    bool closed = false;
    std::unique_ptr<PianoScreenState> state;

    explicit Piano(QString address = QStringLiteral("127.0.0.1")) {
        PianoRoute route;
        route.device = DeviceDirectory().deviceFor(address);
        route.onClosed = [this] { closed = true; };
        state = std::make_unique<PianoScreenState>(ui.context, route);
        state->setTonePort(device.port());
        state->start();
        test::spinUntil([&] { return !state->isLoadingSongs(); });
    }
    // Every datagram sent so far has arrived; their texts.
    QStringList sent() {
        EXPECT_TRUE(device.waitForDatagrams(state->toneLink().sentCount()));
        QStringList out;
        for (const QByteArray& d : device.datagrams())
            out << QString::fromUtf8(d);
        return out;
    }
    QString songsDir() const { return services.directories.documentsDir() + "/songs"; }
};

TEST(PianoKeyboardLink, TheLastKeyStillHeldSoundsAndReleasingAllRests) {
    Piano piano;
    piano.state->onKeyDown(key("C4"));
    piano.state->onKeyDown(key("E4"));
    EXPECT_TRUE(piano.state->isSounding("E4"));
    EXPECT_TRUE(piano.state->isHeldButNotSounding("C4"));
    piano.state->onKeyUp(key("E4"));
    piano.state->onKeyUp(key("C4"));
    piano.state->onKeyDown(key("E5"));
    // Two pointers on one key are one held note: the first release rests.
    piano.state->onKeyDown(key("E5"));
    piano.state->onKeyUp(key("E5"));
    EXPECT_EQ(piano.sent(),
              (QStringList{"261.63", "329.63", "261.63", "1.00", "659.25", "659.25", "1.00"}));
    // Closing with a key held silences it.
    piano.state->onKeyDown(key("A4"));
    piano.state->dispose();
    EXPECT_TRUE(piano.closed);
    EXPECT_EQ(piano.sent().mid(7), (QStringList{"440.00", "1.00"}));
}

// Tones go to the host the device was reached by, never to the port its HTTP answers on; a
// host name is looked up when the piano opens. When no tone can get there, the piano says so
// once instead of lighting keys that play nothing; the demo has no tone endpoint and stays quiet.
TEST(PianoKeyboardLink, TonesGoToTheDevicesHostOrThePianoSaysWhyNot) {
    const QStringList played{"440.00", "1.00", "261.63", "1.00"};
    const struct {
        const char* address;
        QStringList sent;
        QStringList notices;
    } cases[] = {
        {"localhost", played, {}},
        {"127.0.0.1:8080", played, {}},
        {"localhost:8080", played, {}},
        {"http://127.0.0.1:81", played, {}},
        {"scope.local:abc", {}, {"Cannot send notes: \"scope.local:abc\" was not found."}},
        {"demo", {}, {}},
    };
    for (const auto& c : cases) {
        Piano piano(c.address);
        piano.state->onKeyDown(key("A4")); // perhaps while the name is still looked up
        if (!c.sent.isEmpty()) {
            ASSERT_TRUE(piano.device.waitForDatagrams(1)) << c.address;
        }
        if (!c.notices.isEmpty()) {
            ASSERT_TRUE(test::spinUntil([&] { return !piano.ui.presenter.notices.isEmpty(); }));
        }
        piano.state->onKeyUp(key("A4"));
        piano.state->onKeyDown(key("C4"));
        piano.state->onKeyUp(key("C4"));
        EXPECT_EQ(piano.sent(), c.sent) << c.address;
        EXPECT_EQ(piano.ui.presenter.notices, c.notices) << c.address;
    }
}

TEST(PianoPlayback, NotesLastTheirBeatsAndRepeatedNotesAreSeparated) {
    test::ManualScheduler clock;
    Piano piano;
    const auto count = [&] { return piano.state->toneLink().sentCount(); };
    piano.state->playSong(builtInSongs()[0]);
    EXPECT_EQ(count(), 1); // C5 at once
    EXPECT_EQ(piano.state->playingNoteName(), "C5");
    // C5 0.75 beat at 120 bpm: 375 ms; the repeated C5 starts with 19 ms of rest, sounds 106 ms.
    const std::pair<int, int> steps[] = {{374, 1}, {1, 2}, {18, 2}, {1, 3}, {105, 3}, {1, 4}};
    for (const auto& [ms, expected] : steps) {
        clock.advance(ms);
        EXPECT_EQ(count(), expected) << clock.nowMs();
    }
    EXPECT_EQ(piano.sent(), (QStringList{"523.25", "1.00", "523.25", "587.33"}));

    // Half speed from the next note on: D5 (1 beat) still lasts 500 ms, then C5 1000 ms.
    piano.state->setSpeed(0.5);
    clock.advance(499);
    EXPECT_EQ(count(), 4);
    clock.advance(1);
    EXPECT_EQ(count(), 5);
    clock.advance(999);
    EXPECT_EQ(count(), 5);
    clock.advance(1);
    EXPECT_EQ(count(), 6);

    // A key press stops the song for good: one rest, then the key.
    piano.state->onKeyDown(key("G4"));
    EXPECT_FALSE(piano.state->currentSong());
    clock.advance(60000);
    EXPECT_EQ(piano.sent().mid(6), (QStringList{"1.00", "392.00"}));
}

TEST(PianoPlayback, RestsUnreadableNamesAndTheEndOfASong) {
    test::ManualScheduler clock;
    Piano piano;
    // At 60 bpm and speed 2: a beat is 500 ms; the repeat gap is capped at 30 ms.
    const Song song{"s",   std::nullopt,
                    60,    {{"Bb4", 1}, {"REST", 1}, {"Bb4", 1}, {"x9", 1}, {"A4", 4}, {"A4", 4}},
                    false, std::nullopt};
    piano.state->setSpeed(2);
    piano.state->playSong(song);
    EXPECT_EQ(piano.state->playingNoteName(), "Bb4"); // sounds, but lights no key of that name
    EXPECT_FALSE(piano.state->isSounding("A#4"));
    clock.advance(500);
    EXPECT_FALSE(piano.state->playingNoteName());
    clock.advance(500 + 500 + 500 + 2000 + 30 + 1970);
    EXPECT_FALSE(piano.state->currentSong());
    EXPECT_EQ(piano.sent(), (QStringList{"466.16", "1.00", "466.16", "1.00", "440.00", "1.00",
                                         "440.00", "1.00"}));

    // A tempo of zero would never advance: the song is refused with a notice.
    piano.state->playSong(Song{"Broken", std::nullopt, 0, {{"A4", 1}}, false, std::nullopt});
    EXPECT_FALSE(piano.state->currentSong());
    EXPECT_EQ(piano.ui.presenter.notices.back(),
              "\"Broken\" cannot be played: its tempo must be above 0 bpm.");
    EXPECT_EQ(piano.state->toneLink().sentCount(), 8);
}

TEST(PianoPlayback, StartingAnotherSongStopsTheFirstWithOneRest) {
    test::ManualScheduler clock;
    Piano piano;
    piano.state->playSong(builtInSongs()[0]);
    piano.state->toggleSong(builtInSongs()[1]);
    EXPECT_TRUE(piano.state->isPlaying(builtInSongs()[1]));
    clock.advance(231); // the first E5 of Für Elise: 0.5 beat at 130 bpm, 230.8 ms
    EXPECT_EQ(piano.sent(), (QStringList{"523.25", "1.00", "659.26", "622.25"}));
    piano.state->toggleSong(builtInSongs()[1]);
    EXPECT_FALSE(piano.state->currentSong());
    EXPECT_EQ(piano.sent().last(), "1.00");
}

TEST(SongLibraryFiles, ListsBuiltInsThenReadableSongFiles) {
    Piano piano;
    EXPECT_EQ(piano.state->songs(), builtInSongs());
    const QString dir = piano.songsDir();
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_TRUE(QDir(dir).isEmpty());

    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("SONG.VESKSONG", R"({"bpm":100,"notes":[["C4",1]]})");
    write("song.json", R"({"title":"json","bpm":100,"notes":[["C4",1]]})");
    write("bad.vesksong", "{not json");
    write("array.vesksong", "[1]");
    QDir(dir).mkdir("x.vesksong");
    const std::vector<Song> songs = test::await(SongLibrary::loadAll());
    ASSERT_EQ(songs.size(), 3u);
    EXPECT_EQ(songs[2].title, "Untitled");
    EXPECT_EQ(songs[2].filePath, dir + "/SONG.VESKSONG");
}

QByteArray songJson(const QString& title) {
    return QStringLiteral(R"({"title":"%1","bpm":100,"notes":[["C4",1]]})").arg(title).toUtf8();
}

QStringList sortedFiles(const QString& dir) {
    QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.sort();
    return files;
}

// The library copy may be the only one: an import under a taken name never replaces another
// song, and the same song imported again is stored once.
TEST(SongLibraryFiles, ImportKeepsEverySongAndStoresTheSameSongOnce) {
    Piano piano;
    const struct {
        const char* chosen;
        const char* title;
        const char* stored; // the file that holds the song afterwards
    } steps[] = {
        {"/home/u/My Song.vesksong", "Mine", "My_Song.vesksong"},
        {"/home/u/My Song.vesksong", "Mine", "My_Song.vesksong"},
        {"/usb/My Song.vesksong", "Yours", "My_Song_2.vesksong"},
        {"/usb/My Song.vesksong", "Third", "My_Song_3.vesksong"},
        {"/usb/My Song.vesksong", "Yours", "My_Song_2.vesksong"},
        // No letter or digit: a name of our own, never the hidden ".vesksong".
        {"/x/\u266b", "Note", "song.vesksong"}, // a note sign
        {"/x/- -", "Dash", "song_2.vesksong"},
    };
    QStringList titles;
    for (const auto& step : steps) {
        piano.services.fileDialogs.openAnswers.push_back(
            platform::OpenedFile{QString::fromUtf8(step.chosen), songJson(step.title)});
        test::await(piano.state->importSong());
        EXPECT_EQ(piano.ui.presenter.notices.back(),
                  QStringLiteral("Added \"%1\" to your songs.").arg(step.title));
        QFile stored(piano.songsDir() + "/" + step.stored);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << step.stored;
        const std::optional<Song> kept = Song::fromFileBytes(stored.readAll());
        ASSERT_TRUE(kept) << step.stored;
        EXPECT_EQ(kept->title, step.title) << step.stored;
        if (!titles.contains(step.title))
            titles << step.title;
    }
    EXPECT_EQ(sortedFiles(piano.songsDir()),
              (QStringList{"My_Song.vesksong", "My_Song_2.vesksong", "My_Song_3.vesksong",
                           "song.vesksong", "song_2.vesksong"}));
    QStringList listed;
    for (const Song& song : piano.state->songs())
        if (!song.isBuiltIn)
            listed << song.title;
    listed.sort();
    titles.sort();
    EXPECT_EQ(listed, titles);

    for (const QByteArray& bad :
         {QByteArray(R"({"title":"Empty","bpm":100,"notes":[]})"),
          QByteArray("{\"title\":\"\xc3\x28\",\"bpm\":1,\"notes\":[[\"C4\",1]]}")}) {
        piano.services.fileDialogs.openAnswers.push_back(
            platform::OpenedFile{"/x/bad.vesksong", bad});
        test::await(piano.state->importSong());
        EXPECT_EQ(piano.ui.presenter.notices.back(), "Could not read that song file.");
    }
    EXPECT_EQ(sortedFiles(piano.songsDir()).size(), 5);
}

// The chosen file's name without its extension, cleaned to letters, digits, "_" and "-".
TEST(SongLibraryFiles, AStoredNameIsTheChosenNameWithoutItsExtension) {
    const struct {
        const char* chosen;
        const char* stored;
    } cases[] = {
        {"My Song.vesksong", "My_Song.vesksong"},
        {"my.vesksong", "my.vesksong"},
        {"Loud.VeskSong", "Loud.vesksong"},
        {"twice.vesksong.vesksong", "twice.vesksong"},
        {"Tune.vesksong ", "Tune.vesksong"},
        // Letters that only look like the extension are the name's own.
        {"Grandvesksong", "Grandvesksong.vesksong"},
        {"vesksong.vesksong", "vesksong.vesksong"},
        {"v1.2 final.vesksong", "v12_final.vesksong"},
        {".vesksong", "song.vesksong"},
        {"../../etc/passwd", "etcpasswd.vesksong"},
        {"a\tb\nc", "a_b_c.vesksong"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SongLibrary::storedFileName(QString::fromUtf8(c.chosen)), c.stored) << c.chosen;
}

// A song file is read up to 1 MiB, on import and in the folder alike.
TEST(SongLibraryFiles, FilesUpTo1MiBAreRead) {
    test::FakeServices services;
    const QString dir = SongLibrary::songsDir();
    for (const qint64 size : {SongLibrary::maxFileBytes, SongLibrary::maxFileBytes + 1}) {
        const QString title = QString::number(size);
        QByteArray bytes = songJson(title);
        bytes.append(size - bytes.size(), ' '); // white space after the object is still JSON
        const bool fits = size <= SongLibrary::maxFileBytes;

        const SongImport imported = test::await(SongLibrary::importFromBytes(bytes, title));
        EXPECT_EQ(imported.outcome,
                  fits ? SongImport::Outcome::imported : SongImport::Outcome::unreadable);
        QFile placed(dir + "/placed" + title + SongLibrary::extension);
        ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
        placed.write(bytes);
        placed.close();
        int listed = 0;
        for (const Song& song : test::await(SongLibrary::loadAll()))
            listed += song.title == title;
        EXPECT_EQ(listed, fits ? 2 : 0) << size;
    }
}

// A file where the songs folder should be: the built-in songs still play, an import says why it
// was not kept, and the file is left alone.
TEST(SongLibraryFiles, ABlockedFolderKeepsTheBuiltInsAndExplainsTheImport) {
    test::FakeServices services;
    const QString documents = services.directories.documentsDir();
    ASSERT_TRUE(QDir().mkpath(documents));
    QFile blocker(documents + "/songs");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    test::FakeContext ui;
    PianoRoute route;
    route.device = DeviceDirectory().deviceFor("127.0.0.1");
    PianoScreenState state(ui.context, route);
    state.start();
    ASSERT_TRUE(test::spinUntil([&] { return !state.isLoadingSongs(); }));
    EXPECT_EQ(state.songs(), builtInSongs());
    services.fileDialogs.openAnswers.push_back(
        platform::OpenedFile{"/x/a.vesksong", songJson("A")});
    test::await(state.importSong());
    EXPECT_EQ(ui.presenter.notices.back(),
              "Could not save that song: the songs folder cannot be created");
    EXPECT_EQ(state.songs(), builtInSongs());
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), "not a folder");
}

TEST(SongLibraryFiles, DeletingThePlayingSongRestsFirstAndBuiltInsStay) {
    test::ManualScheduler clock;
    Piano piano;
    piano.services.fileDialogs.openAnswers.push_back(
        platform::OpenedFile{"/x/a.vesksong", R"({"title":"Mine","bpm":100,"notes":[["C4",8]]})"});
    test::await(piano.state->importSong());
    const Song mine = piano.state->songs().back();
    piano.state->playSong(mine);
    piano.ui.presenter.confirmAnswers = {false, true};
    test::await(piano.state->confirmDeleteSong(mine)); // "Cancel"
    EXPECT_TRUE(piano.state->isPlaying(mine));
    test::await(piano.state->confirmDeleteSong(mine));
    EXPECT_EQ(piano.ui.presenter.confirmations.back().title, "Delete song?");
    EXPECT_EQ(piano.ui.presenter.confirmations.back().style, ConfirmStyle::destructive);
    EXPECT_EQ(piano.ui.presenter.confirmations.back().text,
              "\"Mine\" will be removed from this computer. You can import the file again later "
              "if you kept it.");
    EXPECT_FALSE(piano.state->currentSong());
    EXPECT_EQ(piano.sent(), (QStringList{"261.63", "1.00"}));
    EXPECT_FALSE(QFile::exists(*mine.filePath));
    EXPECT_EQ(piano.state->songs(), builtInSongs());
    EXPECT_EQ(piano.ui.presenter.notices.back(), "Deleted \"Mine\".");
    EXPECT_FALSE(test::await(SongLibrary::remove(builtInSongs()[0])));
}

// The preview asks for a frame at once and every 100 ms while it is shown, and no more once it is
// hidden or the piano closes. A frame without CH1 is triggered on CH2, as on the main display; a
// refusal leaves the last picture, without a word.
TEST(PianoPreviewFetch, FollowsTheFramesWhileShownAndStopsWhenHidden) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ui;
    const auto device = std::make_shared<test::RecordingDevice>();
    const QString trace = QStringLiteral("fetchTrace");
    // A CH2-only frame that steps from 1000 to 3000 counts at sample 300.
    std::array<std::uint16_t, 512> words{};
    for (int k = 0; k < 512; ++k)
        words[static_cast<std::size_t>(k)] = k < 300 ? 1000 : 3000;
    words[0] |= 0x2000;
    device->answer(trace, {.value = ScopeClient::processRawData(test::frameFromWords(words))});
    PianoRoute route; // triggered on CH1, rising through 2048, 128 samples before the trigger
    route.device = device;
    PianoScreenState state(ui.context, route);
    state.start();
    QSignalSpy pictures(&state, &PianoScreenState::previewChanged);
    const auto requests = [&] { return device->count(trace); };

    state.toggleScopePreview();
    ASSERT_EQ(pictures.size(), 1);
    std::vector<float> window(256, 3000);
    std::fill_n(window.begin(), 128, 1000.0f);
    EXPECT_TRUE(state.previewCh1().empty());
    EXPECT_EQ(state.previewCh2(), window);

    test::LogCapture log;
    device->answer(trace, {.failure = test::httpFailure(500)});
    clock.advance(99);
    EXPECT_EQ(requests(), 1u);
    clock.advance(1);
    EXPECT_EQ(requests(), 2u);
    EXPECT_EQ(state.previewCh2(), window);
    EXPECT_EQ(pictures.size(), 1);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(ui.presenter.notices.isEmpty());
    clock.advance(100);
    EXPECT_EQ(requests(), 3u);

    state.toggleScopePreview(); // hidden
    clock.advance(1000);
    EXPECT_EQ(requests(), 3u);
    state.toggleScopePreview();
    clock.advance(100);
    EXPECT_EQ(requests(), 5u);
    state.dispose();
    clock.advance(1000);
    EXPECT_EQ(requests(), 5u);
}

TEST(PianoHandOver, TheScopeStopsPollingForThePianoAndResumesAfterUnlessPaused) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ui;
    const QString trace = QStringLiteral("fetchTrace");
    const struct {
        const char* firmware;
        bool opens;
        bool paused; // paused before the piano opens
    } cases[] = {{"1.9.0", false, false}, {"v2.0.0", true, false}, {"2.3.1", true, true}};
    for (const auto& c : cases) {
        // A device on the network, telling its firmware in its status record.
        const auto device = std::make_shared<test::RecordingDevice>();
        device->firmwareGates = true;
        device->answer(
            "fetchStatus",
            {.value = test::jsonObject(
                 (QByteArray(R"({"firmware_version":")") + c.firmware + "\"}").constData())});
        ScopeScreenState scope(ui.context, device);
        PianoHandover handover(ui.context, device,
                               {[&] { scope.suspendAcquisition(); },
                                [&] { scope.resumeAcquisition(); },
                                [&] { return scope.describeDisplay(); }});
        scope.open();
        if (c.paused) {
            scope.toggleFetching(); // single
            scope.toggleFetching(); // pause
        }
        ui.navigator.moves.clear();
        ui.presenter.messages.clear();
        test::await(handover.open());
        ASSERT_EQ(ui.navigator.moves.size(), c.opens ? 1u : 0u) << c.firmware;
        if (!c.opens) {
            ASSERT_EQ(ui.presenter.messages.size(), 1u);
            EXPECT_EQ(ui.presenter.messages[0].title, "Piano Mode unavailable");
            EXPECT_EQ(ui.presenter.messages[0].text,
                      "Piano Mode needs firmware v2.0.0 or later (adds the UDP endpoint it depends "
                      "on). This device is running 1.9.0. Update the firmware to use Piano Mode.");
            continue;
        }
        const auto route = ui.navigator.moves[0].route.get<PianoRoute>();
        EXPECT_EQ(route.device, device);
        // 0 V at the default calibration is the converter's zero count; at 1 V/div the gain is 5.
        EXPECT_DOUBLE_EQ(route.display.triggerLevelRaw, 2048);
        EXPECT_EQ(route.display.ch1ScaleIndex, 2);
        EXPECT_NEAR(countsToVolts(2048 + 1 / (11 * 0.00073242187), route.display.calibration(1),
                                  route.display.ch1ScaleIndex),
                    0.2, 1e-9);
        EXPECT_TRUE(route.display.showCh1 && route.display.showCh2);
        // The preview reads the calibration when it converts: a status sync reaches it.
        device->answer("fetchStatus", {.value = test::jsonObject(
                                           (QByteArray(R"({"firmware_version":")") + c.firmware +
                                            R"(","params":{"ch0_truezero":2000}})")
                                               .constData())});
        test::await(scope.syncDeviceStatus());
        EXPECT_EQ(route.display.calibration(1).zeroCount, 2000);

        // While the piano is open nothing is polled; closing it polls again, unless paused.
        const size_t before = device->count(trace);
        clock.advance(1000);
        EXPECT_EQ(device->count(trace), before);
        route.onClosed();
        clock.advance(100);
        EXPECT_EQ(device->count(trace), before + (c.paused ? 0 : 1)) << c.firmware;
    }
}

} // namespace
} // namespace vesk
