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
#include <QPaintEvent>
#include <QRegion>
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

// Every region a widget is asked to paint, until cleared.
struct PaintRegions : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A trigger dragged over the running traces repaints the rows of its line, where it was and where
// it is, and none of the traces'; over a held frame it places the traces anew, so their rows are
// repainted too, but still not the whole chart.
TEST(ScopeScreenRepaint, ATriggerDragRepaintsItsLineAndWhatTheNewWindowMoves) {
    test::ManualScheduler clock;
    test::FakeServices services;
    test::FakeContext ctx;
    std::unique_ptr<ScopeScreen> screen(static_cast<ScopeScreen*>(
        buildScopeScreen(ctx.context, std::make_shared<SimulatedDevice>())));
    screen->resize(1000, 700);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    ScopeScreenState& scope = screen->state();
    clock.advance(ScopeScreenState::pollIntervalMs); // a frame of the demo
    ASSERT_TRUE(scope.state().hasFrame());
    auto* chart = screen->findChild<ScopeChart*>();
    const QSizeF area = chart->size(); // the chart fills the gesture area
    const DisplayGeometry display = DisplayGeometry::time(chart->plotRect());
    const double x = display.rect.center().x();
    scope.handlePanStart(QPointF(x, display.yToPx(0.5)), area);
    scope.handlePanUpdate(QPointF(x, display.yToPx(0.5)), area);
    QCoreApplication::processEvents();
    PaintRegions regions;
    chart->installEventFilter(&regions);

    const auto dragTo = [&](double divisions, double along = 0) {
        regions.painted = QRegion();
        scope.handlePanUpdate(QPointF(x + along, display.yToPx(divisions)), area);
        QCoreApplication::processEvents();
        return regions.painted;
    };
    const QRegion running = dragTo(1.5);
    ASSERT_FALSE(running.isEmpty());
    for (const QRect& rows : running)
        EXPECT_LE(rows.height(), 12) << "a line's rows, not the traces'";
    for (const double divisions : {0.5, 1.5})
        EXPECT_TRUE(running.contains(QPoint(10, static_cast<int>(display.yToPx(divisions)))))
            << "the line's rows at " << divisions << " divisions";

    scope.toggleFetching(); // single
    scope.toggleFetching(); // pause: the last frame is held
    ASSERT_EQ(scope.state().fetchMode, FetchMode::pause);
    QCoreApplication::processEvents();
    const QRegion held = dragTo(0.5, 100); // and later in the window
    EXPECT_GT(held.boundingRect().height(), 40) << "the traces placed anew";
    EXPECT_NE(held.boundingRect(), chart->rect()) << "not the whole chart";
    scope.close();
}

} // namespace
} // namespace vesk
