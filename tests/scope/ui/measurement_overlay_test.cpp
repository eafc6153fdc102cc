#include "scope/ui/measurement_overlay.h"

#include "qt_printers.h"

#include <QTest>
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

} // namespace
} // namespace vesk
