#include "common/ui/round_button.h"
#include "scope/ui/scope_actions.h"
#include "scope/ui/scope_control_bar.h"
#include "settings/app_colors.h"

#include "manual_clock.h"
#include "qt_printers.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// A bar over the screen's table of commands, recording which command each press triggers.
struct Recorder {
    QWidget host; // where the keys are bound
    std::vector<ScopeAction> calls;
    ScopeActions actions{&host, [this](ScopeAction a) { calls.push_back(a); }};
    ScopeControlBar bar{actions};

    ControlBarInputs inputs() const {
        ControlBarInputs in;
        in.channelLabel = "1/2";
        return in;
    }
};

const QPoint centre(15, 15);

TEST(ControlBar, LabelsAndFillsFollowTheInputs) {
    Recorder r;
    ScopeControlBar& bar = r.bar;
    const QString inc(QChar(0x2206));
    const QColor math = AppColors::mathColor();
    const struct {
        MeasureMode measure;
        MathMode mathMode;
        AdvancedMode advanced;
        FetchMode fetch;
        const char* measureLabel;
        QColor measureFill;
        QString mathLabel;
        QColor mathFill;
        const char* advancedLabel;
        const char* runLabel;
    } cases[] = {
        {MeasureMode::off, MathMode::off, AdvancedMode::off, FetchMode::play, "M",
         ScopeControlBar::grey, inc, ScopeControlBar::grey, "XY", ""},
        {MeasureMode::math, MathMode::off, AdvancedMode::xy, FetchMode::single, "M\u2206", math,
         inc, ScopeControlBar::grey, "XY", "1"},
        {MeasureMode::ch2, MathMode::ch2MinusCh1, AdvancedMode::fft, FetchMode::pause, "M2",
         AppColors::ch2Color(), inc, math, "FFT", ""},
        {MeasureMode::ch1, MathMode::ch1MinusCh2, AdvancedMode::off, FetchMode::play, "M1",
         AppColors::ch1Color(), "-" + inc, math, "XY", ""},
        {MeasureMode::off, MathMode::product, AdvancedMode::off, FetchMode::play, "M",
         ScopeControlBar::grey, "x", math, "XY", ""},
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
    Recorder r;
    ScopeControlBar& bar = r.bar;
    bar.show();
    auto in = r.inputs();
    bar.setInputs(in);
    for (int i = 0; i < controlButtonCount; ++i)
        QTest::mouseClick(bar.button(static_cast<ControlButton>(i)), Qt::LeftButton, {}, centre);
    using A = ScopeAction;
    EXPECT_EQ(r.calls, (std::vector<ScopeAction>{A::expand, A::triggerSource, A::triggerEdge,
                                                 A::triggerMode, A::offsetMode, A::scaleMode,
                                                 A::channels, A::runStop, A::multimeter, A::cursors,
                                                 A::math, A::advanced, A::generator, A::help}));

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
    EXPECT_EQ(r.calls, (std::vector<ScopeAction>{A::saveCsv, A::saveCsv, A::piano, A::userManual}));
}

TEST(ControlBar, CollapsedAndMultimeterAppearances) {
    Recorder r;
    ScopeControlBar& bar = r.bar;
    bar.show();
    auto in = r.inputs();
    in.isExpanded = false;
    bar.setInputs(in);
    for (int i = 1; i < controlButtonCount; ++i)
        QTest::mouseClick(bar.button(static_cast<ControlButton>(i)), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(bar.button(ControlButton::expand)->iconName(), "visibility");

    in = r.inputs();
    in.multimeterMode = MainView::multimeter;
    bar.setInputs(in);
    QStringList shown;
    for (int i = 0; i < controlButtonCount; ++i)
        if (bar.button(static_cast<ControlButton>(i))->isVisibleTo(&bar))
            shown << QString::number(i);
    // expand, run, multimeter, generator, info
    EXPECT_EQ(shown, QStringList({"0", "7", "8", "12", "13"}));
    EXPECT_EQ(bar.button(ControlButton::multimeter)->fill(), QColor(0xFF673AB7));
}

// One table: each button shows its command's tooltip and name, each key is in the help's table
// with its command's text, and every key a button stands for is in a tooltip.
TEST(ControlBar, ButtonsTooltipsAndTheHelpComeFromTheCommands) {
    Recorder r;
    QStringList tooltips;
    for (int i = 0; i < controlButtonCount; ++i) {
        const auto which = static_cast<ControlButton>(i);
        const ScopeCommand* command = r.actions.forButton(which);
        ASSERT_NE(command, nullptr) << i;
        EXPECT_EQ(r.bar.button(which)->toolTip(), command->toolTip()) << i;
        EXPECT_EQ(r.bar.button(which)->accessibleName(), command->accessibleName()) << i;
        tooltips << r.bar.button(which)->toolTip();
    }
    // A key stands alone in a tooltip: "S" is not the S of "Ctrl+S".
    const auto inATooltip = [&](const QString& key) {
        const QRegularExpression alone("(^|[^\\w+])" + QRegularExpression::escape(key) +
                                       "($|[^\\w+])");
        return std::any_of(tooltips.begin(), tooltips.end(),
                           [&](const QString& tip) { return alone.match(tip).hasMatch(); });
    };
    QStringList keys, notInATooltip;
    std::vector<ShortcutRow> rows;
    for (const ScopeCommand* command : r.actions.all()) {
        if (command->shortcut().isEmpty())
            continue;
        keys << command->keyText();
        rows.push_back({command->keyText(), command->text()});
        if (!inATooltip(command->keyText()))
            notInATooltip << command->keyText();
    }
    EXPECT_EQ(r.actions.keyRows(), rows);
    // The keys of before in their order, the steps of the scales, the trigger and the offsets
    // after the gesture modes.
    EXPECT_EQ(keys, QStringList({"Space",      "S",           "T",          "O",
                                 "Z",          "Ctrl+Right",  "Ctrl+Left",  "Up",
                                 "Down",       "Ctrl+Up",     "Ctrl+Down",  "Shift+Up",
                                 "Shift+Down", "Shift+Right", "Shift+Left", "Alt+Up",
                                 "Alt+Down",   "1",           "2",          "M",
                                 "F",          "X",           "G",          "V",
                                 "A",          "B",           "Ctrl+S",     "Ctrl+Shift+S",
                                 "Menu",       "F1",          "Esc"}));
    // Only the keys without a button are in no tooltip.
    EXPECT_EQ(notInATooltip, QStringList({"A", "B", "Ctrl+Shift+S", "Menu", "Esc"}));
    EXPECT_EQ(r.bar.button(ControlButton::scaleMode)->toolTip(),
              "Scale mode (Z); time base Ctrl+Left / Ctrl+Right, CH1 Up / Down, CH2 Ctrl+Up / "
              "Ctrl+Down");
}

} // namespace
} // namespace vesk
