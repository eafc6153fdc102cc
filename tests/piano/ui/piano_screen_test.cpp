#include "device/simulated_device.h"
#include "piano/ui/piano_screen.h"

#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QStringList heldNames(const PianoScreenState& state) {
    QStringList out;
    for (const PianoNote& note : state.heldNotes())
        out << note.name;
    return out;
}

TEST(PianoScreenView, KeysUnderThePointerAndSongCards) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ui;
    PianoScreen screen(ui.context, PianoRoute{.device = std::make_shared<SimulatedDevice>()});
    screen.resize(1280, 800);
    screen.show();
    PianoKeyboard& keys = *screen.keyboard();

    // Black keys lie over the white ones; below them the white key answers.
    const struct {
        QPoint at;
        const char* name;
    } cases[] = {{{1617 + 2, 10}, "A#7"},
                 {{1617 + 2, 150}, "A7"},
                 {{33, 100}, "C#3"},
                 {{20, 190}, "C3"},
                 {{1727, 5}, "C8"}};
    for (const auto& c : cases) {
        const int index = keys.keyAt(c.at);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(pianoKeyboard()[index].name, c.name);
    }

    // A press holds the key under it until the release, wherever the pointer went.
    QTest::mousePress(&keys, Qt::LeftButton, {}, QPoint(20, 190));
    EXPECT_EQ(heldNames(screen.state()), QStringList{"C3"});
    QTest::mouseRelease(&keys, Qt::LeftButton, {}, QPoint(600, 190));
    EXPECT_TRUE(screen.state().heldNotes().empty());

    // Once the library is read, a card per song; a tap plays, a second tap stops.
    ASSERT_TRUE(test::spinUntil([&] { return !screen.state().isLoadingSongs(); }));
    QPushButton* birthday = nullptr;
    for (auto* b : screen.findChildren<QPushButton*>())
        if (b->minimumWidth() == 170 && !birthday)
            birthday = b;
    ASSERT_NE(birthday, nullptr);
    birthday->click();
    EXPECT_TRUE(screen.state().isPlaying(builtInSongs()[0]));
    EXPECT_TRUE(screen.state().isSounding("C5"));
    birthday->click();
    EXPECT_FALSE(screen.state().currentSong());
}

} // namespace
} // namespace vesk
