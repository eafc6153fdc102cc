#include "multimeter/beep_service.h"

#include "await.h"
#include "fake_services.h"
#include "log_capture.h"
#include "manual_clock.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vesk {
namespace {

TEST(BeepTone, TaylorSineClipLengthAndTheWavBytes) {
    for (double x : {0.0, 0.3, 1.0, 3.0, -2.0, 7.5, 100.0, 1e5})
        EXPECT_NEAR(BeepService::sinTaylor(x), std::sin(x), 8e-3) << x; // the series ends at x^9
    EXPECT_EQ(BeepService::loopableTone(2500).size(), 22050u);
    EXPECT_EQ(BeepService::loopableTone(500).size(), 22050u);
    EXPECT_EQ(BeepService::loopableTone(4500).size(), 22050u);
    EXPECT_EQ(BeepService::loopableTone(0.4).size(), 110250u); // at least one period

    // An independent reader (Python's wave module) takes the file as mono 16-bit 44.1 kHz.
    const QByteArray wav = BeepService::pcm16ToWav(BeepService::loopableTone(2500));
    EXPECT_EQ(wav.size(), 44144);
    QTemporaryDir dir;
    const QString path = dir.path() + "/tone.wav";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
    file.close();
    QProcess python;
    python.start("python3",
                 {"-c",
                  "import wave,struct,sys\n"
                  "w=wave.open(sys.argv[1])\n"
                  "assert (w.getnchannels(),w.getsampwidth(),w.getframerate())==(1,2,44100)\n"
                  "n=w.getnframes(); d=w.readframes(n)\n"
                  "s=struct.unpack('<%dh'%n,d)\n"
                  "print(n,max(s),min(s),s[0],s[5])",
                  path});
    ASSERT_TRUE(python.waitForFinished(10000));
    // 5 samples in: sin(2 pi 2500 5 / 44100) x 0.95 x 32767 rounded.
    const int fifth = static_cast<int>(
        std::round(std::sin(2 * std::numbers::pi * 2500 * 5 / 44100.0) * 0.95 * 32767));
    EXPECT_EQ(QString::fromLatin1(python.readAllStandardOutput()).trimmed(),
              QString("22050 31129 -31129 0 %1").arg(fifth))
        << python.readAllStandardError().toStdString();
}

class BeepServiceTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::LogCapture log;
    BeepService beep;
    QString loopFile() const {
        return services.directories.privateTempDir() + "/vesk_scope_continuity_loop.wav";
    }
};

TEST_F(BeepServiceTest, StartsOnceRestartsEvery400msAndChangesOnlyTheVolume) {
    test::await(beep.startContinuousBeep(true, 2500, 0.5));
    ASSERT_TRUE(beep.isPlaying());
    ASSERT_EQ(services.audio.plays.size(), 1u);
    EXPECT_EQ(services.audio.plays[0].path, loopFile());
    EXPECT_EQ(QFile(loopFile()).size(), 44144);
    EXPECT_EQ(services.haptics.count, 1);

    // The same pitch within 0.5 Hz: only the volume changes.
    test::await(beep.startContinuousBeep(true, 2500.4, 0.7));
    EXPECT_EQ(services.audio.plays.size(), 1u);
    EXPECT_EQ(services.audio.volumes, std::vector<double>{0.7});
    clock.advance(400);
    clock.advance(400);
    EXPECT_EQ(services.audio.plays.size(), 3u); // restarted from the start twice
    EXPECT_EQ(services.audio.plays.back().volume, 0.7);

    // More than 0.5 Hz: a new file and a new start.
    test::await(beep.startContinuousBeep(false, 2500.6, 0.7));
    EXPECT_EQ(services.audio.plays.size(), 4u);
    EXPECT_EQ(beep.lastPitch(), 2500.6);
    EXPECT_EQ(services.audio.releases, 1);

    test::await(beep.stopContinuousBeep());
    test::await(beep.stopContinuousBeep()); // nothing to stop
    EXPECT_FALSE(beep.isPlaying());
    const int stops = services.audio.stops;
    clock.advance(2000);
    EXPECT_EQ(services.audio.plays.size(), 4u);
    EXPECT_EQ(services.audio.stops, stops);
    EXPECT_EQ(log.linesStartingWith("[BeepService] startContinuousBeep() called").size(), 2);

    // Disposed, it plays again at the next start.
    beep.dispose();
    test::await(beep.startContinuousBeep(false, 2500.6, 0.2));
    EXPECT_TRUE(beep.isPlaying());
    EXPECT_EQ(services.audio.plays.size(), 5u);
}

// Warming up writes the clip of the asked pitch and has the player load it without a sound; the
// first start then plays that same file without releasing what the player loaded.
TEST_F(BeepServiceTest, WarmUpLoadsTheClipOfItsPitchAheadOfTheFirstStart) {
    beep.warmUp(3000);
    ASSERT_EQ(services.audio.prepared, std::vector<QString>{loopFile()});
    EXPECT_TRUE(services.audio.plays.empty());
    QFile file(loopFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), BeepService::pcm16ToWav(BeepService::loopableTone(3000)));
    const int releases = services.audio.releases; // the file changed from the default pitch

    test::await(beep.startContinuousBeep(false, 3000, 0.5));
    ASSERT_EQ(services.audio.plays.size(), 1u);
    EXPECT_EQ(services.audio.plays[0].path, loopFile());
    EXPECT_EQ(services.audio.releases, releases);
    beep.warmUp(2000); // while it sounds, the tone is left alone
    EXPECT_EQ(services.audio.prepared.size(), 1u);
}

TEST_F(BeepServiceTest, AnUnwritableDirectoryLeavesItSilentAndALaterStartTriesAgain) {
    QFile::remove(loopFile());
    QDir(services.directories.privateTempDir()).removeRecursively();
    QFile blocker(services.directories.privateTempDir()); // a file where the directory should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::await(beep.startContinuousBeep(false, 2500, 0.5));
    EXPECT_FALSE(beep.isPlaying());
    EXPECT_TRUE(services.audio.plays.empty());
    EXPECT_EQ(log.linesStartingWith("[BeepService] startContinuousBeep FAILED: ").size(), 1);
    QFile::remove(services.directories.privateTempDir());
    test::await(beep.startContinuousBeep(false, 2500, 0.5));
    EXPECT_TRUE(beep.isPlaying());
}

} // namespace
} // namespace vesk
