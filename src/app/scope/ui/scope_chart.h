#pragma once

#include "scope/raster/chart_layers.h"
#include "scope/reference_traces.h"
#include "scope/scope_types.h"
#include "signal/display_geometry.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vesk {

// What the chart draws besides the state record: the colours and line width of the settings store
// and the persistence switch, read by the screen when it rebuilds.
struct ChartStyle {
    QColor background, grid, border, ch1, ch2, trigger, math;
    double traceThickness = 2.0;
    bool persistenceEnabled = false;
    static ChartStyle fromSettings();
    bool operator==(const ChartStyle&) const = default;
};

// The oscilloscope's waveform chart: grid, border, reference lines and series of the time, XY and
// spectrum displays, painted by hand, with the reference traces R1 and R2 under the time display's
// own. The grid, the grid with the reference traces and the one with the persistence history or
// the spectrum laid over them are layers (ChartLayers) remade only when what they are drawn from
// changes, so a frame costs one copy and the live traces; the chart says what each frame shows
// and draws its own marks (the grid, the references) on them when asked.
class ScopeChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int spectrumLabelHeight = 24;
    static constexpr double staleOpacity = 0.35;

    explicit ScopeChart(QWidget* parent = nullptr);

    // The record to draw (owned by the screen's state, alive as long as the screen).
    void setState(const ScopeState* state);
    void setStyle(const ChartStyle& style);
    const ChartStyle& style() const { return style_; }
    // The reference slots to draw in the time display (none: no references), alive as long as
    // the chart; repaint when they change.
    void setReferences(const ReferenceSlots* references);

    // A new frame: repaints the band of the chart that the old and the new traces cover when
    // nothing else can have changed, else the whole chart.
    void frameChanged();
    // The controls changed (a scale, an offset, the trigger, a mode): repaints what they moved. A
    // trigger dragged over running traces repaints its line's rows, old and new; over a held
    // frame, also the rows of the traces it places anew.
    void controlsChanged();

    // The plotting area (without the spectrum's label strip).
    QRectF plotRect() const;

    // Widgets that float over the chart on screen (the control bar's buttons, the scale read-out,
    // the measurement strip, the zoom overlay). Clip marks are hidden where they cover the chart,
    // as the traces are by the opaque buttons, so that no red shows through a translucent box;
    // everywhere else (the gaps between the buttons too) they are drawn. A picture of the chart
    // (saved or grabbed) has no such widgets on it and keeps every mark. The references' labels
    // are placed clear of them, on screen and in a picture alike.
    struct Cover {
        QPointer<QWidget> widget;
        // What of the widget hides the chart, in its own coordinates (none: all of it).
        std::function<QPainterPath()> shape;
    };
    void setCoveredBy(std::vector<Cover> covers);

    // Paints one frame into the painter's device (the widget's paint event, and benchmarks),
    // without clip marks in `covered` (in the chart's coordinates).
    void paint(QPainter& painter, const QPainterPath& covered = {});
    // The banner shown while the device sends no frames (empty while frames arrive).
    QString noDataText() const;
    const ChartLayers& layers() const { return layers_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DisplayGeometry geometry() const;
    // The rows the live content covers (traces, dots, clip marks, math), or none.
    std::optional<std::pair<int, int>> liveRows() const;
    // The rows of the lines across the plot (the trigger level, the offsets), each with the
    // pixels around it.
    std::vector<std::pair<int, int>> lineRows() const;
    void repaintChanged();
    // The grid and the border over the plot (the background's lines).
    void paintGrid(QPainter& p);
    // The plain background painted straight on the painter (an opaque ground only).
    void paintPlainGround(QPainter& p);
    // The same laid from its distinct rows on the target; on the window, only where the last
    // frame drew over it when nothing else can have drawn there since (see OnScreen).
    bool layPlainGround(const ChartFrame& frame, const PixelTarget& target);
    // What the chart draws over the plain ground now (traces, marks, lines), in pieces of a few
    // columns each, in the chart's coordinates.
    std::vector<QRectF> drawnPieces() const;
    // Where other widgets lie over the chart (they paint over it after it), in its coordinates.
    QRegion overChart() const;
    // What the base of a frame at this pixel ratio shows, and how the chart draws on its layers.
    ChartFrame chartFrame(qreal dpr) const;
    LayerPainters layerPainters(const ChartFrame& frame);
    bool showsReferences() const;
    // Draws the shown references on an image of the background, noting where their labels go;
    // answers the rows it drew on.
    QRect drawReferences(QImage& image, const DisplayGeometry& m, qreal dpr);
    // The references' labels, over everything the chart draws and clear of each other and of
    // what floats over the chart.
    void drawReferenceLabels(QPainter& p, const DisplayGeometry& m);
    void drawLive(QPainter& p, const DisplayGeometry& m, const std::optional<PixelTarget>& direct,
                  const QPainterPath& covered);
    // What a shown covering widget hides, in the chart's coordinates: the part of it on screen,
    // and there its shape (none: all of it).
    struct CoverShape {
        QRectF shown;
        std::optional<QPainterPath> shape;
        bool hides(const QRectF& box) const {
            return shown.intersects(box) && (!shape || shape->intersects(box));
        }
    };
    std::vector<CoverShape> coverShapes() const;
    // What the covering widgets hide, when the painter paints on the window and there are clip
    // marks to keep out of it; else nothing.
    QPainterPath coveredOnScreen(QPainter& p) const;
    void drawReferenceLines(QPainter& p, const DisplayGeometry& m);
    void drawSpectrumLabels(QPainter& p, const QRectF& plot);
    void drawNoDataBanner(QPainter& p, const QRectF& plot);

    const ScopeState* state_ = nullptr;
    const ReferenceSlots* references_ = nullptr;
    ChartStyle style_;
    std::vector<Cover> coveredBy_;

    ChartLayers layers_;
    // Where each shown reference channel ends (in the chart's coordinates), with its label.
    struct ReferenceLabel {
        QPointF end;
        QColor color;
        QString text;
    };
    std::vector<ReferenceLabel> referenceLabels_;
    // What of each reference lies in the window (see windowReference), kept while only the
    // channels' scales and offsets change: a long file is walked once, not on every change.
    struct WindowedReferences {
        const ReferenceSlots* referenceSlots = nullptr;
        std::uint64_t serial = 0;
        double perPosition = 0;
        int columns = 0;
        std::array<std::array<PointList, 2>, referenceSlotCount> points;
    };
    std::optional<WindowedReferences> windowed_;
    const WindowedReferences& windowedReferences(double perPosition, int columns);
    std::vector<QLineF> segments_; // reused between frames
    GroundRows plainGround_;
    std::optional<BackgroundInputs> plainGroundOf_;
    // What the window's pixels under the chart hold after its last paint there: the plain ground
    // but for the pieces drawn over it (in the ground's pixels), and the widgets that lay over
    // them. A paint of exactly the rows the chart asked for lays the ground only in those
    // pieces; anything else (a paint for another reason, a widget over the rows, a new window
    // image) lays all of it.
    struct OnScreen {
        const uchar* bits = nullptr;
        QSize imageSize;
        QTransform transform;
        BackgroundInputs ground;
        std::vector<QRect> pieces;
        QRegion over;
    };
    std::optional<OnScreen> onScreen_;
    QRegion requested_;               // what the chart asked to repaint since its last paint
    std::optional<QRegion> painting_; // the region of the window paint in progress
    // What the last change asked to be painted: the state, the rows of its live content and
    // of its lines across the plot.
    struct Shown {
        ScopeState state;
        std::optional<std::pair<int, int>> rows;
        std::vector<std::pair<int, int>> lines;
    };
    std::optional<Shown> shown_;
    bool lastNoData_ = false;
};

} // namespace vesk
