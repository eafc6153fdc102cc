#include "multimeter/beep_service.h"
#include "services/desktop_services.h"

#include "await.h"
#include "fake_services.h"
#include "log_capture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vesk {
namespace {

// The continuity beep through the real player (Qt Multimedia) into a real, silent sound server;
// scripts/audio-e2e records what comes out and checks its pitch and level. The first sound of a
// process waits for the media framework to start (about two seconds here), so the tone is kept
// on for four.
TEST(BeepAudioE2E, PlaysTheToneWhileContinuityHolds) {
    if (!std::getenv("VESK_E2E_AUDIO"))
        GTEST_SKIP() << "needs the sound server of scripts/audio-e2e";
    test::FakeServices services;
    platform::Registry::instance().setAudioPlayer(std::make_unique<host::QtAudioPlayer>());
    test::LogCapture log;
    BeepService beep;
    test::await(beep.startContinuousBeep(false, 2500, 0.5));
    ASSERT_TRUE(beep.isPlaying()) << log.lines().join("\n").toStdString();
    // The sound has to play for real for the recorder to hear it.
    QElapsedTimer clock;
    clock.start();
    test::spinUntil([&] { return clock.elapsed() >= 4000; }, 6000);
    test::await(beep.stopContinuousBeep());
    beep.dispose();
    EXPECT_TRUE(log.linesStartingWith("[BeepService] startContinuousBeep FAILED").isEmpty());
}

} // namespace
} // namespace vesk
