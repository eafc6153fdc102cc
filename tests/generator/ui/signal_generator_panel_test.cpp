#include "generator/ui/signal_generator_panel.h"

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

TEST(GeneratorPanelView, ShowsTheInputsAndSubmitsTheFieldWhenLeft) {
    test::ManualScheduler clock;
    std::vector<double> frequencies;
    std::vector<int> waveforms;
    GeneratorInputs in;
    in.waveform = 6;
    in.onFrequencyChanged = [&](double f) { frequencies.push_back(f); };
    in.onWaveformChanged = [&](int code) { waveforms.push_back(code); };
    SignalGeneratorPanel panel(in);
    panel.resize(1280, 100);
    panel.show();
    EXPECT_EQ(checkedButtons(panel), QStringList{"Arb3"});
    EXPECT_TRUE(panel.frequencyField()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.voltageField()->isVisibleTo(&panel));

    // A segment reports its code; the selection follows the stored waveform, not the click.
    auto* dc = panel.findChildren<QPushButton*>().at(3);
    ASSERT_EQ(dc->text(), "DC");
    QTest::mouseClick(dc, Qt::LeftButton);
    EXPECT_EQ(waveforms, std::vector<int>{3});
    EXPECT_EQ(checkedButtons(panel), QStringList{"Arb3"});
    in.waveform = 3;
    panel.setInputs(in);
    EXPECT_EQ(checkedButtons(panel), QStringList{"DC"});
    EXPECT_TRUE(panel.voltageField()->isVisibleTo(&panel));
    EXPECT_EQ(panel.arbButton()->text(), "ARB");

    // Typing and then leaving the field submits it.
    in.waveform = 0;
    panel.setInputs(in);
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.frequencyField()->setFocus();
    ASSERT_TRUE(panel.frequencyField()->hasFocus());
    panel.frequencyField()->selectAll();
    QTest::keyClicks(panel.frequencyField(), "440");
    EXPECT_TRUE(frequencies.empty());
    panel.frequencyField()->clearFocus();
    ASSERT_EQ(frequencies, std::vector<double>{440});
    EXPECT_EQ(panel.frequencyField()->text(), "440.0");
    EXPECT_EQ(panel.frequencySlider()->value(),
              std::lround(SignalGeneratorPanelState::sliderPosition(440) * 10000));
}

} // namespace
} // namespace vesk
