// The oscilloscope's controls from the keyboard alone, on the real screen: each key steps its value
// and the device hears what it must, a focused control keeps its arrows, the buttons trigger the
// same commands, and a screen reader hears the new value.

#include "common/ui/accessibility.h"
#include "common/ui/keyboard.h"
#include "common/ui/round_button.h"
#include "device/simulated_device.h"
#include "root/scope_assembly.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_control_bar.h"
#include "scope/ui/scope_screen.h"

#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"
#include "recording_device.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

using test::Call;

class ScopeKeys : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::shared_ptr<test::RecordingDevice> device = std::make_shared<test::RecordingDevice>();
    std::unique_ptr<ScopeScreen> screen;

    void SetUp() override {
        keyboard::install(); // as the program does
        screen.reset(static_cast<ScopeScreen*>(buildScopeScreen(ctx.context, device)));
        screen->resize(1280, 800);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        clock.advance(ScopeScreenState::pollIntervalMs);
        screen->setFocus(Qt::OtherFocusReason);
    }
    const ScopeState& s() const { return screen->state().state(); }
    // What the screen reads out after a key: the window's notification.
    QString announced() const { return a11y::lastNotified(screen.get()); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

TEST_F(ScopeKeys, EachKeyStepsItsValueAndTheDeviceHearsIt) {
    using S = const ScopeState&;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<double(S)> value;
        double change;
        const char* heard;
        std::vector<Call> sent{}; // the scales reach the device, nothing else does
    } cases[] = {
        {Qt::Key_Right,
         Qt::ControlModifier,
         [](S s) { return s.timebaseIndex; },
         1,
         "Time base: 1ms/div",
         {{"setTimebase", "1ms"}}},
        {Qt::Key_Left,
         Qt::ControlModifier,
         [](S s) { return s.timebaseIndex; },
         -1,
         "Time base: 400us/div",
         {{"setTimebase", "400us"}}},
        // Up: fewer volts per division, a larger gain.
        {Qt::Key_Up,
         {},
         [](S s) { return s.ch1ScaleIndex; },
         1,
         "CH1: 500 mV/div",
         {{"setVerticalGain", "1, 500 mV/div"}}},
        {Qt::Key_Down,
         {},
         [](S s) { return s.ch1ScaleIndex; },
         -1,
         "CH1: 1 V/div",
         {{"setVerticalGain", "1, 1 V/div"}}},
        {Qt::Key_Up,
         Qt::ControlModifier,
         [](S s) { return s.ch2ScaleIndex; },
         1,
         "CH2: 500 mV/div",
         {{"setVerticalGain", "2, 500 mV/div"}}},
        {Qt::Key_Down,
         Qt::ControlModifier,
         [](S s) { return s.ch2ScaleIndex; },
         -1,
         "CH2: 1 V/div",
         {{"setVerticalGain", "2, 1 V/div"}}},
        // A tenth of CH1's division (1 V).
        {Qt::Key_Up, Qt::ShiftModifier, [](S s) { return s.triggerLevel; }, 0.1,
         "Trigger level: 0.100V"},
        {Qt::Key_Down, Qt::ShiftModifier, [](S s) { return s.triggerLevel; }, -0.1,
         "Trigger level: 0.000V"},
        // One of the ten columns of the 256 positions.
        {Qt::Key_Right, Qt::ShiftModifier, [](S s) { return s.triggerPosition; }, 25.6,
         "Trigger point: 60 % of the window"},
        {Qt::Key_Left, Qt::ShiftModifier, [](S s) { return s.triggerPosition; }, -25.6,
         "Trigger point: 50 % of the window"},
        {Qt::Key_Up, Qt::AltModifier, [](S s) { return s.ch1Offset; }, 0.1, "CH1 offset: 0.10 div"},
        {Qt::Key_Down, Qt::AltModifier, [](S s) { return s.ch1Offset; }, -0.1,
         "CH1 offset: 0.00 div"},
    };
    for (const auto& c : cases) {
        const QString key = QKeySequence(c.key | c.modifiers).toString();
        const double before = c.value(s());
        device->clearCalls();
        press(c.key, c.modifiers);
        EXPECT_NEAR(c.value(s()), before + c.change, 1e-9) << key.toStdString();
        EXPECT_EQ(device->commands(), c.sent) << key.toStdString();
        // A screen reader is told the new value (a notification that shows, which only a
        // platform's bridge hears).
        EXPECT_EQ(announced(), QLatin1String(c.heard)) << key.toStdString();
    }

    // In the offset mode the keys move its trace; at the end of the table a key changes nothing.
    screen->state().onUIModeSelected(UIMode::offset);
    screen->state().onUIModeSelected(UIMode::offset); // CH2
    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_NEAR(s().ch2Offset, 0.1, 1e-9);
    EXPECT_NEAR(s().ch1Offset, 0.0, 1e-9);
    for (int i = 0; i < 10; ++i)
        press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(s().timebaseIndex, Timebase::count - 1);
    EXPECT_EQ(device->commands().back(), (Call{"setTimebase", "10ms"}));
}

TEST_F(ScopeKeys, AFocusedControlKeepsItsArrowsAndTheDcViewsTakeNone) {
    screen->state().toggleGenerator();
    QCoreApplication::processEvents();
    QSlider* slider = nullptr;
    for (QSlider* candidate : screen->findChildren<QSlider*>())
        if (candidate->isVisible())
            slider = candidate;
    ASSERT_NE(slider, nullptr);
    QLineEdit* field = nullptr;
    for (QLineEdit* candidate : screen->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            field = candidate;
    ASSERT_NE(field, nullptr);

    const int scale = s().ch1ScaleIndex, timebase = s().timebaseIndex;
    slider->setFocus(Qt::TabFocusReason);
    const int at = slider->value();
    press(Qt::Key_Up);
    EXPECT_NE(slider->value(), at) << "the slider moves";
    field->setFocus(Qt::TabFocusReason);
    field->setCursorPosition(field->text().size());
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_LT(field->cursorPosition(), field->text().size()) << "the field's cursor moves";
    EXPECT_EQ(s().ch1ScaleIndex, scale);
    EXPECT_EQ(s().timebaseIndex, timebase);

    // Back on a round button, the arrows step the scope again.
    screen->findChild<ScopeControlBar*>()->button(ControlButton::run)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Up);
    EXPECT_EQ(s().ch1ScaleIndex, scale + 1);
    // The chart's keys rest while a DC view is shown, as its buttons are gone.
    screen->state().onMultimeterPressed();
    const int dcScale = s().ch1ScaleIndex;
    press(Qt::Key_Up);
    press(Qt::Key_T);
    EXPECT_EQ(s().ch1ScaleIndex, dcScale);
    EXPECT_EQ(s().uiMode, UIMode::trigger);
    EXPECT_FALSE(
        screen->findChild<ScopeControlBar*>()->button(ControlButton::scaleMode)->isVisible());
}

// The buttons that flip a value read it from the state they trigger on.
TEST_F(ScopeKeys, TheButtonsTriggerTheirCommands) {
    auto* bar = screen->findChild<ScopeControlBar*>();
    ASSERT_NE(bar, nullptr);
    const QPoint centre(15, 15);
    auto click = [&](ControlButton b) {
        QTest::mouseClick(bar->button(b), Qt::LeftButton, {}, centre);
    };
    click(ControlButton::triggerSource);
    click(ControlButton::triggerEdge);
    click(ControlButton::channels);
    click(ControlButton::scaleMode);
    EXPECT_EQ(s().triggerChannel, 2);
    EXPECT_FALSE(s().isRisingEdge);
    EXPECT_EQ(s().channelSelection, ChannelSelection::ch1);
    EXPECT_EQ(s().scaleMode, ScaleMode::scaleCh1);
    click(ControlButton::triggerSource);
    click(ControlButton::channels);
    EXPECT_EQ(s().triggerChannel, 1);
    EXPECT_EQ(s().channelSelection, ChannelSelection::ch2);
}

} // namespace
} // namespace vesk
