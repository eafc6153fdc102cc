#include "scope/ui/measurement_overlay.h"

#include "connection/connection_screen_state.h"
#include "connection/ui/connection_screen.h"
#include "root/screen_stack.h"
#include "root/velk_scope_app.h"
#include "scope/scope_screen_state.h"
#include "scope/ui/scope_screen.h"

#include "fake_services.h"
#include "manual_clock.h"
#include "qt_printers.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vesk {
namespace {

struct Harness {
    QStringList chart;
    QList<double> t1, v1;
    MeasurementOverlay overlay{PointerGestures::Handlers{
        .tap = [this](QPointF) { chart << "tap"; },
        .panStart = [this](QPointF) { chart << "panStart"; },
        .panUpdate = [this](QPointF) { chart << "panUpdate"; },
        .panEnd = [this] { chart << "panEnd"; },
        .doubleTap = [this](QPointF) { chart << "doubleTap"; },
    }};
    Harness() {
        overlay.resize(510, 700); // 2 pixels per position, 100 pixels per division
        QObject::connect(&overlay, &MeasurementOverlay::cursorT1Changed,
                         [this](double v) { t1 << v; });
        QObject::connect(&overlay, &MeasurementOverlay::cursorV1Changed,
                         [this](double v) { v1 << v; });
        overlay.setInputs(MeasurementInputs{});
        overlay.show();
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&overlay, Qt::LeftButton, {}, from);
        const QPoint step = (to - from) / 10;
        QPoint at = from;
        for (int i = 0; i < 10; ++i) {
            at += step;
            QTest::mouseMove(&overlay, at);
        }
        QTest::mouseMove(&overlay, to);
        QTest::mouseRelease(&overlay, Qt::LeftButton, {}, to);
    }
};

TEST(MeasurementOverlay, CursorsMoveAlongTheirOwnAxisAndStopAtTheEdges) {
    Harness h;
    // T1 sits at 64 -> x 128. A horizontal drag far to the left stops at 0.
    h.drag({128, 200}, {-300, 200});
    ASSERT_FALSE(h.t1.isEmpty());
    EXPECT_EQ(*std::min_element(h.t1.begin(), h.t1.end()), 0.0);
    EXPECT_TRUE(h.chart.isEmpty()) << h.chart.join(",").toStdString();

    // V1 sits at +1 division -> y 250. Dragging it far up stops at +3.5.
    h.drag({300, 250}, {300, -400});
    ASSERT_FALSE(h.v1.isEmpty());
    EXPECT_EQ(*std::max_element(h.v1.begin(), h.v1.end()), 3.5);

    // A vertical drag on the T1 strip is not its axis: the chart gets it.
    h.chart.clear();
    h.drag({128, 300}, {128, 500});
    EXPECT_EQ(h.chart.front(), "panStart");
    EXPECT_EQ(h.chart.back(), "panEnd");

    // A tap anywhere is the chart's.
    h.chart.clear();
    QTest::mouseClick(&h.overlay, Qt::LeftButton, {}, QPoint(128, 250));
    EXPECT_EQ(h.chart, QStringList{"tap"});
}

TEST(MeasurementOverlay, StripReadouts) {
    Harness h;
    MeasurementInputs in;
    in.timePerDivLabel = "1ms";
    in.measureMode = 2;
    in.cursorV1 = 2;
    in.cursorV2 = -1;
    in.ch2Offset = 1;
    in.ch2VoltsPerDiv = 0.5;
    in.ch2MeasureType = MeasureType::rms;
    h.overlay.setInputs(in);
    h.overlay.setFrame({}, {{0, 1}, {1, -1}}, in.timePerDivLabel);
    const QStringList texts = h.overlay.stripTexts();
    ASSERT_EQ(texts.size(), 9);
    EXPECT_EQ(texts[0], "12.8 ms");
    EXPECT_EQ(texts[1], "78.1 Hz");
    EXPECT_EQ(texts[2], "0.500V");  // (2 - 1) x 0.5
    EXPECT_EQ(texts[3], "-1.000V"); // (-1 - 1) x 0.5
    EXPECT_EQ(texts[4], "1.500V");
    EXPECT_EQ(texts[6], "0.000V"); // empty CH1 list
    EXPECT_TRUE(texts[7].startsWith("CH2 Vrms: "));
    EXPECT_EQ(texts[8], "1.000V");
}

TEST(MeasurementOverlay, StripItemsStayInPlaceWhileValuesChange) {
    Harness h;
    MeasurementInputs in;
    in.ch1MeasureType = MeasureType::freq;
    in.ch2MeasureType = MeasureType::period;
    h.overlay.setInputs(in);
    const auto selectors = h.overlay.findChildren<QToolButton*>();
    ASSERT_EQ(selectors.size(), 2);
    auto x = [&](QWidget* w) { return w->mapTo(&h.overlay, QPoint(0, 0)).x(); };
    // Twenty frames near 1 kHz, then none to measure: the unit holds, nothing moves.
    std::optional<int> ch1At, ch2At;
    QStringList freqs;
    for (int frame = 0; frame <= 20; ++frame) {
        const double hz = 1000 + (frame % 2 == 0 ? -0.4 : 0.4) * (1 + frame % 5);
        FrameCycles cycles{CycleMeasurement{1 / hz, 0.5}, CycleMeasurement{1 / hz, 0.5}};
        if (frame == 20)
            cycles = {};
        h.overlay.setFrame({{0, 1}}, {{0, 1}}, in.timePerDivLabel, cycles);
        QApplication::processEvents();
        freqs << h.overlay.stripTexts()[6];
        if (!ch1At) {
            ch1At = x(selectors[0]);
            ch2At = x(selectors[1]);
        }
        EXPECT_EQ(x(selectors[0]), *ch1At) << frame;
        EXPECT_EQ(x(selectors[1]), *ch2At) << frame;
    }
    EXPECT_EQ(freqs.mid(0, 4), QStringList({"999.6 Hz", "1.001 kHz", "0.9988 kHz", "1.002 kHz"}));
    EXPECT_EQ(freqs.back(), "---");
}

TEST(MeasurementOverlay, StaleStatisticsAreDimmedAndNoneBeforeAFrame) {
    Harness h;
    MeasurementInputs in;
    in.ch1MeasureType = MeasureType::max;
    in.ch2MeasureType = MeasureType::rms;
    h.overlay.setInputs(in);
    EXPECT_EQ(h.overlay.stripTexts()[6], "---"); // no frame: no largest value
    EXPECT_EQ(h.overlay.stripTexts()[8], "0.000V");
    h.overlay.setFrame({{0, 1}, {1, 2}}, {{0, 1}}, in.timePerDivLabel);
    EXPECT_EQ(h.overlay.stripTexts()[6], "2.000V");
    // The brightest pixel of the strip, live and while frames fail; the cursor lines run under it.
    auto* strip = h.overlay.findChild<QWidget*>("statsStrip");
    ASSERT_NE(strip, nullptr);
    auto brightest = [&] {
        // Inside the pill's rounded ends and the part of it in view, where the overlay's own ground
        // does not show.
        QWidget* view = strip->parentWidget();
        const QRect shown(view->mapTo(&h.overlay, QPoint(0, 0)), view->size());
        const QRect area(strip->mapTo(&h.overlay, QPoint(0, 0)), strip->size());
        const QImage image = h.overlay.grab(area.adjusted(20, 4, -20, -4) & shown).toImage();
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qGray(image.pixel(x, y)));
        return most;
    };
    const int live = brightest();
    h.overlay.setStale(true);
    const int stale = brightest();
    h.overlay.setStale(false);
    EXPECT_GT(live, 200);
    EXPECT_LT(stale, live * 0.6);
    EXPECT_EQ(brightest(), live);
}

// Opens the menu of a statistic selector, notes its entries (a '*' marks the checked one) and
// chooses the entry with the text given.
QStringList chooseStatistic(QToolButton* selector, const QString& choice) {
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            entries << action->text() + (action->isChecked() ? "*" : "");
            if (action->text() == choice)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(selector, Qt::LeftButton);
    return entries;
}

TEST(MeasurementOverlay, FrameStatisticsAreOfferedAfterTheTraceOnes) {
    Harness h;
    QList<std::pair<int, MeasureType>> chosen;
    QObject::connect(&h.overlay, &MeasurementOverlay::measureTypeChanged,
                     [&](int channel, MeasureType type) {
                         chosen.append({channel, type});
                     });
    MeasurementInputs in;
    in.ch1MeasureType = MeasureType::freq;
    in.ch2MeasureType = MeasureType::duty;
    h.overlay.setInputs(in);
    h.overlay.setFrame({{0, 1}, {1, -3}}, {{0, 1}}, in.timePerDivLabel,
                       {CycleMeasurement{0.0004, 0.25}, std::nullopt});
    QStringList texts = h.overlay.stripTexts();
    EXPECT_TRUE(texts[5].startsWith("CH1 Freq: ")) << texts[5].toStdString();
    EXPECT_EQ(texts[6], "2.500 kHz");
    EXPECT_TRUE(texts[7].startsWith("CH2 Duty: ")) << texts[7].toStdString();
    EXPECT_EQ(texts[8], "---"); // nothing to measure in CH2's frame
    in.ch1MeasureType = MeasureType::min;
    in.ch2MeasureType = MeasureType::period;
    h.overlay.setInputs(in);
    texts = h.overlay.stripTexts();
    EXPECT_TRUE(texts[5].startsWith("CH1 Vmin: ")) << texts[5].toStdString();
    EXPECT_EQ(texts[6], "-3.000V");

    const auto selectors = h.overlay.findChildren<QToolButton*>();
    ASSERT_EQ(selectors.size(), 2);
    const QStringList entries = chooseStatistic(selectors[0], "Duty cycle");
    EXPECT_EQ(entries, QStringList({"Peak--to-peak", "Average", "Root-mean-square", "Frequency",
                                    "Period", "Duty cycle", "Maximum", "Minimum*"}));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0], std::pair(1, MeasureType::duty));
}

// The demo device's 1 kHz sine, read on the real scope screen.
TEST(MeasurementOverlay, DemoSineReadsOneKilohertz) {
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    root.resize(1280, 800);
    root.show();
    auto* home = qobject_cast<ConnectionScreen*>(root.screens().top());
    ASSERT_NE(home, nullptr);
    home->state().enterDemoMode();
    auto* scope = qobject_cast<ScopeScreen*>(root.screens().top());
    ASSERT_NE(scope, nullptr);
    clock.advance(100);
    scope->state().onMeasureModePressed();
    auto* overlay = scope->findChild<MeasurementOverlay*>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isVisible());
    chooseStatistic(overlay->findChildren<QToolButton*>().value(0), "Frequency");
    EXPECT_EQ(scope->state().state().ch1MeasureType, MeasureType::freq);

    for (int frame = 0; frame < 5; ++frame) {
        clock.advance(100);
        const QString text = overlay->stripTexts()[6];
        const QStringList parts = text.split(' ');
        ASSERT_EQ(parts.size(), 2) << text.toStdString();
        const double unit = parts[1] == "kHz" ? 1e3 : parts[1] == "Hz" ? 1 : 0;
        EXPECT_NEAR(parts[0].toDouble() * unit, 1000, 2) << text.toStdString();
    }
}

} // namespace
} // namespace vesk
