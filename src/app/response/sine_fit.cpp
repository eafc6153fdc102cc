#include "response/sine_fit.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace vesk {

namespace {

template <int K> using Matrix = std::array<std::array<double, K>, K>;
template <int K> using Vector = std::array<double, K>;

// The normal equations of a fit with K basis functions: cos, sin, 1 and, for the frequency, the
// derivative of the current sine by the frequency.
template <int K> struct Normal {
    Matrix<K> m{};
    Vector<K> v{};
    double yy = 0;
};

// Gauss-Jordan with partial pivoting; false for a singular matrix.
template <int K> bool invert(Matrix<K> a, Matrix<K>& inv) {
    for (int r = 0; r < K; ++r)
        for (int c = 0; c < K; ++c)
            inv[r][c] = r == c ? 1.0 : 0.0;
    for (int col = 0; col < K; ++col) {
        int pivot = col;
        for (int r = col + 1; r < K; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col]))
                pivot = r;
        if (!(std::abs(a[pivot][col]) > 0))
            return false;
        std::swap(a[col], a[pivot]);
        std::swap(inv[col], inv[pivot]);
        const double d = 1.0 / a[col][col];
        for (int c = 0; c < K; ++c) {
            a[col][c] *= d;
            inv[col][c] *= d;
        }
        for (int r = 0; r < K; ++r) {
            if (r == col)
                continue;
            const double f = a[r][col];
            if (f == 0)
                continue;
            for (int c = 0; c < K; ++c) {
                a[r][c] -= f * a[col][c];
                inv[r][c] -= f * inv[col][c];
            }
        }
    }
    return true;
}

double mean(std::span<const float> y) {
    double s = 0;
    for (float v : y)
        s += v;
    return s / static_cast<double>(y.size());
}

// One pass over the samples (less their mean). For K = 4 the fourth basis function is
// t x (b cos - a sin), the change of a cos + b sin with the frequency.
template <int K>
Normal<K> accumulate(std::span<const float> y, double mean, double omega, double a = 0,
                     double b = 0) {
    Normal<K> n;
    const double t0 = -(static_cast<double>(y.size()) - 1) / 2;
    double c = std::cos(omega * t0);
    double s = std::sin(omega * t0);
    const double cw = std::cos(omega);
    const double sw = std::sin(omega);
    double t = t0;
    for (float sample : y) {
        const double v = sample - mean;
        Vector<K> x;
        x[0] = c;
        x[1] = s;
        x[2] = 1.0;
        if constexpr (K == 4)
            x[3] = t * (b * c - a * s);
        for (int r = 0; r < K; ++r) {
            n.v[r] += x[r] * v;
            for (int q = r; q < K; ++q)
                n.m[r][q] += x[r] * x[q];
        }
        n.yy += v * v;
        const double nc = c * cw - s * sw;
        s = s * cw + c * sw;
        c = nc;
        t += 1;
    }
    for (int r = 0; r < K; ++r)
        for (int q = 0; q < r; ++q)
            n.m[r][q] = n.m[q][r];
    return n;
}

SineFit solveFixed(std::span<const float> y, double mu, double omega) {
    SineFit fit;
    fit.omega = omega;
    fit.offset = mu;
    const Normal<3> n = accumulate<3>(y, mu, omega);
    Matrix<3> inv;
    if (!invert<3>(n.m, inv))
        return fit;
    Vector<3> p{};
    for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q)
            p[r] += inv[r][q] * n.v[q];
    const double a = p[0];
    const double b = p[1];
    fit.cosine = a;
    fit.sine = b;
    fit.offset = mu + p[2];
    const double rss = std::max(0.0, n.yy - (p[0] * n.v[0] + p[1] * n.v[1] + p[2] * n.v[2]));
    const auto dof = static_cast<double>(y.size()) - 3;
    const double variance = dof > 0 ? rss / dof : 0;
    fit.residualRms = std::sqrt(variance);
    // Propagated from the covariance variance x inv of (a, b): the amplitude sqrt(a^2 + b^2)
    // relative to itself, and the phase atan2(a, b).
    const double aa = a * a + b * b;
    if (aa > 0) {
        const double caa = variance * inv[0][0];
        const double cbb = variance * inv[1][1];
        const double cab = variance * inv[0][1];
        const double lnVar = (a * a * caa + 2 * a * b * cab + b * b * cbb) / (aa * aa);
        const double phVar = (b * b * caa - 2 * a * b * cab + a * a * cbb) / (aa * aa);
        fit.lnAmplitudeSd = std::sqrt(std::max(0.0, lnVar));
        fit.phaseSd = std::sqrt(std::max(0.0, phVar));
    }
    return fit;
}

} // namespace

SineFit fitSine(std::span<const float> samples, double omega) {
    if (samples.size() < 4)
        return {.omega = omega};
    return solveFixed(samples, mean(samples), omega);
}

SineFit fitSineAndFrequency(std::span<const float> samples, double omega) {
    if (samples.size() < 5)
        return {.omega = omega};
    const double mu = mean(samples);
    const SineFit start = solveFixed(samples, mu, omega);
    double a = start.cosine;
    double b = start.sine;
    double w = omega;
    constexpr int maxIterations = 12;
    bool settled = false;
    for (int i = 0; i < maxIterations; ++i) {
        const Normal<4> n = accumulate<4>(samples, mu, w, a, b);
        Matrix<4> inv;
        if (!invert<4>(n.m, inv))
            break;
        Vector<4> p{};
        for (int r = 0; r < 4; ++r)
            for (int q = 0; q < 4; ++q)
                p[r] += inv[r][q] * n.v[q];
        a = p[0];
        b = p[1];
        w += p[3];
        if (!std::isfinite(w) || std::abs(w - omega) > 0.1 * omega)
            break;
        // A step that turns the phase at the frame's ends by less than a millionth of a radian.
        if (std::abs(p[3]) * static_cast<double>(samples.size()) < 1e-6) {
            settled = true;
            break;
        }
    }
    if (!settled)
        return start;
    SineFit fit = solveFixed(samples, mu, w);
    fit.frequencyRefined = true;
    return fit;
}

} // namespace vesk
