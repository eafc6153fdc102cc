#pragma once

// The chart's cached images: the background, the background with the reference traces on it, and
// the persistence history or the spectrum's areas over those. Each layer keeps the inputs it was
// made from as a value and is remade when the frame's inputs differ from them; a layer made from
// another one keeps the rows it drew on, so that going back to its ground copies only those.

#include "scope/raster/curve_raster.h"
#include "scope/raster/pixel_target.h"
#include "scope/scope_types.h"
#include "signal/display_geometry.h"
#include "signal/point_list.h"

#include <QColor>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QPainter;

namespace vesk {

struct ReferenceSlots;

// What the background shows: the chart's size and pixel ratio, the display whose grid it has and
// its colours.
struct BackgroundInputs {
    QSize size;
    qreal dpr = 1;
    AdvancedMode display = AdvancedMode::off; // which grid and plot
    QColor background, grid, border;
    bool operator==(const BackgroundInputs&) const = default;
};

// What the reference traces are drawn from besides the background: the slots and their contents,
// the time base and the channels' scales, offsets, colours and line width.
struct ReferenceInputs {
    const ReferenceSlots* referenceSlots = nullptr;
    std::uint64_t serial = 0;
    int timebase = 0;
    std::array<int, 2> scales{};
    std::array<double, 2> offsets{};
    std::array<QColor, 2> colors;
    double thickness = 0;
    bool operator==(const ReferenceInputs&) const = default;
};

// What the persistence curves are drawn from: each channel's history (and its serial, which
// changes with it), scale, offset and colour, and the line width.
struct PersistenceInputs {
    std::array<const std::deque<PointList>*, 2> history{};
    std::uint64_t serial = 0;
    std::array<int, 2> scales{};
    std::array<double, 2> offsets{};
    std::array<QColor, 2> colors;
    double thickness = 0;
    bool operator==(const PersistenceInputs&) const = default;
};

// What the spectrum's areas and lines are drawn from: both spectra, their colours and the line
// width.
struct SpectrumInputs {
    std::array<PointList, 2> spectra;
    std::array<QColor, 2> colors;
    double thickness = 0;
    bool operator==(const SpectrumInputs&) const = default;
};

// What the base of one frame shows: the background, and over it the references (time display),
// then the persistence history (time display) or the spectrum.
struct ChartFrame {
    DisplayGeometry geometry; // where the plot lies, in the chart's coordinates
    BackgroundInputs background;
    std::optional<ReferenceInputs> references;
    std::optional<PersistenceInputs> persistence;
    std::optional<SpectrumInputs> spectrum;
};

// What the chart draws on the layers that show its own marks: the grid and the references.
struct LayerPainters {
    // The grid and border over the background (already filled).
    std::function<void(QPainter&)> grid;
    // The shown references on an image of the background; answers the rows drawn on.
    std::function<QRect(QImage&)> references;
};

// The pen of traces and curves. Square caps close the joins between separate segments.
QPen segmentPen(const QColor& color, double width);

class ChartLayers {
public:
    // The image the frame's live content lies on: the background with whatever is cached on it.
    const QImage& base(const ChartFrame& frame, const LayerPainters& painters);
    // Lays the frame's base on the target: a new spectrum or persistence history straight on its
    // pixels (made in an image of its own first, its rows would be written and then read again
    // for the copy, 33 MB each way at 3840x2160; the image is made when the same one is laid
    // again), else the base copied row by row. Answers false, laying nothing, when the base needs
    // Qt's painting.
    bool lay(const ChartFrame& frame, const LayerPainters& painters, const PixelTarget& target);

    // The spectrum lines that lie on the spectrum's base (CH1, CH2); the others are drawn with
    // the live traces.
    const std::array<bool, 2>& spectrumLines() const { return spectrumLines_; }

    // How often each layer was drawn afresh (into its image or straight on a target), so that a
    // test can tell which layers a change remade.
    struct Drawn {
        int background = 0, references = 0, persistence = 0, spectrum = 0;
    };
    const Drawn& drawn() const { return drawn_; }

private:
    // What a copy of the background was made on: the background, and the references if any.
    struct GroundInputs {
        BackgroundInputs background;
        std::optional<ReferenceInputs> references;
        bool operator==(const GroundInputs&) const = default;
    };
    // A copy of a ground with something drawn over part of it.
    struct GroundCopy {
        QImage image;
        std::optional<GroundInputs> ground; // what it was copied from
        const QImage* groundImage = nullptr;
        std::span<const int> groundRuns; // the ground's runs of equal rows, when known
        QRect touched;                   // where it was drawn on (all else is the ground)
        // Draws on the copy and answers the rows it remade whole from the ground.
        using RemadeRows = std::function<QRect(QImage&)>;
        // Back to the plain ground, copying only the rows drawn on when it can, each from the
        // first row of its run of equal rows in the ground (see PixelTarget::repeatedRows);
        // `remade` may remake some rows from the ground itself, which are then not copied.
        void restore(const QImage& from, const GroundInputs& inputs, std::span<const int> runs,
                     const RemadeRows& remade = {});
    };
    // Where each row of a base image is read from when it is copied to the painter's pixels:
    // rows equal to the ground's from the first of their run, which stays in the cache.
    struct Rows {
        const QImage* image;
        std::span<const int> runs; // the image's runs of equal rows, when known
        const GroundCopy* copy;    // the image is this copy of a ground
    };
    std::span<const uchar* const> rowsOf(const Rows& base);

    const QImage& background(const BackgroundInputs& inputs, const LayerPainters& painters);
    // The time display's ground: the background with the shown references, or the background.
    const QImage& timeGround(const ChartFrame& frame, const LayerPainters& painters, Rows& rows);
    const QImage& persistenceBase(const ChartFrame& frame, const LayerPainters& painters,
                                  Rows& rows);
    bool layNewPersistence(const ChartFrame& frame, const LayerPainters& painters,
                           const PixelTarget& target);
    const QImage& spectrumBase(const ChartFrame& frame, const LayerPainters& painters, Rows& rows);
    bool layNewSpectrum(const ChartFrame& frame, const LayerPainters& painters,
                        const PixelTarget& target);

    // Both spectra as polylines (in the painter's coordinates and in the device's pixels), their
    // areas and colours; answers the plot's rectangle in pixels.
    struct SpectrumShapes {
        std::array<std::vector<QPointF>, 2> painterPoints, points;
        std::array<AreaUnder, 2> areas;
        std::array<QColor, 2> colors;
    };
    QRect spectrumShapes(const ChartFrame& frame, SpectrumShapes& shapes);

    // Lays a channel's persistence curves on the persistence image, or only gathers them in
    // pendingCurves_ (`onImage` false), which answers false at a curve that goes back in x.
    bool drawPersistence(const ChartFrame& frame, int channel, bool onImage);
    std::vector<CoverageLayer> takePendingCurves();
    void layPendingCurves();

    struct Background {
        std::optional<BackgroundInputs> inputs;
        QImage image;
        std::vector<int> rows; // see PixelTarget::repeatedRows
    } background_;
    struct References {
        std::optional<GroundInputs> inputs;
        GroundCopy copy;
        std::vector<int> rows; // see PixelTarget::repeatedRows
    } references_;
    // A copy of a ground with curves or areas drawn on it, from inputs of type `Inputs`.
    template <class Inputs> struct Overlay {
        std::optional<Inputs> inputs;
        GroundCopy copy;
        // What was last laid straight on a target without the image, and on which ground.
        std::optional<std::pair<GroundInputs, Inputs>> laid;
        bool holds(const GroundInputs& ground, const Inputs& own) const {
            return copy.ground == ground && inputs == own && !copy.image.isNull();
        }
        bool wasLaid(const GroundInputs& ground, const Inputs& own) const {
            return laid && laid->first == ground && laid->second == own;
        }
    };
    Overlay<PersistenceInputs> persistence_;
    Overlay<SpectrumInputs> spectrum_;
    std::array<bool, 2> spectrumLines_{};

    // The pixels of the persistence curves shown last, found by their samples and placement.
    struct CurvePlacement {
        int channel = 0;
        int scale = 0;
        double offset = 0;
        double thickness = 0;
        QRect clip;
        QSize pixels;
        bool operator==(const CurvePlacement&) const = default;
    };
    struct CachedCurve {
        CurvePlacement placement;
        PointList samples;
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
    std::vector<QPointF> curve_; // reused between curves and frames
    std::vector<const uchar*> baseRows_;
    Drawn drawn_;
};

} // namespace vesk
