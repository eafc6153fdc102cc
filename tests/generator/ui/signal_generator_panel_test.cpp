#include "device/simulated_device.h"
#include "generator/generator_controller.h"
#include "generator/ui/signal_generator_panel.h"

#include "fake_navigator.h"
#include "manual_clock.h"

#include <QAbstractButton>
#include <QApplication>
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
    generator.setWaveform(6);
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

} // namespace
} // namespace vesk
