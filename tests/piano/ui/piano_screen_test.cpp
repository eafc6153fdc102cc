#include "device/simulated_device.h"
#include "piano/ui/piano_screen.h"

#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>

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
    const QList<QPushButton*> cards = screen.findChildren<QPushButton*>("songCard");
    QPushButton* birthday = cards.isEmpty() ? nullptr : cards.first();
    ASSERT_NE(birthday, nullptr);
    birthday->click();
    EXPECT_TRUE(screen.state().isPlaying(builtInSongs()[0]));
    EXPECT_TRUE(screen.state().isSounding("C5"));
    birthday->click();
    EXPECT_FALSE(screen.state().currentSong());
}

// A card is as wide as its title; a title too long for any card is cut short, and the card's
// tooltip holds it whole. The wheel moves the keyboard to its upper octaves and back.
TEST(PianoScreenView, CardsFitTheirTitlesAndTheWheelScrollsTheKeys) {
    test::ManualScheduler clock;
    test::FakeServices services;
    const QString longTitle = "Variations on a Theme That Nobody Could Ever Fit on One Small Card";
    const QString songs = services.directories.documentsDir() + "/songs";
    ASSERT_TRUE(QDir().mkpath(songs));
    for (const QString& title : {QString("Maple Leaf Rag (Joplin)"), longTitle}) {
        QFile file(songs + "/" + QString::number(title.size()) + ".vesksong");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Song{title, std::nullopt, 100, {{"C4", 1}}, false, std::nullopt}.toJson());
    }
    test::FakeContext ui;
    PianoScreen screen(ui.context, PianoRoute{.device = std::make_shared<SimulatedDevice>()});
    screen.resize(1280, 800);
    screen.show();
    ASSERT_TRUE(test::spinUntil([&] { return !screen.state().isLoadingSongs(); }));
    QApplication::processEvents();

    const QList<QPushButton*> cards = screen.findChildren<QPushButton*>("songCard");
    ASSERT_EQ(cards.size(), 4);
    for (int i = 0; i < cards.size(); ++i) {
        const QString& title = screen.state().songs()[static_cast<std::size_t>(i)].title;
        const QList<QLabel*> texts = cards[i]->findChildren<QLabel*>();
        const auto shown = std::find_if(texts.begin(), texts.end(), [&](const QLabel* label) {
            return !label->text().isEmpty() && title.startsWith(label->text().chopped(1));
        });
        ASSERT_NE(shown, texts.end()) << title.toStdString();
        // Nothing of what the label says is cut off by the card.
        EXPECT_GE((*shown)->width(), (*shown)->sizeHint().width()) << title.toStdString();
        if (title == longTitle) {
            EXPECT_TRUE((*shown)->text().endsWith(QChar(0x2026)));
            EXPECT_TRUE(cards[i]->toolTip().startsWith(longTitle));
        } else {
            EXPECT_EQ((*shown)->text(), title);
        }
    }

    auto* keys = qobject_cast<QScrollArea*>(screen.keyboard()->parentWidget()->parentWidget());
    ASSERT_NE(keys, nullptr);
    QScrollBar* bar = keys->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The keys leave the wheel to what holds them (a wheel event made here does not travel up
    // by itself).
    const auto turn = [&](int notches) {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, keys->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(keys->viewport(), &wheel);
    };
    turn(-1); // towards the user: further right, to the higher notes
    EXPECT_GT(bar->value(), 0);
    turn(-100);
    EXPECT_EQ(bar->value(), bar->maximum());
    turn(100);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
} // namespace vesk
