#include "common/ui/round_button.h"
#include "device/simulated_device.h"
#include "root/scope_assembly.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scale_readout.h"
#include "scope/ui/scope_chart.h"
#include "scope/ui/scope_control_bar.h"
#include "scope/ui/scope_screen.h"

#include "fake_navigator.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Red clearly above the other two: a clip mark, or one showing through something over it.
bool reddish(QColor c) {
    return c.red() > std::max(c.green(), c.blue()) + 20;
}

// Clip marks on the screen as the user sees it: the trace runs on under the control bar and
// shows between its buttons, and so do its clip marks; the buttons, the read-out's boxes and the
// measurement strip hide them where they lie, and no red shows through the translucent ones.
TEST(ScopeScreenCovers, ClipMarksShowBetweenTheButtonsButNeverThroughWhatCoversTheChart) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::unique_ptr<ScopeScreen> screen(static_cast<ScopeScreen*>(
        buildScopeScreen(ctx.context, std::make_shared<SimulatedDevice>())));
    screen->resize(1000, 700);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    screen->state().onMeasureModePressed(); // the strip at the bottom
    QCoreApplication::processEvents();

    auto* chart = screen->findChild<ScopeChart*>();
    auto* bar = screen->findChild<ScopeControlBar*>();
    auto* readout = screen->findChild<ScaleReadout*>();
    const auto* strip = screen->findChild<QWidget*>(QStringLiteral("statsStrip"));
    ASSERT_TRUE(chart && bar && readout && strip && strip->isVisible());
    const auto inChart = [&](const QWidget* w, QPoint at) {
        return chart->mapFromGlobal(w->mapToGlobal(at));
    };
    const QWidget* first = bar->button(ControlButton::expand);
    const int barRow = inChart(first, first->rect().center()).y();
    const int stripRow = inChart(strip, QPoint(0, 4)).y(); // inside the pill, above its text

    // A row of marks, one at every sample, through the buttons and through the strip.
    ScopeState marks;
    marks.channelSelection = ChannelSelection::ch1;
    marks.triggerLineVisible = false;
    const DisplayGeometry display = DisplayGeometry::time(chart->plotRect());
    for (int row : {barRow, stripRow})
        for (int i = 0; i < 256; ++i)
            marks.ch1ClipMarks.emplace_back(i, display.pxToY(row));
    chart->setState(&marks);
    QCoreApplication::processEvents();
    const QImage shown = screen->screen()->grabWindow(screen->winId()).toImage();
    const auto shownAt = [&](const QWidget* w, QPoint at) {
        return shown.pixelColor(screen->mapFromGlobal(w->mapToGlobal(at)));
    };

    for (int i = 0; i + 1 < controlButtonCount; ++i) {
        const RoundButton* left = bar->button(static_cast<ControlButton>(i));
        const RoundButton* right = bar->button(static_cast<ControlButton>(i + 1));
        const int from = inChart(left, QPoint(left->width(), 0)).x();
        const int to = inChart(right, QPoint(0, 0)).x();
        bool red = false;
        for (int x = from; x < to; ++x)
            red |= reddish(shown.pixelColor(chart->mapTo(screen.get(), QPoint(x, barRow))));
        EXPECT_TRUE(red) << "a mark between buttons " << i << " and " << i + 1;
    }
    const int readoutRow = readout->mapFromGlobal(chart->mapToGlobal(QPoint(0, barRow))).y();
    for (int x = 8; x < readout->width() - 8; ++x)
        EXPECT_FALSE(reddish(shownAt(readout, {x, readoutRow}))) << "under the read-out at " << x;
    for (int x = 20; x < strip->width() - 20; ++x)
        EXPECT_FALSE(reddish(shownAt(strip, {x, 4}))) << "under the strip at " << x;
    screen->state().close();
}

} // namespace
} // namespace vesk
