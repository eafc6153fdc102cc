#include "device/simulated_device.h"
#include "generator/arbitrary_editor_route.h"
#include "generator/generator_controller.h"
#include "generator/ui/signal_generator_panel.h"

#include "fake_navigator.h"
#include "manual_clock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

QStringList checkedButtons(const QWidget& panel) {
    QStringList out;
    for (auto* b : panel.findChildren<QPushButton*>())
        if (b->isChecked())
            out << b->text();
    return out;
}

TEST(GeneratorPanelView, FollowsTheControllerAndSubmitsTheFieldWhenLeft) {
    test::ManualScheduler clock;
    test::FakeContext ctx;
    const auto device = std::make_shared<SimulatedDevice>();
    GeneratorController generator(ctx.context, device);
    generator.setWaveform(Waveform::arbitrary2);
    SignalGeneratorPanel panel(generator);
    panel.resize(1280, 100);
    panel.show();
    EXPECT_EQ(checkedButtons(panel), QStringList{"Arb3"});
    EXPECT_TRUE(panel.frequencyField()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.voltageField()->isVisibleTo(&panel));

    // A segment sends its code; the selection follows what the generator plays.
    auto* dc = panel.findChildren<QPushButton*>().at(3);
    ASSERT_EQ(dc->text(), "DC");
    QTest::mouseClick(dc, Qt::LeftButton);
    EXPECT_EQ(device->generator().waveformType, 3);
    EXPECT_EQ(checkedButtons(panel), QStringList{"DC"});
    EXPECT_TRUE(panel.voltageField()->isVisibleTo(&panel));
    EXPECT_EQ(panel.arbButton()->text(), "ARB");
    // What the device reports at a status sync shows too.
    DeviceParams params;
    params.waveform = 0;
    generator.applyDeviceParams(params);
    EXPECT_EQ(checkedButtons(panel), QStringList{"Sine"});

    // Typing and then leaving the field submits it.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.frequencyField()->setFocus();
    ASSERT_TRUE(panel.frequencyField()->hasFocus());
    panel.frequencyField()->selectAll();
    QTest::keyClicks(panel.frequencyField(), "440");
    EXPECT_EQ(device->generator().frequencyHz, 1000.0);
    panel.frequencyField()->clearFocus();
    EXPECT_EQ(device->generator().frequencyHz, 440.0);
    EXPECT_EQ(panel.frequencyField()->text(), "440.0");
    EXPECT_EQ(panel.frequencySlider()->value(),
              std::lround(SignalGeneratorPanelState::sliderPosition(440) * 10000));
}

// Enter in a field sends the value and shows what went out, not what was typed, though the field
// keeps the focus; an echo of the device then shows too, but never over text being typed.
TEST(GeneratorPanelView, EnterShowsTheValueSentAndThenTheDevicesEcho) {
    test::ManualScheduler clock;
    test::FakeContext ctx;
    const auto device = std::make_shared<SimulatedDevice>();
    GeneratorController generator(ctx.context, device);
    SignalGeneratorPanel panel(generator);
    panel.resize(1280, 100);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    EXPECT_EQ(panel.arbButton()->toolTip(),
              "Arbitrary waveforms: click to play a slot; hold or press Shift+Enter to edit it");

    auto enter = [&](QLineEdit* field, const char* typed) {
        clock.advance(1000); // past the throttle: each value goes out at once
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    };
    const struct {
        const char* typed;
        double sent;
        const char* shown;
    } frequencies[] = {{"abc", 0.3, "0.3"},
                       {"99999", 15258, "15258.0"},
                       {"1e999", 15258, "15258.0"},
                       {"440.25", 440.25, "440.3"}};
    QLineEdit* frequency = panel.frequencyField();
    for (const auto& c : frequencies) {
        enter(frequency, c.typed);
        EXPECT_EQ(device->generator().frequencyHz, c.sent) << c.typed;
        EXPECT_TRUE(frequency->hasFocus()) << c.typed;
        EXPECT_EQ(frequency->text(), c.shown) << c.typed;
    }
    DeviceParams echo;
    echo.frequency = 1200;
    generator.applyDeviceParams(echo);
    EXPECT_EQ(frequency->text(), "1200.0");
    frequency->selectAll();
    QTest::keyClicks(frequency, "75");
    echo.frequency = 1300;
    generator.applyDeviceParams(echo);
    EXPECT_EQ(frequency->text(), "75");
    clock.advance(1000);
    QTest::keyClick(frequency, Qt::Key_Return);
    EXPECT_EQ(device->generator().frequencyHz, 75.0);
    EXPECT_EQ(frequency->text(), "75.0");

    generator.setWaveform(Waveform::dc);
    enter(panel.voltageField(), "7");
    EXPECT_EQ(device->generator().dcVolts, 5.0);
    EXPECT_EQ(panel.voltageField()->text(), "5.00");
    enter(panel.voltageField(), "x");
    EXPECT_EQ(device->generator().dcVolts, 0.0);
    EXPECT_EQ(panel.voltageField()->text(), "0.00");
}

} // namespace
} // namespace vesk

namespace vesk {
namespace {

QString nameOf(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                  : QString();
}

// Every waveform is reached from the keyboard: Tab and the arrows walk the segments and ARB, Space
// or Enter chooses one, and the slot editor that a long press opens is on Shift+Enter (held down,
// it opens once) and on the Menu key.
TEST(GeneratorPanelView, TheSegmentsAndTheSlotEditorAreReachedByKeys) {
    test::ManualScheduler clock;
    test::FakeContext ctx;
    const auto device = std::make_shared<SimulatedDevice>();
    GeneratorController generator(ctx.context, device);
    SignalGeneratorPanel panel(generator);
    panel.resize(1280, 100);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    const auto segments = panel.findChildren<QPushButton*>();
    ASSERT_EQ(segments.at(0)->text(), "Sine");
    segments.at(0)->setFocus(Qt::TabFocusReason);
    QStringList tabbed{nameOf(QApplication::focusWidget())};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << nameOf(QApplication::focusWidget());
    }
    EXPECT_EQ(tabbed, QStringList({"Sine", "Triangle", "Square", "DC", "Arbitrary waveform"}));
    segments.at(0)->setFocus(Qt::TabFocusReason);
    QStringList arrowed;
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        arrowed << nameOf(QApplication::focusWidget());
    }
    EXPECT_EQ(arrowed, QStringList({"Triangle", "Square", "DC", "Arbitrary waveform", "DC"}));
    segments.at(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(segments.at(2), Qt::Key_Space);
    EXPECT_EQ(device->generator().waveformType, 2) << "Square";

    panel.arbButton()->setFocus(Qt::TabFocusReason);
    QTest::keyPress(panel.arbButton(), Qt::Key_Return, Qt::ShiftModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QString(), true);
    QApplication::sendEvent(panel.arbButton(), &repeat);
    QTest::keyRelease(panel.arbButton(), Qt::Key_Return, Qt::ShiftModifier);
    clock.advance(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ctx.navigator.moves.empty(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ctx.navigator.moves.size(), 1u) << "the key held down opens the editor once";
    EXPECT_NE(ctx.navigator.moves[0].route.getIf<ArbitraryEditorRoute>(), nullptr);
    EXPECT_EQ(device->generator().waveformType, 2) << "no click went with it";
}

} // namespace
} // namespace vesk
