// Painting cost of one chart frame at 1920x1080: grid, two traces, eight persistence curves per
// channel and the math trace, antialiased. The frames that matter most are also painted on a 4K
// screen at a device pixel ratio of 2 (the same 1920x1080 of the chart's own units, 3840x2160
// pixels, every curve laid at the screen's pixels): the argument "dpr" says which. The real chart
// is measured with its caches warm (a frame between two accepted traces, or during a gesture),
// right after a trace was accepted (two new persistence curves, all eight re-laid with their new
// opacities), in the spectrum display, with reference traces under the live ones, and against a
// naive painter that draws everything directly each frame.

#include "device/mock_data_generator.h"
#include "device/scope_client.h"
#include "scope/fft_spectrum.h"
#include "scope/measurements.h"
#include "scope/raster/curve_raster.h"
#include "scope/reference_traces.h"
#include "scope/trace_processing.h"
#include "scope/ui/scope_chart.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace vesk;

const QSize frameSize(1920, 1080);
// What an opaque window's backing store is on the desktop (X11 and Wayland, 24-bit visuals).
constexpr QImage::Format targetFormat = QImage::Format_RGB32;

ScopeState demoState() {
    ScopeState state;
    state.mathMode = MathMode::ch2MinusCh1;
    MockDataGenerator mock;
    for (int i = 0; i < 9; ++i) {
        const Channels c = ScopeClient::processRawData(mock.generateTrace());
        const auto& trigger = c.ch1;
        processFrame(state, c.ch1, c.ch2, trigger, true);
    }
    return state;
}

ChartStyle style() {
    ChartStyle s;
    s.background = QColor(0xFF1A1625);
    s.grid = QColor(0xFF2D2638);
    s.border = QColor(0xFF453A59);
    s.ch1 = QColor(0xFF9575CD);
    s.ch2 = QColor(0xFF4DB6AC);
    s.trigger = QColor(0xFFE57373);
    s.math = QColor(0xFFFF9800);
    s.traceThickness = 2.0;
    s.persistenceEnabled = true;
    return s;
}

// R1 and R2: the demo's shown traces a little above themselves, as kept from a held frame; with
// `points` > 0, R2 is a loaded file of that many points across the window instead.
ReferenceSlots demoReferences(const ScopeState& state, int points = 0) {
    ReferenceSlots references;
    const double perPosition = timePerDivision(state.capture.timebaseIndex) / 10;
    for (std::size_t slot = 0; slot < 2; ++slot) {
        ReferenceTrace trace;
        for (std::size_t channel = 0; channel < 2; ++channel)
            for (const QPointF& v : channel == 0 ? state.ch1Trace : state.ch2Trace)
                trace.channels[channel].emplace_back(v.x() * perPosition, v.y() + 0.4 * (slot + 1));
        references.entries[slot].trace = std::move(trace);
    }
    if (points > 0) {
        ReferenceTrace file;
        for (int i = 0; i < points; ++i)
            file.channels[0].emplace_back(i * 255 * perPosition / points,
                                          std::sin(i * 0.001) + 0.01 * (i % 7));
        references.entries[1].trace = std::move(file);
    }
    return references;
}

// A window's backing store at a device pixel ratio: `frameSize` in the chart's units, that many
// times as many pixels each way.
QImage backingStore(qreal dpr) {
    QImage target(frameSize * dpr, targetFormat);
    target.setDevicePixelRatio(dpr);
    return target;
}

// Paints chart frames of a state at 1920x1080 (at the device pixel ratio `dpr`); `change` alters
// the state before each frame (it is given the frame's number).
template <class Change>
void paintFrames(benchmark::State& st, ScopeState& state, Change change,
                 const ReferenceSlots* references = nullptr, qreal dpr = 1) {
    ScopeChart chart;
    chart.resize(frameSize);
    chart.setStyle(style());
    chart.setState(&state);
    chart.setReferences(references);
    QImage target = backingStore(dpr);
    int frame = 0;
    for (auto _ : st) {
        change(++frame);
        QPainter p(&target);
        chart.paint(p);
    }
}

void BM_ChartFrameCached(benchmark::State& st) {
    ScopeState state = demoState();
    paintFrames(
        st, state, [](int) {}, nullptr, static_cast<qreal>(st.range(0)));
}
BENCHMARK(BM_ChartFrameCached)->ArgName("dpr")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ChartFrameNewPersistence(benchmark::State& st) {
    ScopeState state = demoState();
    paintFrames(
        st, state,
        [&](int frame) {
            // An accepted trace: the oldest curve of each channel leaves, a new one comes.
            for (auto* history : {&state.ch1PersistenceHistory, &state.ch2PersistenceHistory}) {
                PointList next = history->front();
                for (QPointF& point : next)
                    point.setY(point.y() + 0.001 * (frame % 97));
                history->pop_front();
                history->push_back(std::move(next));
            }
            ++state.persistenceSerial;
        },
        nullptr, static_cast<qreal>(st.range(0)));
}
BENCHMARK(BM_ChartFrameNewPersistence)
    ->ArgName("dpr")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// A frame between two accepted traces with R1 and R2 shown (each with both channels).
void BM_ChartFrameCachedWithReferences(benchmark::State& st) {
    ScopeState state = demoState();
    const ReferenceSlots references = demoReferences(state);
    paintFrames(
        st, state, [](int) {}, &references);
}
BENCHMARK(BM_ChartFrameCachedWithReferences)->Unit(benchmark::kMillisecond);

// Every frame CH1's offset moves, as while it is dragged: the references are drawn afresh, and
// CH1's persistence curves with them. R1 and R2 kept from held frames, or R2 a file of 400,000
// points (about what 4 MiB of CSV holds).
void BM_ChartFrameNewReferences(benchmark::State& st) {
    ScopeState state = demoState();
    const ReferenceSlots references = demoReferences(state, static_cast<int>(st.range(0)));
    paintFrames(
        st, state, [&](int frame) { state.ch1Offset = 0.001 * (frame % 97 + 1); }, &references);
}
BENCHMARK(BM_ChartFrameNewReferences)->Arg(0)->Arg(400000)->Unit(benchmark::kMillisecond);

// The spectrum display of both channels (filled areas and their lines).
void BM_ChartFrameSpectrum(benchmark::State& st) {
    ScopeState state = demoState();
    state.advancedMode = AdvancedMode::fft;
    calculateFFT(state);
    paintFrames(
        st, state,
        [&](int frame) {
            // A new spectrum every frame, as every accepted trace brings.
            for (PointList* list : {&state.ch1Spectrum, &state.ch2Spectrum})
                for (QPointF& point : *list)
                    point.setY(point.y() + (frame % 2 ? 0.01 : -0.01));
        },
        nullptr, static_cast<qreal>(st.range(0)));
}
BENCHMARK(BM_ChartFrameSpectrum)->ArgName("dpr")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The straightforward way: everything stroked directly every frame, translucent curves included.
void naivePaint(QPainter& p, const ScopeState& s, const ChartStyle& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(), frameSize), c.background);
    auto map = [](double x, double y) {
        return QPointF(x / 255.0 * frameSize.width(), (3.5 - y) / 7.0 * frameSize.height());
    };
    p.setPen(QPen(c.grid, 1));
    for (double x = 0; x <= 255; x += 25.5)
        p.drawLine(map(x, -3.5), map(x, 3.5));
    for (int y = -3; y <= 3; ++y)
        p.drawLine(map(0, y), map(255, y));
    auto curve = [&](const PointList& list, QColor color, double opacity, bool smooth) {
        color.setAlphaF(static_cast<float>(opacity));
        p.setPen(QPen(color, 2));
        QPainterPath path;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const QPointF pt = map(list[i].x(), list[i].y());
            if (i == 0)
                path.moveTo(pt);
            else if (smooth)
                path.cubicTo(path.currentPosition(), pt, pt);
            else
                path.lineTo(pt);
        }
        p.drawPath(path);
    };
    int k = 0;
    for (const auto& h : s.ch1PersistenceHistory)
        curve(h, c.ch1, ++k / 9.0 * 0.3, true);
    k = 0;
    for (const auto& h : s.ch2PersistenceHistory)
        curve(h, c.ch2, ++k / 9.0 * 0.3, true);
    curve(s.ch1Trace, c.ch1, 1, false);
    curve(s.ch2Trace, c.ch2, 1, false);
    curve(mathTrace(s), c.math, 1, false);
    p.setPen(QPen(c.border, 1));
    p.drawRect(QRect(QPoint(), frameSize).adjusted(0, 0, -1, -1));
}

void BM_NaiveReferenceFrame(benchmark::State& st) {
    const ScopeState state = demoState();
    const ChartStyle c = style();
    QImage target(frameSize, targetFormat);
    for (auto _ : st) {
        QPainter p(&target);
        naivePaint(p, state, c);
    }
}
BENCHMARK(BM_NaiveReferenceFrame)->Unit(benchmark::kMillisecond);

// One live trace of the demo laid by the chart's rasteriser across 1920 pixels, on an image that
// is already in the cache, against Qt's antialiased stroke of the same segments (as separate
// lines, its fastest form for a wide pen).
std::vector<QPointF> demoTracePixels() {
    const ScopeState state = demoState();
    std::vector<QPointF> pts;
    for (const QPointF& v : state.ch1Trace)
        pts.emplace_back(v.x() / 255.0 * frameSize.width(),
                         (3.5 - v.y()) / 7.0 * frameSize.height());
    return pts;
}

void BM_StrokeTrace(benchmark::State& st) {
    const auto pts = demoTracePixels();
    QImage target(frameSize, targetFormat);
    target.fill(Qt::black);
    for (auto _ : st)
        strokeRisingPolyline(target, pts, Qt::white, 1.0, 2.0, target.rect());
}
BENCHMARK(BM_StrokeTrace)->Unit(benchmark::kMicrosecond);

void BM_QtStrokeTrace(benchmark::State& st) {
    const auto pts = demoTracePixels();
    QImage target(frameSize, targetFormat);
    target.fill(Qt::black);
    for (auto _ : st) {
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        std::vector<QLineF> lines;
        for (std::size_t i = 1; i < pts.size(); ++i)
            lines.emplace_back(pts[i - 1], pts[i]);
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
}
BENCHMARK(BM_QtStrokeTrace)->Unit(benchmark::kMicrosecond);

// With VESK_BENCH_PNG=<dir>, the frames measured are also saved there, to look at.
void saveFrames(const QString& dir) {
    ScopeState state = demoState();
    // Shift each older curve a little, so that the persistence shows beside the trace.
    int k = 0;
    for (auto* history : {&state.ch1PersistenceHistory, &state.ch2PersistenceHistory})
        for (PointList& curve : *history) {
            ++k;
            for (QPointF& point : curve)
                point.setY(point.y() + 0.04 * (k % 9));
        }
    ScopeChart chart;
    chart.resize(frameSize);
    chart.setStyle(style());
    chart.setState(&state);
    QImage target(frameSize, targetFormat);
    {
        QPainter p(&target);
        chart.paint(p);
    }
    target.save(dir + QStringLiteral("/persistence.png"));
    {
        // The same at a device pixel ratio of 2, to compare the sharpness of the curves.
        QImage sharp = backingStore(2);
        QPainter p(&sharp);
        chart.paint(p);
        p.end();
        sharp.save(dir + QStringLiteral("/persistence-dpr2.png"));
    }
    const ReferenceSlots references = demoReferences(state, 400000);
    chart.setReferences(&references);
    {
        QPainter p(&target);
        chart.paint(p);
    }
    target.save(dir + QStringLiteral("/references.png"));
    chart.setReferences(nullptr);
    state.advancedMode = AdvancedMode::fft;
    calculateFFT(state);
    {
        QPainter p(&target);
        chart.paint(p);
    }
    target.save(dir + QStringLiteral("/spectrum.png"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VESK_BENCH_PNG"))
        saveFrames(qEnvironmentVariable("VESK_BENCH_PNG"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
