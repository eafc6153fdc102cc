#include "scope/csv_export.h"
#include "scope/fft_spectrum.h"
#include "scope/reference_traces.h"
#include "scope/trace_processing.h"
#include "scope/ui/scale_readout.h"
#include "scope/ui/scope_chart.h"

#include "await.h"
#include "fake_presenter.h"
#include "fake_services.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include <cmath>

namespace vesk {
namespace {

ChartStyle testStyle() {
    ChartStyle s;
    s.background = QColor(0, 0, 0);
    s.grid = QColor(40, 40, 40);
    s.border = QColor(60, 60, 60);
    s.ch1 = QColor(255, 0, 0);
    s.ch2 = QColor(0, 0, 255);
    s.trigger = QColor(255, 255, 0);
    s.math = QColor(0, 255, 0);
    s.traceThickness = 3;
    s.persistenceEnabled = true;
    return s;
}

// A flat trace at the given volts over the whole window.
PointList flatTrace(double volts) {
    PointList out;
    for (int i = 0; i < 256; ++i)
        out.emplace_back(i, volts);
    return out;
}

QImage render(const ScopeState& state, QSize size = {510, 350},
              const ReferenceSlots* references = nullptr) {
    ScopeChart chart;
    chart.resize(size);
    chart.setStyle(testStyle());
    chart.setState(&state);
    chart.setReferences(references);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    chart.paint(p);
    return image;
}

// The row of a level in divisions on a 350-pixel-high chart (7 divisions, 50 pixels each).
int rowOf(double divisions) {
    return static_cast<int>(175 - divisions * 50);
}

TEST(ScopeChart, AHiddenChannelKeepsItsPersistenceButNotItsTrace) {
    ScopeState state;
    state.channelSelection = ChannelSelection::ch2; // CH2 only
    state.triggerLineVisible = false;
    state.ch1Trace = flatTrace(2.5); // 2.5 V at 1 V/div: 2.5 divisions up
    state.ch2Trace = flatTrace(-2.5);
    state.ch1PersistenceHistory = {flatTrace(1.5)};
    state.persistenceSerial = 1;
    const QImage image = render(state);
    EXPECT_EQ(image.pixelColor(200, rowOf(2.5)), QColor(0, 0, 0)) << "no CH1 trace";
    EXPECT_EQ(image.pixelColor(200, rowOf(-2.5)), QColor(0, 0, 255)) << "CH2 trace";
    const QColor faint = image.pixelColor(200, rowOf(1.5));
    EXPECT_GT(faint.red(), 5) << "CH1 persistence";
    EXPECT_LT(faint.red(), 60); // the only list of the history: opacity 1/9 x 0.3
}

// A chart that keeps the pixels of curves it drew before paints the same as one that draws them
// all afresh, frame after frame, as traces arrive and a scale changes.
TEST(ScopeChart, KeptPersistenceCurvesPaintLikeFreshOnes) {
    ScopeState state;
    state.triggerLineVisible = false;
    ScopeChart kept;
    kept.resize(510, 350);
    kept.setStyle(testStyle());
    kept.setState(&state);
    for (int frame = 0; frame < 12; ++frame) {
        PointList wave;
        for (int i = 0; i < 256; ++i)
            wave.emplace_back(i, 2 * std::sin(i / 20.0 + frame * 0.3));
        state.ch1PersistenceHistory.push_back(wave);
        state.ch2PersistenceHistory.push_back(flatTrace(-1 - 0.1 * frame));
        while (state.ch1PersistenceHistory.size() > 8)
            state.ch1PersistenceHistory.pop_front();
        while (state.ch2PersistenceHistory.size() > 8)
            state.ch2PersistenceHistory.pop_front();
        ++state.persistenceSerial;
        if (frame == 9)
            state.ch1ScaleIndex = 3;
        QImage image(510, 350, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        kept.paint(p);
        p.end();
        ASSERT_EQ(image, render(state)) << "frame " << frame;
    }
}

// Everything a chart's picture is made from: what the screen hands it.
struct ChartInputs {
    ScopeState state;
    ChartStyle style = testStyle();
    ReferenceSlots references;
    QSize size{510, 350};
};

// Both channels with traces, persistence curves, spectra and a reference R1 under them.
ChartInputs richInputs(AdvancedMode view) {
    ChartInputs in;
    ScopeState& s = in.state;
    s.advancedMode = view;
    s.mathMode = MathMode::ch2MinusCh1;
    s.timebaseIndex = 4;
    PointList wave, spectrum;
    for (int i = 0; i < 256; ++i) {
        wave.emplace_back(i, 2 * std::sin(i / 20.0));
        spectrum.emplace_back(i, -3 + 2.5 * std::exp(-std::abs(i - 90.0) / 30));
    }
    s.ch1Trace = wave;
    s.ch2Trace = flatTrace(-1.5);
    for (int k = 0; k < 3; ++k) {
        PointList curve;
        for (int i = 0; i < 256; ++i)
            curve.emplace_back(i, 2 * std::sin(i / 20.0 + k * 0.4));
        s.ch1PersistenceHistory.push_back(curve);
        s.ch2PersistenceHistory.push_back(flatTrace(-1 - 0.3 * k));
    }
    s.persistenceSerial = 1;
    s.ch1Spectrum = spectrum;
    s.ch2Spectrum = flatTrace(-2.0);
    ReferenceTrace r1;
    for (int i = 0; i < 400; ++i) {
        r1.channels[0].emplace_back(i * 1e-5, std::cos(i / 30.0));
        r1.channels[1].emplace_back(i * 1e-5, 0.5 + 0.002 * i);
    }
    in.references.entries[0].trace = r1;
    in.references.serial = 1;
    return in;
}

QImage paintAt(ScopeChart& chart, QSize size, qreal dpr) {
    QImage image(size * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    chart.paint(p);
    return image;
}

// A chart that has cached its layers and is then changed in one of the inputs of what it draws
// paints the pixels of a fresh chart given the final inputs: in every view, at both pixel ratios,
// right after the change (laid straight on the target) and when painted again (from its images).
TEST(ScopeChart, AChangedChartPaintsLikeAFreshOneWhateverChanged) {
    const std::vector<std::pair<const char*, std::function<void(ChartInputs&)>>> changes{
        {"background", [](ChartInputs& in) { in.style.background = QColor(10, 20, 30); }},
        {"translucent background",
         [](ChartInputs& in) { in.style.background = QColor(10, 20, 30, 200); }},
        {"grid", [](ChartInputs& in) { in.style.grid = QColor(90, 90, 20); }},
        {"border", [](ChartInputs& in) { in.style.border = QColor(200, 0, 200); }},
        {"CH1 colour", [](ChartInputs& in) { in.style.ch1 = QColor(250, 150, 0); }},
        {"CH2 colour", [](ChartInputs& in) { in.style.ch2 = QColor(0, 200, 200); }},
        {"thickness", [](ChartInputs& in) { in.style.traceThickness = 1.5; }},
        {"persistence off", [](ChartInputs& in) { in.style.persistenceEnabled = false; }},
        {"persistence off and on again",
         [](ChartInputs& in) { in.style.persistenceEnabled = true; }},
        {"trigger colour", [](ChartInputs& in) { in.style.trigger = QColor(0, 120, 255); }},
        {"math colour", [](ChartInputs& in) { in.style.math = QColor(200, 200, 255); }},
        {"size",
         [](ChartInputs& in) {
             in.size = {420, 300};
         }},
        {"CH1 scale", [](ChartInputs& in) { in.state.ch1ScaleIndex = 3; }},
        {"CH2 offset", [](ChartInputs& in) { in.state.ch2Offset = 1.0; }},
        {"time base", [](ChartInputs& in) { in.state.timebaseIndex = 5; }},
        {"a new persistence curve",
         [](ChartInputs& in) {
             in.state.ch1PersistenceHistory.push_back(flatTrace(2.5));
             in.state.ch1PersistenceHistory.pop_front();
             ++in.state.persistenceSerial;
         }},
        {"R1 hidden",
         [](ChartInputs& in) {
             in.references.entries[0].shown = false;
             ++in.references.serial;
         }},
        {"R1 replaced",
         [](ChartInputs& in) {
             in.references.entries[0].trace->channels[0] = {{0.0, -2.0}, {3e-3, 2.0}};
             ++in.references.serial;
         }},
        {"a new spectrum", [](ChartInputs& in) { in.state.ch1Spectrum = flatTrace(1.0); }},
    };
    for (const AdvancedMode view : {AdvancedMode::off, AdvancedMode::xy, AdvancedMode::fft})
        for (const qreal dpr : {1.0, 2.0})
            for (const auto& [name, change] : changes) {
                SCOPED_TRACE(testing::Message()
                             << name << ", view " << static_cast<int>(view) << ", ratio " << dpr);
                ChartInputs kept = richInputs(view);
                ScopeChart chart;
                chart.resize(kept.size);
                chart.setStyle(kept.style);
                chart.setState(&kept.state);
                chart.setReferences(&kept.references);
                paintAt(chart, kept.size, dpr); // laid straight on the target
                paintAt(chart, kept.size, dpr); // and made into the layers' images
                if (std::string_view(name) == "persistence off and on again") {
                    ChartStyle off = kept.style; // cached without it first
                    off.persistenceEnabled = false;
                    chart.setStyle(off);
                    paintAt(chart, kept.size, dpr);
                    paintAt(chart, kept.size, dpr);
                }
                change(kept);
                chart.resize(kept.size);
                chart.setStyle(kept.style);

                ChartInputs fresh = kept;
                ScopeChart other;
                other.resize(fresh.size);
                other.setStyle(fresh.style);
                other.setState(&fresh.state);
                other.setReferences(&fresh.references);
                const QImage expected = paintAt(other, fresh.size, dpr);
                ASSERT_EQ(paintAt(chart, kept.size, dpr), expected) << "right after the change";
                ASSERT_EQ(paintAt(chart, kept.size, dpr), expected) << "painted again";
            }
}

// A change of the style draws afresh only the layers drawn with what changed: the trace colours
// and thickness remake the references and the persistence history (or the spectrum) but not the
// grid; the grid's colours remake everything on it; the trigger's and the math's colours, which
// only live lines have, and switching persistence off remake nothing.
TEST(ScopeChart, AStyleChangeRedrawsOnlyTheLayersDrawnWithIt) {
    using Drawn = ChartLayers::Drawn;
    struct Case {
        const char* name;
        AdvancedMode view;
        std::function<void(ChartStyle&)> change;
        Drawn expected; // 1: drawn afresh
    };
    const std::vector<Case> cases{
        {"CH1 colour",
         AdvancedMode::off,
         [](ChartStyle& s) { s.ch1 = QColor(250, 150, 0); },
         {0, 1, 1, 0}},
        {"thickness",
         AdvancedMode::off,
         [](ChartStyle& s) { s.traceThickness = 1.5; },
         {0, 1, 1, 0}},
        {"grid",
         AdvancedMode::off,
         [](ChartStyle& s) { s.grid = QColor(90, 90, 20); },
         {1, 1, 1, 0}},
        {"background",
         AdvancedMode::off,
         [](ChartStyle& s) { s.background = QColor(10, 20, 30); },
         {1, 1, 1, 0}},
        {"trigger colour",
         AdvancedMode::off,
         [](ChartStyle& s) { s.trigger = QColor(0, 120, 255); },
         {0, 0, 0, 0}},
        {"math colour",
         AdvancedMode::off,
         [](ChartStyle& s) { s.math = QColor(9, 9, 255); },
         {0, 0, 0, 0}},
        {"persistence off",
         AdvancedMode::off,
         [](ChartStyle& s) { s.persistenceEnabled = false; },
         {0, 0, 0, 0}},
        {"CH2 colour in the spectrum",
         AdvancedMode::fft,
         [](ChartStyle& s) { s.ch2 = QColor(0, 200, 200); },
         {0, 0, 0, 1}},
        {"border in the spectrum",
         AdvancedMode::fft,
         [](ChartStyle& s) { s.border = QColor(200, 0, 200); },
         {1, 0, 0, 1}},
    };
    for (const Case& c : cases)
        for (const qreal dpr : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.name << ", ratio " << dpr);
            ChartInputs in = richInputs(c.view);
            ScopeChart chart;
            chart.resize(in.size);
            chart.setStyle(in.style);
            chart.setState(&in.state);
            chart.setReferences(&in.references);
            paintAt(chart, in.size, dpr);
            paintAt(chart, in.size, dpr);
            const Drawn before = chart.layers().drawn();
            c.change(in.style);
            chart.setStyle(in.style);
            paintAt(chart, in.size, dpr);
            paintAt(chart, in.size, dpr);
            const Drawn after = chart.layers().drawn();
            const auto afresh = [](int from, int to) { return to > from ? 1 : 0; };
            EXPECT_EQ(afresh(before.background, after.background), c.expected.background);
            EXPECT_EQ(afresh(before.references, after.references), c.expected.references);
            EXPECT_EQ(afresh(before.persistence, after.persistence), c.expected.persistence);
            EXPECT_EQ(afresh(before.spectrum, after.spectrum), c.expected.spectrum);
        }
}

// On a screen of twice the pixel density the traces and persistence curves are laid at the
// screen's pixels: the picture is the one a chart twice as large would paint with lines twice as
// thick, not the small picture scaled up (which blurs or doubles every edge).
TEST(ScopeChart, AtADevicePixelRatioOf2TracesAreDrawnAtTheScreensPixels) {
    ScopeState state;
    state.triggerLineVisible = false;
    state.channelSelection =
        ChannelSelection::ch2; // no trigger dot, whose radius is not a line width
    for (int i = 0; i < 256; ++i)
        state.ch2Trace.emplace_back(i, -1 + 2 * std::sin(i / 9.0));
    state.ch2PersistenceHistory = {state.ch2Trace};
    for (QPointF& v : state.ch2PersistenceHistory[0])
        v.setY(v.y() + 0.5);
    state.persistenceSerial = 1;
    ChartStyle style = testStyle();
    style.grid = style.border = style.background; // grid lines are 1 unit wide, not one pixel

    const auto paint = [&](QSize size, qreal dpr, double thickness) {
        ScopeChart chart;
        chart.resize(size);
        style.traceThickness = thickness;
        chart.setStyle(style);
        chart.setState(&state);
        QImage image(size * dpr, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        QPainter p(&image);
        chart.paint(p);
        return image;
    };
    const QImage sharp = paint({300, 200}, 2, 2);
    const QImage large = paint({600, 400}, 1, 4);
    const QImage scaledUp =
        paint({300, 200}, 1, 2).scaled(600, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(sharp.size(), large.size());
    // How far the blue (CH2) of one picture is from the large one's, over all pixels but those
    // of CH2's dashed zero line across the middle, which is one unit wide like the grid.
    const auto difference = [&](const QImage& image) {
        int worst = 0;
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x)
                if (std::abs(y - large.height() / 2) > 3)
                    worst = std::max(worst,
                                     std::abs(qBlue(image.pixel(x, y)) - qBlue(large.pixel(x, y))));
        return worst;
    };
    EXPECT_LE(difference(sharp), 2);
    EXPECT_GT(difference(scaledUp), 40); // what the test tells apart
}

// Where the chart copies its base image to the target's pixels itself, the rows it did not draw
// on are read from the plain ground, and a new spectrum is laid on them without an image of its
// own: the frame is still the base image as Qt draws it, as the persistence band moves from
// frame to frame and the spectrum changes, when a frame is painted again from the kept image, and
// when only a band of the chart is repainted.
TEST(ScopeChart, ABaseCopiedPartlyFromTheGroundIsTheBaseImage) {
    ScopeState state;
    state.triggerLineVisible = false;
    ScopeChart chart;
    chart.resize(510, 350);
    chart.setStyle(testStyle());
    chart.setState(&state);
    // In a window, at an offset, the whole chart or a band of it repainted.
    const auto paint = [&](QImage::Format format, const QRegion& area) {
        QImage image(570, 400, format);
        image.fill(Qt::white);
        chart.render(&image, QPoint(30, 20), area);
        return image.convertToFormat(QImage::Format_RGB32);
    };
    for (const AdvancedMode mode : {AdvancedMode::off, AdvancedMode::fft}) {
        state.advancedMode = mode;
        for (int frame = 0; frame < 6; ++frame) {
            // No live trace: the frame is all base image.
            PointList wave, spectrum;
            for (int i = 0; i < 256; ++i) {
                wave.emplace_back(i, 0.5 * std::sin(i / 20.0) + 0.6 * frame - 1.5);
                spectrum.emplace_back(i, -3 + 2.5 * std::exp(-std::abs(i - 40.0 * frame) / 30));
            }
            state.ch1PersistenceHistory.push_back(wave);
            while (state.ch1PersistenceHistory.size() > 3)
                state.ch1PersistenceHistory.pop_front();
            ++state.persistenceSerial;
            state.ch1Spectrum = spectrum;
            // Laid directly (RGB32), then the same base drawn by Qt (non-premultiplied ARGB32).
            const QRegion area = frame % 2 ? QRegion(0, 100, 510, 120) : QRegion(chart.rect());
            const QImage direct = paint(QImage::Format_RGB32, area);
            ASSERT_EQ(direct, paint(QImage::Format_ARGB32, area)) << "frame " << frame;
            ASSERT_EQ(paint(QImage::Format_RGB32, area), direct) << "frame " << frame;
        }
    }
}

// The plain display paints its ground straight on the window instead of keeping an image of it:
// the same pixels as the background image the other displays lay their curves on, at both pixel
// ratios, whole or in a band, in XY too.
TEST(ScopeChart, ThePlainGroundIsTheBackgroundImage) {
    ScopeState plain;
    plain.triggerLineVisible = false;
    ScopeState withImage = plain;
    // A persistence curve far above the plot: the frame is the background image and nothing else.
    withImage.ch1PersistenceHistory.push_back(flatTrace(1000));
    ScopeChart chart;
    chart.resize(510, 350);
    chart.setStyle(testStyle());
    const auto paint = [&](const ScopeState& state, qreal dpr, const QRegion& area) {
        chart.setState(&state);
        QImage image(QSize(570, 400) * dpr, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        chart.render(&image, QPoint(30, 20), area);
        return image;
    };
    for (const AdvancedMode mode : {AdvancedMode::off, AdvancedMode::xy}) {
        plain.advancedMode = withImage.advancedMode = mode;
        for (const qreal dpr : {1.0, 2.0})
            for (const QRegion& area : {QRegion(chart.rect()), QRegion(0, 100, 510, 120)}) {
                const QImage ground = paint(plain, dpr, area);
                ++withImage.persistenceSerial;
                EXPECT_EQ(ground, paint(withImage, dpr, area))
                    << "mode " << static_cast<int>(mode) << ", ratio " << dpr;
                EXPECT_NE(ground.pixel(QPoint(300, 40) * dpr), QColor(Qt::white).rgb()); // painted
            }
    }
}

// The chart lays its traces on the target's pixels itself when the target is a plain image: they
// land where Qt's stroke puts them (also when the chart sits inside a window) and stay inside the
// area being repainted, whatever its shape.
TEST(ScopeChart, TracesLaidDirectlyLandWhereQtStrokesThemAndStayInTheRepaintedArea) {
    ScopeState state;
    state.triggerLineVisible = false;
    for (int i = 0; i < 256; ++i) {
        state.ch1Trace.emplace_back(i, 2 * std::sin(i / 15.0));
        state.ch2Trace.emplace_back(i, -1.5 + std::cos(i / 7.0));
    }
    ScopeChart chart;
    chart.resize(510, 350);
    chart.setStyle(testStyle());
    chart.setState(&state);
    const QPoint offset(30, 20);
    const auto paint = [&](QImage::Format format, const QRegion& area) {
        QImage image(570, 400, format);
        image.fill(Qt::white);
        chart.render(&image, offset, area);
        return image.convertToFormat(QImage::Format_RGB32);
    };
    // The ground copied row by row (its repeated rows from one copy) is the ground Qt draws.
    const ScopeState empty;
    chart.setState(&empty);
    EXPECT_EQ(paint(QImage::Format_RGB32, chart.rect()),
              paint(QImage::Format_ARGB32, chart.rect()));
    chart.setState(&state);
    // Qt strokes on a non-premultiplied image; the chart's own stroke on an opaque one.
    const QImage byQt = paint(QImage::Format_ARGB32, chart.rect());
    const QImage direct = paint(QImage::Format_RGB32, chart.rect());
    // Red (CH1) and blue (CH2) ink in 15x15 tiles: the same within the difference of the caps.
    double worst = 0;
    for (int ty = 0; ty < 400; ty += 15)
        for (int tx = 0; tx < 570; tx += 15) {
            double a[2] = {}, b[2] = {};
            for (int y = ty; y < std::min(ty + 15, 400); ++y)
                for (int x = tx; x < std::min(tx + 15, 570); ++x) {
                    const QRgb p = byQt.pixel(x, y), q = direct.pixel(x, y);
                    a[0] += qRed(p) - qGreen(p), b[0] += qRed(q) - qGreen(q);
                    a[1] += qBlue(p) - qGreen(p), b[1] += qBlue(q) - qGreen(q);
                }
            for (int c = 0; c < 2; ++c)
                worst = std::max(worst, std::abs(a[c] - b[c]) / std::max({a[c], b[c], 2000.0}));
        }
    EXPECT_LT(worst, 0.25);

    // Repainting a band, a band that cuts the traces, or two bands: nothing changes outside.
    const QRegion areas[] = {QRegion(0, 0, 510, 60), QRegion(0, 150, 510, 20),
                             QRegion(0, 140, 200, 40) + QRegion(300, 240, 100, 60)};
    for (const QRegion& area : areas) {
        const QImage band = paint(QImage::Format_RGB32, area);
        // The area's corner is placed at the offset.
        const QRegion inside = area.translated(offset - area.boundingRect().topLeft());
        int outside = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 570; ++x)
                outside +=
                    !inside.contains(QPoint(x, y)) && band.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(outside, 0) << area.boundingRect().y();
    }
}

TEST(ScopeChart, TheTriggerDotSitsOnTheTriggerChannelOnly) {
    ScopeState state;
    state.triggerLineVisible = false;
    state.ch1Trace = flatTrace(2.5);
    state.ch2Trace = flatTrace(-2.5);
    state.triggerIndexInWindow = 100;
    state.triggerChannel = 2;
    const QImage image = render(state);
    // x 100 of 0..255 on 510 pixels is column 200; the dot has a white rim of radius ~5.
    const int x = 200;
    auto whitish = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    EXPECT_TRUE(whitish(image.pixelColor(x, rowOf(-2.5) - 4)));
    EXPECT_EQ(image.pixelColor(x, rowOf(2.5) - 4), QColor(0, 0, 0));

    state.triggerIndexInWindow = -1;
    const QImage none = render(state);
    EXPECT_EQ(none.pixelColor(x, rowOf(-2.5) - 4), QColor(0, 0, 0));
}

TEST(ScopeChart, XyShowsOnlyTheCurveOnItsOwnAxes) {
    ScopeState state;
    state.advancedMode = AdvancedMode::xy;
    state.ch1Trace = flatTrace(1.0);        // x = 1 division
    state.ch2Trace = {{0, -1.0}, {1, 2.0}}; // y from -1 to 2 divisions
    const QImage image = render(state, {350, 350});
    const int column = 175 + 50; // x = +1 division
    EXPECT_EQ(image.pixelColor(column, rowOf(0.5)), QColor(0, 255, 0));
    EXPECT_NE(image.pixelColor(column, rowOf(2.5)), QColor(0, 255, 0)); // two points only
    EXPECT_NE(image.pixelColor(20, rowOf(1.0)), QColor(255, 0, 0));     // no time traces
}

// Clip marks are hidden on screen only where a widget over the chart paints (its shape: a
// button's disc), not in the rest of its rectangle; a picture of the chart, which has no widgets on
// it, keeps them all.
TEST(ScopeChart, ClipMarksAreHiddenOnlyWhereAWidgetOverTheChartPaints) {
    ScopeState state;
    state.triggerLineVisible = false;
    state.channelSelection = ChannelSelection::ch1;
    for (int i = 0; i < 256; ++i)
        state.ch1ClipMarks.emplace_back(i, 3.0);
    QWidget window;
    window.resize(510, 350);
    ScopeChart chart(&window);
    chart.resize(510, 350);
    chart.setStyle(testStyle());
    chart.setState(&state);
    auto* bar = new QWidget(&window); // paints nothing: what is under it shows through
    bar->setGeometry(10, rowOf(3.0) - 15, 200, 30);
    chart.setCoveredBy({{bar, [] {
                             QPainterPath disc; // a button at the bar's left end
                             disc.addEllipse(QRectF(0, 0, 30, 30));
                             return disc;
                         }}});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // Red pixels of the marks' row: left of the bar, under the disc, in the rest of the bar,
    // right of the bar.
    auto reds = [](const QImage& image) {
        std::array<int, 4> count{};
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, rowOf(3.0));
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++count[x < 10 ? 0 : x < 40 ? 1 : x < 210 ? 2 : 3];
        }
        return count;
    };
    const auto onScreen = reds(window.screen()->grabWindow(window.winId()).toImage());
    EXPECT_GT(onScreen[0], 0);
    EXPECT_EQ(onScreen[1], 0) << "no mark under the disc";
    EXPECT_GT(onScreen[2], 150) << "the marks run on beside it";
    EXPECT_GT(onScreen[3], 100);
    const auto picture = reds(chart.grab().toImage());
    EXPECT_GT(picture[1], 20) << "a picture of the chart keeps every mark";
}

TEST(ScaleReadout, ShowsScalesAndClipping) {
    ScopeState state;
    ScaleReadout readout;
    readout.setInputs(state, testStyle());
    const QSize plain = readout.sizeHint();
    state.clipping = true;
    state.mathMode = MathMode::ch2MinusCh1;
    readout.setInputs(state, testStyle());
    EXPECT_GT(readout.sizeHint().height(), plain.height() + 30);
    readout.resize(readout.sizeHint());
    const QImage image = readout.grab().toImage();
    int red = 0;
    for (int y = plain.height(); y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 60;
    EXPECT_GT(red, 20) << "the red CLIPPING word below the scales";
}

// A new frame repaints the band between the old and the new traces only when nothing else can have
// changed; a fading trigger line or persistence repaints everything.
TEST(ScopeChart, AFrameRepaintsTheBandOfItsTraces) {
    struct PaintRegions : QObject {
        QRegion last;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                last = static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } regions;
    ScopeState state;
    state.channelSelection = ChannelSelection::ch1;
    state.triggerLineVisible = false;
    state.ch1Trace = flatTrace(1.0); // 1 division up at 1 V/div
    ChartStyle style = testStyle();
    style.persistenceEnabled = false;
    ScopeChart chart;
    chart.resize(510, 350);
    chart.setStyle(style);
    chart.setState(&state);
    chart.installEventFilter(&regions);
    chart.show();
    chart.frameChanged(); // the first frame: everything
    QCoreApplication::processEvents();
    state.ch1Trace = flatTrace(-1.0);
    chart.frameChanged();
    QCoreApplication::processEvents();
    const QRect band = regions.last.boundingRect();
    EXPECT_LE(band.top(), rowOf(1.0) - 3);
    EXPECT_GE(band.bottom(), rowOf(-1.0) + 3);
    EXPECT_GT(band.top(), rowOf(3.0)); // not the whole chart
    EXPECT_LT(band.bottom(), rowOf(-3.0));

    state.triggerLineVisible = true; // the line appears at 0 V: its rows, not the traces'
    chart.frameChanged();
    QCoreApplication::processEvents();
    const QRect line = regions.last.boundingRect();
    EXPECT_LE(line.top(), rowOf(0.0) - 1);
    EXPECT_GE(line.bottom(), rowOf(0.0) + 1);
    EXPECT_GT(line.top(), rowOf(0.0) - 8);
    EXPECT_LT(line.bottom(), rowOf(0.0) + 8);
    EXPECT_EQ(line.width(), chart.width());

    // With persistence, the band takes in the curves of the history too.
    state.triggerLineVisible = false;
    style.persistenceEnabled = true;
    chart.setStyle(style);
    state.ch1PersistenceHistory = {flatTrace(2.0)};
    chart.frameChanged();
    QCoreApplication::processEvents();
    state.ch1PersistenceHistory.push_back(flatTrace(-1.0));
    state.ch1Trace = flatTrace(0.0);
    chart.frameChanged();
    QCoreApplication::processEvents();
    const QRect withHistory = regions.last.boundingRect();
    EXPECT_LE(withHistory.top(), rowOf(2.0) - 3);
    EXPECT_GE(withHistory.bottom(), rowOf(-1.0) + 3);
    EXPECT_GT(withHistory.top(), rowOf(3.0));
    EXPECT_LT(withHistory.bottom(), rowOf(-3.0));
}

// On the window a frame lays the ground only under what the last one drew: frame after frame, with
// a translucent widget over the traces' rows and after it has gone, the window shows what a
// fresh chart under the same widgets paints.
TEST(ScopeChart, FramesOnTheWindowShowWhatAFreshChartPaints) {
    struct Box : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override {
            QPainter(this).fillRect(rect(), QColor(255, 255, 255, 90));
        }
    };
    QWidget window;
    window.resize(510, 350);
    auto* chart = new ScopeChart(&window);
    chart->setGeometry(window.rect());
    ChartStyle style = testStyle();
    style.persistenceEnabled = false;
    chart->setStyle(style);
    ScopeState state;
    state.triggerChannel = 2;
    state.triggerIndexInWindow = 128;
    state.triggerLevel = 0.5;
    chart->setState(&state);
    auto* box = new Box(&window);
    box->setGeometry(300, rowOf(0.5), 80, 40); // over the traces' rows
    box->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        PointList wave, clipped;
        for (int i = 0; i < 256; ++i)
            wave.emplace_back(i, 1.5 * std::sin(i / 15.0 + frame * 0.7));
        state.ch1Trace = wave;
        state.ch2Trace = flatTrace(0.5 + 0.2 * frame);
        state.ch1ClipMarks = {{40.0 + 10 * frame, 1.2}};
        state.triggerLineVisible = frame % 3 != 0;
        box->setVisible(frame == 3 || frame == 4);
        chart->frameChanged();
        QCoreApplication::processEvents();
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), fresh.size());
        ASSERT_EQ(shown, fresh);
    }
}

// R1 kept from a held CH1 step at 400 us/div: 2 V up to 1 ms (its 25th sample), -1 V after.
class ChartReferences : public ::testing::Test {
protected:
    test::FakeServices services;
    test::FakePresenter presenter;
    ScopeState held;
    ReferenceTraces references{presenter, held};
    ScopeState shown; // what the chart shows: no live trace, 400 us/div, 1 V/div

    void SetUp() override {
        held.fetchMode = FetchMode::pause;
        held.channelSelection = ChannelSelection::ch1;
        held.capture.timebaseIndex = 4;
        for (int i = 0; i < 256; ++i)
            held.ch1Trace.emplace_back(i, i < 25 ? 2.0 : -1.0);
        references.keep(0);
        ASSERT_TRUE(references.slot(0).trace);
        shown.triggerLineVisible = false;
        shown.channelSelection = ChannelSelection::ch2; // no CH1 offset line across the reference
    }
    QImage image() const { return render(shown, {510, 350}, &references.all()); }
};

// The reference's colour: CH1's red, muted towards the black ground (and thinner: never full).
bool isReference(QColor c) {
    return c.red() > 50 && c.red() < 200 && c.green() < 20 && c.blue() < 20;
}

// A millisecond on a 510-pixel chart at a time base: 10 sample positions a division.
int columnOf(double seconds, double secondsPerDivision) {
    return static_cast<int>(std::lround(seconds / (secondsPerDivision / 10) * 2));
}

TEST_F(ChartReferences, StaysAtItsTimesAndVoltsWhenTheScalesChange) {
    ScopeChart kept; // one chart through all the changes: its caches must follow them
    kept.resize(510, 350);
    kept.setStyle(testStyle());
    kept.setState(&shown);
    kept.setReferences(&references.all());
    const auto check = [&](double secondsPerDivision, double voltsPerDivision, double offset) {
        QImage image(510, 350, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        kept.paint(p);
        p.end();
        EXPECT_EQ(image, this->image()) << "the kept chart paints like a fresh one";
        const auto row = [&](double volts) { return rowOf(volts / voltsPerDivision + offset); };
        const int before = columnOf(0.5e-3, secondsPerDivision);
        const int after = columnOf(2e-3, secondsPerDivision);
        EXPECT_TRUE(isReference(image.pixelColor(before, row(2.0)))) << "2 V at 0.5 ms";
        EXPECT_TRUE(isReference(image.pixelColor(after, row(-1.0)))) << "-1 V at 2 ms";
        EXPECT_FALSE(isReference(image.pixelColor(before, row(-1.0))));
        EXPECT_FALSE(isReference(image.pixelColor(after, row(2.0))));
    };
    {
        SCOPED_TRACE("as kept");
        check(400e-6, 1.0, 0.0);
    }
    {
        SCOPED_TRACE("1 ms/div");
        shown.timebaseIndex = 5;
        check(1e-3, 1.0, 0.0);
    }
    {
        // The persistence curves are laid over the references.
        SCOPED_TRACE("with persistence");
        shown.ch2PersistenceHistory = {flatTrace(-3.0)};
        ++shown.persistenceSerial;
        check(1e-3, 1.0, 0.0);
    }
    {
        SCOPED_TRACE("2.5 V/div, offset 1 division");
        shown.ch1ScaleIndex = 1;
        shown.ch1Offset = 1.0;
        check(1e-3, 2.5, 1.0);
    }
    {
        // A held frame taken at 200 us/div: the reference follows the shown trace's time base.
        SCOPED_TRACE("a held frame of 200 us/div");
        shown.ch2Raw = {2048};
        shown.capture.timebaseIndex = 3;
        check(200e-6, 2.5, 1.0);
    }
}

TEST_F(ChartReferences, LieUnderTheLiveTracesAndOnlyInTheTimeDisplay) {
    const QImage alone = image();
    // Its label sits at its right end, above the line, inside the chart.
    int label = 0;
    for (int y = rowOf(-1.0) - 20; y < rowOf(-1.0) - 3; ++y)
        for (int x = 480; x < 510; ++x)
            label += isReference(alone.pixelColor(x, y));
    EXPECT_GT(label, 10) << "R1 at the right end";

    shown.channelSelection = ChannelSelection::both;
    shown.ch1Trace = flatTrace(2.0); // the live trace over the reference
    EXPECT_EQ(image().pixelColor(20, rowOf(2.0)), QColor(255, 0, 0));

    references.setShown(0, false);
    EXPECT_EQ(image(), render(shown));
    references.setShown(0, true);
    EXPECT_NE(image(), render(shown));

    // XY and the spectrum ignore references.
    shown.ch2Trace = flatTrace(-1.0);
    shown.advancedMode = AdvancedMode::xy;
    EXPECT_EQ(image(), render(shown));
    shown.advancedMode = AdvancedMode::fft;
    shown.ch1Raw.assign(512, 2048.0);
    shown.ch2Raw.assign(512, 3000.0);
    calculateFFT(shown);
    EXPECT_EQ(image(), render(shown));

    references.clear(0);
    shown.advancedMode = AdvancedMode::off;
    EXPECT_EQ(image(), render(shown));
}

// Per pixel column, the middle of the rows that hold a colour (NaN where none does).
std::vector<double> middleRows(const QImage& image, const std::function<bool(QColor)>& holds) {
    std::vector<double> middles;
    for (int x = 0; x < image.width(); ++x) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            if (holds(image.pixelColor(x, y))) {
                sum += y;
                ++count;
            }
        middles.push_back(count ? sum / count : std::nan(""));
    }
    return middles;
}

// The program's export of a held frame, loaded as a reference, lies on the frame it came from:
// the export starts at the frame's first sample, the window the chart shows further in.
TEST(ChartReferenceFromExport, LiesOnTheHeldTraceItWasExportedFromAndStaysThere) {
    test::FakeServices services;
    test::FakePresenter presenter;
    ScopeState held;
    held.channelSelection = ChannelSelection::ch1;
    held.triggerLineVisible = false;
    // A sine of 50 samples a period, rising through the trigger level 13 samples after the
    // trigger position: the window starts 13 samples into the frame.
    std::vector<float> ch1(frameLength);
    for (int i = 0; i < frameLength; ++i)
        ch1[static_cast<std::size_t>(i)] =
            static_cast<float>(2048 + 900 * std::sin(2 * M_PI * (i - 141) / 50.0));
    ASSERT_TRUE(processFrame(held, ch1, {}, ch1, false));
    held.fetchMode = FetchMode::pause;
    held.triggerChannel = 2; // no trigger dot on CH1's curve
    ASSERT_EQ(held.windowStart, 13);

    const QString path = services.directories.documentsDir() + QStringLiteral("/trace.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(toCsvText(buildCsvDocument(held)).toUtf8());
    }
    ReferenceTraces references(presenter, held);
    services.fileDialogs.openLocationAnswers.push_back(path);
    test::await(references.loadFromFile(0));
    ASSERT_TRUE(references.slot(0).trace);

    const auto live = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    const auto reference = [](QColor c) {
        return c.red() > 60 && c.red() < 200 && c.green() < 20 && c.blue() < 20;
    };
    const std::vector<double> trace = middleRows(render(held), live);
    ScopeState referenceOnly = held;
    referenceOnly.channelSelection =
        ChannelSelection::ch2; // the live CH1 hidden, the reference drawn alone
    const auto referenceRows = [&] {
        return middleRows(render(referenceOnly, {510, 350}, &references.all()), reference);
    };
    const std::vector<double> loaded = referenceRows();
    int compared = 0;
    // Away from the right end, where the reference's label sits.
    for (std::size_t x = 4; x < 460; ++x) {
        if (std::isnan(trace[x]))
            continue;
        ++compared;
        EXPECT_NEAR(loaded[x], trace[x], 1.0) << "column " << x;
    }
    EXPECT_GT(compared, 400);

    // Another window of the frame (a new trigger position), or another start of the program,
    // leaves the reference where it was placed.
    rewindowHeldFrame(referenceOnly, referenceOnly.triggerLevel, 100);
    ASSERT_NE(referenceOnly.windowStart, held.windowStart);
    EXPECT_EQ(referenceRows(), loaded);
    ReferenceTraces again(presenter, referenceOnly);
    EXPECT_EQ(again.slot(0).start, references.slot(0).start);
}

// The bounding box of the pixels of a colour (empty when there are none), and their number.
std::pair<QRect, int> pixelsOf(const QImage& image, const std::function<bool(QColor)>& holds) {
    QRect box;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (holds(image.pixelColor(x, y))) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    return {box, count};
}

// R1 with CH1 at 1 V and CH2 at 1.1 V over the whole window: both curves end two thirds of a
// label's height apart.
ReferenceSlots closeCurves() {
    ReferenceSlots refs;
    ReferenceTrace trace;
    for (int i = 0; i <= 300; ++i) {
        trace.channels[0].emplace_back(i * 4e-5, 1.0);
        trace.channels[1].emplace_back(i * 4e-5, 1.1);
    }
    refs.entries[0].trace = trace;
    refs.serial = 1;
    return refs;
}

bool isLabelRed(QColor c) {
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}
bool isLabelBlue(QColor c) {
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

TEST(ReferenceLabels, StayApartReadableAboveTheTracesAndClearOfWhatFloatsOverTheChart) {
    ScopeState shown;
    shown.triggerLineVisible = false;
    const ReferenceSlots refs = closeCurves();
    const QImage alone = render(shown, {510, 350}, &refs);
    // In the channels' own colours (the live traces' and the read-out's), not in the curves'.
    const auto [red, redCount] = pixelsOf(alone, isLabelRed);
    const auto [blue, blueCount] = pixelsOf(alone, isLabelBlue);
    ASSERT_GT(redCount, 15) << "CH1's R1 is readable";
    ASSERT_GT(blueCount, 15) << "CH2's R1 is readable";
    EXPECT_FALSE(red.adjusted(-1, -1, 1, 1).intersects(blue)) << "the labels lie apart";
    EXPECT_GT(red.left(), 460) << "at the right end";
    EXPECT_LT(red.bottom(), rowOf(1.1) + 12) << "beside the curves' ends";

    // A live trace through the label passes under it.
    shown.channelSelection = ChannelSelection::ch2;
    shown.ch2Trace = flatTrace((175.0 - red.center().y()) / 50);
    EXPECT_GE(pixelsOf(render(shown, {510, 350}, &refs), isLabelRed).second, redCount * 9 / 10);
    shown.ch2Trace.clear();

    // A widget over the chart where the label was (a zoom hint): the label moves clear of it.
    QWidget window;
    window.resize(510, 350);
    ScopeChart chart(&window);
    chart.resize(510, 350);
    chart.setStyle(testStyle());
    chart.setState(&shown);
    chart.setReferences(&refs);
    auto* hint = new QWidget(&window);
    hint->setGeometry(red.adjusted(-4, -4, 4, 4));
    chart.setCoveredBy({{hint, {}}});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage covered = chart.grab().toImage();
    const auto [moved, movedCount] = pixelsOf(covered, isLabelRed);
    EXPECT_GT(movedCount, 15);
    EXPECT_FALSE(moved.intersects(hint->geometry()));
    EXPECT_FALSE(moved.adjusted(-1, -1, 1, 1).intersects(pixelsOf(covered, isLabelBlue).first));
}

TEST(ReferenceLabels, AOnePointReferenceDrawsAMark) {
    ScopeState shown;
    shown.triggerLineVisible = false;
    shown.channelSelection = ChannelSelection::ch2; // no CH1 offset line
    ReferenceSlots refs;
    refs.entries[1].trace = ReferenceTrace{{PointList{{5e-3, 2.0}}, PointList{}}};
    refs.serial = 1;
    const QImage image = render(shown, {510, 350}, &refs);
    const int x = columnOf(5e-3, 400e-6);
    int mark = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            mark += isReference(image.pixelColor(x + dx, rowOf(2.0) + dy));
    EXPECT_GT(mark, 15) << "a dot where the point is";
}

} // namespace
} // namespace vesk
