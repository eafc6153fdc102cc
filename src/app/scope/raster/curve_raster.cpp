#include "scope/raster/curve_raster.h"

#include "scope/raster/curve_raster_columns.h"
#include "scope/raster/curve_raster_plain.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {

bool isRising(std::span<const QPointF> points) {
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x() >= points[i - 1].x()))
            return false;
    return true;
}

namespace {

// A pixel times keep/256 plus colour already times its weight (weight + keep = 256), two
// channels per multiplication: red and blue, then alpha and green, each 8 bits apart. (An opaque
// pixel stays opaque: 255 x weight + 255 x keep = 255 x 256.)
inline quint32 mixPixel(quint32 pixel, quint32 keep, quint32 redBlueTimesWeight,
                        quint32 alphaGreenTimesWeight) {
    const quint32 redBlue =
        (((pixel & 0x00ff00ffu) * keep + redBlueTimesWeight) >> 8) & 0x00ff00ffu;
    const quint32 alphaGreen =
        (((pixel >> 8) & 0x00ff00ffu) * keep + alphaGreenTimesWeight) & 0xff00ff00u;
    return redBlue | alphaGreen;
}

#if defined(__SSE2__)
// The same for four pixels, each channel in a 16-bit lane: the first two pixels' channels times
// keepLow plus addLow, the last two's times keepHigh plus addHigh, >> 8.
inline __m128i mixFour(__m128i pixels, __m128i keepLow, __m128i addLow, __m128i keepHigh,
                       __m128i addHigh) {
    const __m128i zero = _mm_setzero_si128();
    const auto half = [](__m128i channels, __m128i keep, __m128i add) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(channels, keep), add), 8);
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(pixels, zero), keepLow, addLow),
                            half(_mm_unpackhi_epi8(pixels, zero), keepHigh, addHigh));
}
#endif

#if defined(__SSE2__)
using raster::LocalSegment;

// Coverage (0..1) of the four pixels from row j of a column: 1 within the half width, falling to 0
// over the next pixel. The same sums and products, lane by lane, as the plain coverage of one
// pixel (curve_raster_plain.cpp).
inline __m128 coverage4(const LocalSegment* segments, std::size_t count, int j, float edge) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 py = _mm_setr_ps(static_cast<float>(j), static_cast<float>(j + 1),
                                  static_cast<float>(j + 2), static_cast<float>(j + 3));
    __m128 best = _mm_set1_ps(std::numeric_limits<float>::infinity());
    for (std::size_t s = 0; s < count; ++s) {
        const LocalSegment& g = segments[s];
        const __m128 t = _mm_min_ps(
            _mm_max_ps(_mm_add_ps(_mm_set1_ps(g.base), _mm_mul_ps(py, _mm_set1_ps(g.k))), zero),
            one);
        const __m128 ex = _mm_add_ps(_mm_set1_ps(g.ax), _mm_mul_ps(t, _mm_set1_ps(g.dx)));
        const __m128 ey =
            _mm_sub_ps(_mm_add_ps(_mm_set1_ps(g.ay), _mm_mul_ps(t, _mm_set1_ps(g.dy))), py);
        best = _mm_min_ps(best, _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
    }
    return _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_set1_ps(edge), _mm_sqrt_ps(best)), zero), one);
}

// Coverage levels (0..255) of `rows` pixels from the column's first row, four at a time (the
// caller leaves room for a whole group of four).
void columnLevels(const LocalSegment* segments, std::size_t count, int rows, float edge,
                  quint8* levels) {
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    for (int j = 0; j < rows; j += 4) {
        const __m128 coverage = coverage4(segments, count, j, edge);
        const __m128i level = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(coverage, scale), half));
        const __m128i packed = _mm_packs_epi32(level, level);
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
        std::memcpy(levels + j, &four, 4);
    }
}
#endif

// Lays colour over one pixel by a weight out of 256 for its coverage level.
struct PixelBlender {
    quint32 redBlue, alphaGreen;
    std::array<quint32, 256> weights; // per coverage level

    PixelBlender(const QColor& color, double opacity)
        : redBlue((static_cast<quint32>(color.red()) << 16) | static_cast<quint32>(color.blue())),
          alphaGreen((255u << 16) | static_cast<quint32>(color.green())) {
        const double alpha = std::clamp(opacity * color.alphaF(), 0.0, 1.0);
        const double step = alpha / 255 * 256;
        for (int level = 0; level < 256; ++level)
            weights[level] = static_cast<quint32>(level * step + 0.5);
    }

    void blend(QRgb& pixel, quint8 level) const {
        const quint32 weight = weights[level];
        pixel = mixPixel(pixel, 256 - weight, redBlue * weight, alphaGreen * weight);
    }
};

} // namespace

CurveCoverage rasterizeRisingPolyline(QSize size, std::span<const QPointF> pts, double width,
                                      const QRect& clip) {
#if defined(__SSE2__)
    return raster::coverageOf(size, pts, width, clip, columnLevels);
#else
    return plain::rasterizeRisingPolyline(size, pts, width, clip);
#endif
}

void blendCoverage(QImage& image, const CurveCoverage& curve, const QColor& color, double opacity) {
    if (curve.index.empty() || !(opacity > 0) || !raster::blendable(image) ||
        !image.rect().contains(curve.rows))
        return;
    const PixelBlender blender(color, opacity);
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const std::size_t count = curve.index.size();
    for (std::size_t i = 0; i < count; ++i)
        blender.blend(bits[curve.index[i]], curve.coverage[i]);
}

void blendCoverages(QImage& image, std::span<const CoverageLayer> layers) {
    blendCoverages(image, QPoint(), image.size(), layers);
}

void blendCoverages(QImage& image, QPoint at, QSize size, std::span<const CoverageLayer> layers) {
    if (!raster::blendable(image) || !image.rect().contains(QRect(at, size)))
        return;
    const std::size_t bandCount = static_cast<std::size_t>(
        (size.width() + CurveCoverage::bandWidth - 1) / CurveCoverage::bandWidth);
    const bool banded = std::all_of(layers.begin(), layers.end(), [&](const CoverageLayer& layer) {
        return layer.curve->bands.size() == bandCount + 1;
    });
    if (!banded && at.isNull() && size == image.size()) {
        // A curve rasterised for an image of another width: each laid whole, in order.
        for (const CoverageLayer& layer : layers)
            blendCoverage(image, *layer.curve, layer.color, layer.opacity);
        return;
    }
    if (!banded)
        return;
    struct Laid {
        const CurveCoverage* curve;
        PixelBlender blender;
    };
    std::vector<Laid> laid;
    laid.reserve(layers.size());
    for (const CoverageLayer& layer : layers)
        if (!layer.curve->index.empty() && layer.opacity > 0 &&
            QRect(QPoint(), size).contains(layer.curve->rows))
            laid.push_back({layer.curve, PixelBlender(layer.color, layer.opacity)});
    QRgb* const corner = reinterpret_cast<QRgb*>(image.bits()) +
                         static_cast<qsizetype>(at.y()) * image.width() + at.x();
    const auto lay = [&](auto&& pixelAt) {
        for (std::size_t band = 0; band < bandCount; ++band)
            for (const Laid& layer : laid) {
                const CurveCoverage& curve = *layer.curve;
                std::size_t i = curve.bands[band];
                const std::size_t end = curve.bands[band + 1];
#if defined(__SSE2__)
                // Four pixels at a time, each channel in a 16-bit lane, as the stroke does: the
                // same sums as the blend of one pixel. A curve covers each pixel once, so the
                // four are different pixels.
                const PixelBlender& b = layer.blender;
                const auto lane = [](quint32 v) { return static_cast<short>(v); };
                const __m128i source = _mm_setr_epi16(
                    lane(b.redBlue & 0xff), lane(b.alphaGreen & 0xff), lane(b.redBlue >> 16), 255,
                    lane(b.redBlue & 0xff), lane(b.alphaGreen & 0xff), lane(b.redBlue >> 16), 255);
                const __m128i full = _mm_set1_epi16(256);
                for (; i + 4 <= end; i += 4) {
                    QRgb& p0 = pixelAt(curve.index[i]);
                    QRgb& p1 = pixelAt(curve.index[i + 1]);
                    QRgb& p2 = pixelAt(curve.index[i + 2]);
                    QRgb& p3 = pixelAt(curve.index[i + 3]);
                    const auto in = [](QRgb v) { return _mm_cvtsi32_si128(static_cast<int>(v)); };
                    const __m128i pixels = _mm_unpacklo_epi64(_mm_unpacklo_epi32(in(p0), in(p1)),
                                                              _mm_unpacklo_epi32(in(p2), in(p3)));
                    const auto weight = [&](std::size_t k) {
                        return _mm_set1_epi16(static_cast<short>(b.weights[curve.coverage[k]]));
                    };
                    const __m128i low = _mm_unpacklo_epi64(weight(i), weight(i + 1));
                    const __m128i high = _mm_unpacklo_epi64(weight(i + 2), weight(i + 3));
                    const __m128i blended =
                        mixFour(pixels, _mm_sub_epi16(full, low), _mm_mullo_epi16(source, low),
                                _mm_sub_epi16(full, high), _mm_mullo_epi16(source, high));
                    p0 = static_cast<quint32>(_mm_cvtsi128_si32(blended));
                    p1 = static_cast<quint32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(blended, 1)));
                    p2 = static_cast<quint32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(blended, 2)));
                    p3 = static_cast<quint32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(blended, 3)));
                }
#endif
                for (; i < end; ++i)
                    layer.blender.blend(pixelAt(curve.index[i]), curve.coverage[i]);
            }
    };
    if (size.width() == image.width()) {
        lay([&](quint32 index) -> QRgb& { return corner[index]; });
    } else {
        // Rows of the image are longer than the curves': each pixel moves down by its row's share.
        const auto width = static_cast<quint32>(size.width());
        const auto extra = static_cast<qsizetype>(image.width() - size.width());
        lay([&](quint32 index) -> QRgb& { return corner[index + index / width * extra]; });
    }
}

QRect strokeRisingPolyline(QImage& image, std::span<const QPointF> pts, const QColor& color,
                           double opacity, double width, const QRect& clip) {
#if defined(__SSE2__)
    if (!(opacity > 0) || !raster::blendable(image))
        return {};
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.width();
    // Four rows of a column at a time: their coverage becomes a weight out of 256 and the four
    // pixels are blended together, each channel in a 16-bit lane: x keep + colour x weight, >> 8.
    const __m128 weightScale =
        _mm_set1_ps(static_cast<float>(std::clamp(opacity * color.alphaF(), 0.0, 1.0) * 256));
    const __m128i source =
        _mm_setr_epi16(static_cast<short>(color.blue()), static_cast<short>(color.green()),
                       static_cast<short>(color.red()), 255, static_cast<short>(color.blue()),
                       static_cast<short>(color.green()), static_cast<short>(color.red()), 255);
    const __m128i full = _mm_set1_epi16(256);
    return raster::rasterize(
        image.size(), pts, width, clip,
        [&](int c, int row, int rows, const LocalSegment* segments, std::size_t count,
            float edge) -> std::optional<std::pair<int, int>> {
            QRgb* const column = bits + row * stride + c;
            // The pixels are usually not in the processor's cache (a window's backing store that
            // was just filled): the next cache line of each row is fetched while this one is
            // worked on, on the guess that the curve stays in about the same rows.
            if (c % 16 == 0 && c + 16 < stride)
                for (int j = 0; j < rows; ++j)
                    _mm_prefetch(reinterpret_cast<const char*>(column + j * stride + 16),
                                 _MM_HINT_T0);
            int first = rows, last = -1;
            for (int j = 0; j < rows; j += 4) {
                const __m128 coverage = coverage4(segments, count, j, edge);
                const __m128i weight = _mm_cvttps_epi32(
                    _mm_add_ps(_mm_mul_ps(coverage, weightScale), _mm_set1_ps(0.5f)));
                const int n = std::min(4, rows - j);
                // Lanes with a weight, within the column's rows.
                const int used = _mm_movemask_ps(_mm_castsi128_ps(
                                     _mm_cmpgt_epi32(weight, _mm_setzero_si128()))) &
                                 ((1 << n) - 1);
                if (used == 0)
                    continue;
                first = std::min(first, j + std::countr_zero(static_cast<unsigned>(used)));
                last = j + 31 - std::countl_zero(static_cast<unsigned>(used));
                QRgb* p = column + j * stride;
                const auto pixelAt = [&](int k) {
                    return _mm_cvtsi32_si128(k < n ? static_cast<int>(p[k * stride]) : 0);
                };
                const __m128i pixels =
                    _mm_unpacklo_epi64(_mm_unpacklo_epi32(pixelAt(0), pixelAt(1)),
                                       _mm_unpacklo_epi32(pixelAt(2), pixelAt(3)));
                const __m128i weights16 = _mm_packs_epi32(weight, weight);         // w0..w3 twice
                const __m128i perPixel = _mm_unpacklo_epi16(weights16, weights16); // w0 w0 w1 w1 ..
                const __m128i low = _mm_unpacklo_epi32(perPixel, perPixel);        // w0 x4, w1 x4
                const __m128i high = _mm_unpackhi_epi32(perPixel, perPixel);       // w2 x4, w3 x4
                const __m128i blended =
                    mixFour(pixels, _mm_sub_epi16(full, low), _mm_mullo_epi16(source, low),
                            _mm_sub_epi16(full, high), _mm_mullo_epi16(source, high));
                p[0] = static_cast<quint32>(_mm_cvtsi128_si32(blended));
                if (n > 1)
                    p[stride] =
                        static_cast<quint32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(blended, 1)));
                if (n > 2)
                    p[2 * stride] =
                        static_cast<quint32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(blended, 2)));
                if (n > 3)
                    p[3 * stride] =
                        static_cast<quint32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(blended, 3)));
            }
            if (last < 0)
                return std::nullopt;
            return std::pair{first, last};
        });
#else
    return plain::strokeRisingPolyline(image, pts, color, opacity, width, clip);
#endif
}

QRect fillUnderRisingPolylines(QImage& image, const QImage& ground,
                               std::span<const AreaUnder> areas, double bottom,
                               const QRect& clipRect, std::span<const int> groundRows) {
    if (ground.size() != image.size())
        return {};
    return fillUnderRisingPolylines(image, QPoint(), image.rect(), ground, areas, bottom, clipRect,
                                    groundRows);
}

QRect fillUnderRisingPolylines(QImage& image, QPoint at, const QRect& writable,
                               const QImage& ground, std::span<const AreaUnder> areas,
                               double bottom, const QRect& clipRect,
                               std::span<const int> groundRows) {
    if (!raster::blendable(image) || ground.format() != image.format())
        return {};
    // The columns of the ground that may be written, and within them those the areas may reach.
    const QRect span =
        ground.rect().intersected(writable.intersected(image.rect()).translated(-at));
    const QRect clip = clipRect.intersected(span);
    if (clip.isEmpty())
        return {};
    const int lastRow = std::min(clip.bottom(), static_cast<int>(std::lround(bottom)) - 1);
    const int width = clip.width();

    // Per area: its colour's weight out of 256 and, per column of the clip, the row where the
    // area begins (past the last row where it has no column).
    struct Area {
        quint32 keep, sourceRedBlue, sourceAlphaGreen;
        quint16 lanes[8]; // blue, green, red, alpha twice, already times the weight
        std::vector<int> tops;

        quint32 blend(quint32 pixel) const {
            return mixPixel(pixel, keep, sourceRedBlue, sourceAlphaGreen);
        }

        // The area over every pixel of a row.
        void blendRow(QRgb* pixels, int count) const {
            int i = 0;
#if defined(__SSE2__)
            const __m128i keepLanes = _mm_set1_epi16(static_cast<short>(keep));
            const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
            for (; i + 4 <= count; i += 4) {
                auto* p = reinterpret_cast<__m128i*>(pixels + i);
                _mm_storeu_si128(p,
                                 mixFour(_mm_loadu_si128(p), keepLanes, source, keepLanes, source));
            }
#endif
            for (; i < count; ++i)
                pixels[i] = blend(pixels[i]);
        }
    };
    std::vector<Area> laid;
    int top = std::numeric_limits<int>::max();
    int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
    for (const AreaUnder& area : areas) {
        const auto& pts = area.points;
        if (pts.size() < 2 || !isRising(pts) || area.color.alpha() == 0)
            continue;
        const int firstColumn = std::max(clip.left(), static_cast<int>(std::ceil(pts.front().x())));
        const int lastColumn =
            std::min(clip.right(), static_cast<int>(std::ceil(pts.back().x())) - 1);
        if (firstColumn > lastColumn)
            continue;
        const quint32 weight = static_cast<quint32>(std::lround(area.color.alphaF() * 256));
        const quint32 red = area.color.red() * weight, green = area.color.green() * weight,
                      blue = area.color.blue() * weight, alpha = 255 * weight;
        Area a{256 - weight, (red << 16) | blue, (alpha << 16) | green, {}, {}};
        const quint16 channels[4] = {static_cast<quint16>(blue), static_cast<quint16>(green),
                                     static_cast<quint16>(red), static_cast<quint16>(alpha)};
        for (int lane = 0; lane < 8; ++lane)
            a.lanes[lane] = channels[lane % 4];
        a.tops.assign(static_cast<std::size_t>(width) + 3, std::numeric_limits<int>::max());
        std::size_t next = 0;
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const double cx = x + 0.5;
            while (next + 2 < pts.size() && pts[next + 1].x() <= cx)
                ++next;
            const double y = raster::yAt(pts[next], pts[next + 1],
                                         std::clamp(cx, pts[next].x(), pts[next + 1].x()));
            const int from = std::max(clip.top(), static_cast<int>(std::lround(y)));
            a.tops[static_cast<std::size_t>(x - clip.left())] = from;
            top = std::min(top, from);
        }
        left = std::min(left, firstColumn);
        right = std::max(right, lastColumn);
        laid.push_back(std::move(a));
    }
    if (laid.empty() || top > lastRow)
        return {};

    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const auto* const groundBits = reinterpret_cast<const QRgb*>(ground.constBits());
    const bool inPlace = static_cast<const void*>(bits) == static_cast<const void*>(groundBits);
    // Laid in place, a row above may already hold the areas.
    const bool runs = !inPlace && groundRows.size() == static_cast<std::size_t>(ground.height());
    const auto stride = image.bytesPerLine() / 4;
    const auto groundStride = ground.bytesPerLine() / 4;
    const auto columns = static_cast<std::size_t>(width);
    // A chart's ground mostly repeats the row above (its grid has few lines). With one or two
    // areas, the ground's row under each set of them is made once for a run of equal rows, and
    // each pixel is then picked from those by the sets over it: no blending per pixel.
    const std::size_t sets = laid.size() <= 2 ? std::size_t{1} << laid.size() : 0;
    std::vector<QRgb> made(sets > 1 ? (sets - 1) * columns : 0); // sets 1.., a row each
    std::vector<QRgb> madeFrom;                                  // the ground row they show
    int madeFromRow = -1; // the same, by the first row of its run, when the runs are known
    for (int row = top; row <= lastRow; ++row) {
        QRgb* line = bits + static_cast<qsizetype>(row + at.y()) * stride + at.x();
        // A repeated row is read from the first of its run, which stays in the cache.
        const int groundRow = runs ? groundRows[static_cast<std::size_t>(row)] : row;
        const QRgb* from = groundBits + static_cast<qsizetype>(groundRow) * groundStride;
        if (!inPlace) {
            // The row is remade whole: the ground beside the clip as it is.
            std::memcpy(line + span.left(), from + span.left(),
                        static_cast<std::size_t>(clip.left() - span.left()) * 4);
            std::memcpy(line + clip.right() + 1, from + clip.right() + 1,
                        static_cast<std::size_t>(span.right() - clip.right()) * 4);
        }
        line += clip.left();
        from += clip.left();
        if (sets == 0) {
            for (int i = 0; i < width; ++i) {
                quint32 pixel = from[i];
                for (const Area& a : laid)
                    if (row >= a.tops[static_cast<std::size_t>(i)])
                        pixel = a.blend(pixel);
                line[i] = pixel;
            }
            continue;
        }
        const bool sameRow =
            runs ? groundRow == madeFromRow
                 : !madeFrom.empty() && std::memcmp(from, madeFrom.data(), columns * 4) == 0;
        if (!sameRow) {
            madeFromRow = groundRow;
            if (!runs)
                madeFrom.assign(from, from + columns);
            for (std::size_t set = 1; set < sets; ++set) {
                QRgb* out = made.data() + (set - 1) * columns;
                std::memcpy(out, from, columns * 4);
                for (std::size_t k = 0; k < laid.size(); ++k)
                    if (set >> k & 1)
                        laid[k].blendRow(out, width);
            }
        }
        const int* tops0 = laid[0].tops.data();
        const int* tops1 = sets == 4 ? laid[1].tops.data() : nullptr;
        const auto variant = [&](unsigned set) {
            return set == 0 ? from : made.data() + (set - 1) * columns;
        };
        int i = 0;
#if defined(__SSE2__)
        const __m128i rowLanes = _mm_set1_epi32(row);
        const __m128i all = _mm_set1_epi32(-1);
        const auto load = [](const void* p) {
            return _mm_loadu_si128(static_cast<const __m128i*>(p));
        };
        for (; i + 4 <= width; i += 4) {
            // Lanes of pixels outside each area (its top is below the row).
            const __m128i out0 = _mm_cmpgt_epi32(load(tops0 + i), rowLanes);
            const __m128i out1 = tops1 ? _mm_cmpgt_epi32(load(tops1 + i), rowLanes) : all;
            const int mask0 = _mm_movemask_epi8(out0), mask1 = _mm_movemask_epi8(out1);
            __m128i pixels;
            if ((mask0 == 0 || mask0 == 0xFFFF) && (mask1 == 0 || mask1 == 0xFFFF)) {
                // All four under the same areas, as along most of a row.
                pixels = load(variant((mask0 == 0 ? 1u : 0u) | (mask1 == 0 ? 2u : 0u)) + i);
            } else {
                const auto pick = [](__m128i mask, __m128i value) {
                    return _mm_and_si128(mask, value);
                };
                pixels = _mm_or_si128(pick(_mm_and_si128(out0, out1), load(from + i)),
                                      pick(_mm_andnot_si128(out0, out1), load(variant(1) + i)));
                if (tops1)
                    pixels = _mm_or_si128(
                        _mm_or_si128(pixels,
                                     pick(_mm_andnot_si128(out1, out0), load(variant(2) + i))),
                        _mm_andnot_si128(_mm_or_si128(out0, out1), load(variant(3) + i)));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), pixels);
        }
#endif
        for (; i < width; ++i) {
            const unsigned set = (row >= tops0[i] ? 1u : 0u) | (tops1 && row >= tops1[i] ? 2u : 0u);
            line[i] = variant(set)[i];
        }
    }
    return QRect(QPoint(left, top), QPoint(right, lastRow));
}

} // namespace vesk
