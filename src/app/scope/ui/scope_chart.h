#pragma once

#include "scope/raster/curve_raster.h"
#include "scope/raster/pixel_target.h"
#include "scope/reference_traces.h"
#include "scope/scope_types.h"
#include "signal/display_geometry.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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
// own. The grid, the grid with the reference traces and the one with the persistence history laid
// over them are cached images repainted only when what they show changes, so a frame costs one
// copy and the live traces.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DisplayGeometry geometry() const;
    // The rows the live content covers (traces, dots, clip marks, math), or none.
    std::optional<std::pair<int, int>> liveRows() const;
    // The grid and the border over the plot (the background's lines).
    void paintGrid(QPainter& p);
    // The plain background painted straight on the painter (an opaque ground only).
    void paintPlainGround(QPainter& p);
    const QImage& background(qreal dpr);
    // What the time display's curves lie on: the background with the shown reference traces on
    // it, or the background alone; `key` tells which image of it this is.
    const QImage& timeGround(const DisplayGeometry& m, qreal dpr, std::uint64_t& key);
    bool showsReferences() const;
    // Lays the shown references on the reference layer, noting the rows it drew on and where
    // their labels go.
    void drawReferences(const DisplayGeometry& m, qreal dpr);
    // The references' labels, over everything the chart draws and clear of each other and of
    // what floats over the chart.
    void drawReferenceLabels(QPainter& p, const DisplayGeometry& m);
    // The time display's ground with the persistence curves on it.
    const QImage& persistenceBase(const DisplayGeometry& m, qreal dpr);
    // The background with the spectrum's filled areas on it (remade for every frame).
    const QImage& spectrumBase(const DisplayGeometry& m, qreal dpr);
    // Lays what spectrumBase would show straight on the target, when the spectrum is new and the
    // background can go there as it is; answers whether it did.
    bool layNewSpectrum(const DisplayGeometry& m, qreal dpr, const PixelTarget& target);
    // What the spectrum's image shows: the background, colours, line width and both spectra.
    std::uint64_t spectrumKey() const;
    // Both spectra as polylines (in the painter's coordinates and in the device's pixels), their
    // areas and colours, and whether each line is laid with them; answers the plot's rectangle in
    // pixels.
    struct SpectrumShapes {
        std::array<std::vector<QPointF>, 2> painterPoints, points;
        std::array<AreaUnder, 2> areas;
        std::array<QColor, 2> colors;
    };
    QRect spectrumShapes(const DisplayGeometry& m, qreal dpr, SpectrumShapes& shapes);
    // Lays a channel's persistence curves on the persistence image, or only gathers them in
    // pendingCurves_ (`onImage` false), which answers false at a curve that goes back in x.
    bool drawPersistence(const DisplayGeometry& m, const std::deque<PointList>& history,
                         const QColor& color, int channel, qreal dpr, bool onImage);
    // What the persistence image shows on a ground (see timeGround): the history and placement.
    std::uint64_t persistenceKey(std::uint64_t groundKey) const;
    // Lays what persistenceBase would show straight on the target, when the history is new and
    // the ground can go there as it is; answers whether it did.
    bool layNewPersistence(const DisplayGeometry& m, qreal dpr, const PixelTarget& target);
    // The background with whatever is cached on it, under everything else.
    // `direct`: the painter's pixels, when the chart may lay them itself (see PixelTarget).
    void drawBase(QPainter& p, const QImage& base, const std::optional<PixelTarget>& direct);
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

    QImage background_;
    std::uint64_t backgroundKey_ = 0;
    std::vector<int> backgroundRows_; // see PixelTarget::repeatedRows
    // A copy of the background with something drawn over part of it.
    struct GroundCopy {
        QImage image;
        std::uint64_t groundKey = 0;     // the background it was copied from
        const QImage* ground = nullptr;  // that image (a member of the chart)
        std::span<const int> groundRuns; // its runs of equal rows, when known
        QRect touched;                   // where it was drawn on (all else is the background)
        // Draws on the copy and answers the rows it remade whole from the ground.
        using RemadeRows = std::function<QRect(QImage&)>;
        // Back to the plain background, copying only the rows drawn on when it can, each from
        // the first row of its run of equal rows in the ground (see PixelTarget::repeatedRows);
        // `remade` may remake some rows from the ground itself, which are then not copied.
        void restore(const QImage& ground, std::uint64_t groundKey, std::span<const int> groundRuns,
                     const RemadeRows& remade = {});
    };
    // The runs of equal rows of the background or of the reference layer (none for others).
    std::span<const int> runsOf(const QImage& image) const;
    // Where each row of a base image is read from when it is copied to the painter's pixels:
    // rows equal to the ground's from the first of their run, which stays in the cache.
    std::span<const uchar* const> rowsOf(const QImage& base);
    std::vector<const uchar*> baseRows_;
    GroundCopy referenceLayer_; // the background with the shown reference traces
    // Where each shown reference channel ends (in the chart's coordinates), with its label.
    struct ReferenceLabel {
        QPointF end;
        QColor color;
        QString text;
    };
    std::vector<ReferenceLabel> referenceLabels_;
    std::uint64_t referenceKey_ = 0;
    std::vector<int> referenceRows_; // see PixelTarget::repeatedRows
    GroundCopy persistence_;
    std::uint64_t persistenceKey_ = 0;
    std::uint64_t persistenceLaidKey_ = 0; // the last one laid without the image
    GroundCopy spectrum_;
    std::uint64_t spectrumKey_ = 0;
    std::uint64_t spectrumLaidKey_ = 0; // likewise
    // CH1, CH2: the line is laid with the areas (else drawn with the live traces).
    std::array<bool, 2> spectrumLines_{};
    // The pixels of the persistence curves shown last, found by their samples and placement.
    struct CachedCurve {
        std::uint64_t key = 0;
        CurveCoverage coverage;
        bool used = false;
    };
    std::vector<CachedCurve> curveCache_;
    // Curves of the cache waiting to be laid on the persistence image, in order: they are laid
    // together (see blendCoverages), before anything else is drawn on it.
    struct PendingCurve {
        std::size_t curve; // in curveCache_
        QColor color;
        double opacity;
    };
    std::vector<PendingCurve> pendingCurves_;
    // The pending curves as layers to blend (pointing into curveCache_), in the order they came;
    // the list is left empty.
    std::vector<CoverageLayer> takePendingCurves();
    void layPendingCurves();
    std::vector<QLineF> segments_; // reused between curves and frames
    std::vector<QPointF> curve_;   // likewise
    // What the last frame update could rely on: the rows it covered and what else was shown.
    std::optional<std::pair<int, int>> lastRows_;
    bool lastLineVisible_ = true;
    bool lastNoData_ = false;
};

} // namespace vesk
