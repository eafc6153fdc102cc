#include "common/ui/round_button.h"
#include "scope/ui/scope_control_bar.h"
#include "settings/app_colors.h"

#include "manual_clock.h"
#include "qt_printers.h"

#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Records which signal the bar sent with which argument.
struct Recorder {
    QStringList calls;
    explicit Recorder(ScopeControlBar& bar) {
        using B = ScopeControlBar;
        const auto plain = [&](void (B::*signal)(), const char* name) {
            QObject::connect(&bar, signal, [this, name] { calls << name; });
        };
        plain(&B::toggleExpanded, "expand");
        QObject::connect(&bar, &B::triggerChannelChanged,
                         [this](int c) { calls << QString("triggerChannel %1").arg(c); });
        QObject::connect(&bar, &B::triggerEdgeChanged,
                         [this](bool r) { calls << QString("edge %1").arg(r); });
        QObject::connect(&bar, &B::uiModeSelected,
                         [this](UIMode m) { calls << QString("mode %1").arg(int(m)); });
        QObject::connect(&bar, &B::channelSelectionChanged,
                         [this](int c) { calls << QString("channels %1").arg(c); });
        plain(&B::toggleFetching, "run");
        plain(&B::saveCsv, "save");
        plain(&B::toggleGenerator, "gen");
        plain(&B::multimeterPressed, "meter");
        plain(&B::measureModePressed, "measure");
        plain(&B::mathModePressed, "math");
        plain(&B::toggleAdvancedMode, "advanced");
        plain(&B::pianoMode, "piano");
        plain(&B::deviceInfo, "info");
        plain(&B::userManual, "manual");
    }
    ControlBarInputs inputs() const {
        ControlBarInputs in;
        in.channelLabel = "1/2";
        return in;
    }
};

const QPoint centre(15, 15);

TEST(ControlBar, LabelsAndFillsFollowTheInputs) {
    ScopeControlBar bar;
    Recorder r(bar);
    const QString inc(QChar(0x2206));
    const QColor math = AppColors::mathColor();
    const struct {
        int measure, mathMode;
        AdvancedMode advanced;
        FetchMode fetch;
        const char* measureLabel;
        QColor measureFill;
        QString mathLabel;
        QColor mathFill;
        const char* advancedLabel;
        const char* runLabel;
    } cases[] = {
        {0, 0, AdvancedMode::off, FetchMode::play, "M", ScopeControlBar::grey, inc,
         ScopeControlBar::grey, "XY", ""},
        {3, 0, AdvancedMode::xy, FetchMode::single, "M\u2206", math, inc, ScopeControlBar::grey,
         "XY", "1"},
        {2, 1, AdvancedMode::fft, FetchMode::pause, "M2", AppColors::ch2Color(), inc, math, "FFT",
         ""},
        {1, 2, AdvancedMode::off, FetchMode::play, "M1", AppColors::ch1Color(), "-" + inc, math,
         "XY", ""},
        {0, 3, AdvancedMode::off, FetchMode::play, "M", ScopeControlBar::grey, "x", math, "XY", ""},
    };
    for (const auto& c : cases) {
        auto in = r.inputs();
        in.measureMode = c.measure;
        in.mathMode = c.mathMode;
        in.advancedMode = c.advanced;
        in.fetchMode = c.fetch;
        bar.setInputs(in);
        EXPECT_EQ(bar.button(ControlButton::measure)->label(), QString::fromUtf8(c.measureLabel));
        EXPECT_EQ(bar.button(ControlButton::measure)->fill(), c.measureFill);
        EXPECT_EQ(bar.button(ControlButton::math)->label(), c.mathLabel);
        EXPECT_EQ(bar.button(ControlButton::math)->fill(), c.mathFill);
        EXPECT_EQ(bar.button(ControlButton::advanced)->label(), c.advancedLabel);
        EXPECT_EQ(bar.button(ControlButton::run)->label(), c.runLabel);
    }
}

TEST(ControlBar, TapsReachTheirCallbacks) {
    test::ManualScheduler clock;
    ScopeControlBar bar;
    bar.show();
    Recorder r(bar);
    auto in = r.inputs();
    in.triggerChannel = 2;
    in.channelSelection = 2;
    bar.setInputs(in);
    for (int i = 0; i < controlButtonCount; ++i)
        QTest::mouseClick(bar.button(static_cast<ControlButton>(i)), Qt::LeftButton, {}, centre);
    EXPECT_EQ(r.calls, QStringList({"expand", "triggerChannel 1", "edge 0", "mode 0", "mode 1",
                                    "mode 2", "channels 0", "run", "meter", "measure", "math",
                                    "advanced", "gen", "info"}));

    // Long presses: the run/stop button saves only in pause; XY/FFT opens the piano; information
    // opens the manual.
    r.calls.clear();
    auto longPress = [&](int index) {
        QTest::mousePress(bar.button(static_cast<ControlButton>(index)), Qt::LeftButton, {},
                          centre);
        clock.advance(RoundButton::longPressMs);
        QTest::mouseRelease(bar.button(static_cast<ControlButton>(index)), Qt::LeftButton, {},
                            centre);
    };
    longPress(7);
    QTest::mouseClick(bar.button(ControlButton::run), Qt::RightButton, {}, centre);
    in = r.inputs();
    in.fetchMode = FetchMode::pause;
    bar.setInputs(in);
    longPress(7);
    QTest::mouseClick(bar.button(ControlButton::run), Qt::RightButton, {}, centre);
    longPress(11);
    longPress(13);
    EXPECT_EQ(r.calls, QStringList({"save", "save", "piano", "manual"}));
}

TEST(ControlBar, CollapsedAndMultimeterAppearances) {
    ScopeControlBar bar;
    bar.show();
    Recorder r(bar);
    auto in = r.inputs();
    in.isExpanded = false;
    bar.setInputs(in);
    for (int i = 1; i < controlButtonCount; ++i)
        QTest::mouseClick(bar.button(static_cast<ControlButton>(i)), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(r.calls.isEmpty());
    EXPECT_EQ(bar.button(ControlButton::expand)->iconName(), "visibility");

    in = r.inputs();
    in.multimeterMode = 1;
    bar.setInputs(in);
    QStringList shown;
    for (int i = 0; i < controlButtonCount; ++i)
        if (bar.button(static_cast<ControlButton>(i))->isVisibleTo(&bar))
            shown << QString::number(i);
    // expand, run, multimeter, generator, info
    EXPECT_EQ(shown, QStringList({"0", "7", "8", "12", "13"}));
    EXPECT_EQ(bar.button(ControlButton::multimeter)->fill(), QColor(0xFF673AB7));
}

} // namespace
} // namespace vesk
