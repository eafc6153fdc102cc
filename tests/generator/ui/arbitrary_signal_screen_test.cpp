#include "device/simulated_device.h"
#include "generator/generator_controller.h"
#include "generator/ui/arbitrary_signal_screen.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QToolButton* action(const QWidget& screen, const QString& tip) {
    for (auto* b : screen.findChildren<QToolButton*>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

QPushButton* button(const QWidget& screen, const QString& text) {
    for (auto* b : screen.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// From the scope's long press to a saved slot: the editor opens with the cached copy, draws
// under the pointer, saves to the device, and the scope keeps what was saved for the next visit.
TEST(ArbitraryEditorScreen, DrawsUnderThePointerAndHandsTheSavedSlotBackToTheScope) {
    test::FakeContext ui;
    const auto device = std::make_shared<SimulatedDevice>();
    GeneratorController generator(ui.context, device);
    generator.openArbitraryEditor(2);
    ASSERT_EQ(ui.navigator.moves.size(), 1u);
    auto route = std::get<ArbitraryEditorRoute>(ui.navigator.moves[0].route);
    EXPECT_EQ(route.slot, 2);
    EXPECT_EQ(route.device, device);
    EXPECT_FALSE(route.initialSamples.has_value());

    ArbitrarySignalScreen screen(ui.context,
                                 {route.slot, route.device, route.initialSamples, route.onSaved});
    screen.resize(1280, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_TRUE(test::spinUntil([&] { return !screen.state().isLoading(); }));
    EXPECT_EQ(action(screen, "Nothing to undo")->isEnabled(), false);
    ASSERT_NE(button(screen, "Save to Arb3"), nullptr);

    auto* canvas = screen.findChild<WaveformCanvas*>();
    ASSERT_NE(canvas, nullptr);
    // A press at the top-left corner and a drag to the top-right corner: everything at 255.
    const auto send = [canvas](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(0, 0));
    send(QEvent::MouseMove, QPointF(canvas->width() - 1, 0));
    send(QEvent::MouseButtonRelease, QPointF(canvas->width() - 1, 0));
    EXPECT_EQ(screen.state().samples(), std::vector<int>(256, 255));
    EXPECT_TRUE(action(screen, "Undo")->isEnabled());

    button(screen, "Save to Arb3")->click();
    ASSERT_TRUE(test::spinUntil([&] { return !screen.state().isSaving(); }));
    EXPECT_EQ(*test::await(device->readArbitrarySlot(2)), QByteArray(256, char(255)));
    EXPECT_EQ(ui.navigator.moves.back().kind, test::FakeNavigator::Kind::back);

    generator.openArbitraryEditor(2);
    route = std::get<ArbitraryEditorRoute>(ui.navigator.moves.back().route);
    EXPECT_EQ(route.initialSamples, std::vector<int>(256, 255));
}

} // namespace
} // namespace vesk
