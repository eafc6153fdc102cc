#include "dsp/fft_utils.h"

#include <cstdint>
#include <map>
#include <numbers>
#include <stdexcept>

namespace vesk {

namespace {

void checkLength(std::size_t n) {
    if ((n & (n - 1)) != 0)
        throw std::invalid_argument("Input data length must be a power of 2");
}

// What a transform of one size needs, computed once per size (the sizes in use are 256 and 512):
// the bit-reversal permutation and, stage by stage, the twiddles w_k = e^(-2 pi i k / len) with the
// angle formed as k x (-2 pi) / len, exactly as the recursive split into halves forms them.
struct Plan {
    std::vector<std::uint32_t> reversed;
    std::vector<Complex> twiddles; // stage len at offset len/2 - 1, len/2 values each
};

const Plan& planFor(std::size_t n) {
    static std::map<std::size_t, Plan> cache;
    Plan& plan = cache[n];
    if (plan.reversed.empty()) {
        plan.reversed.resize(n);
        for (std::size_t i = 1, j = 0; i < n; ++i) {
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            plan.reversed[i] = static_cast<std::uint32_t>(j);
        }
        plan.twiddles.resize(n > 1 ? n - 1 : 0);
        for (std::size_t len = 2; len <= n; len <<= 1)
            for (std::size_t k = 0; k < len / 2; ++k) {
                const double angle =
                    static_cast<double>(k) * (-2 * std::numbers::pi) / static_cast<double>(len);
                plan.twiddles[len / 2 - 1 + k] = {std::cos(angle), std::sin(angle)};
            }
    }
    return plan;
}

// Iterative decimation in time: the recursion's butterflies, in place after a bit-reversal
// permutation, so that no list is allocated per level.
void butterflies(std::vector<Complex>& a, const Plan& plan);

void transformInPlace(std::vector<Complex>& a) {
    const Plan& plan = planFor(a.size());
    for (std::size_t i = 1; i < a.size(); ++i) {
        const std::size_t j = plan.reversed[i];
        if (i < j)
            std::swap(a[i], a[j]);
    }
    butterflies(a, plan);
}

// The stages of the transform on input that is already in bit-reversed order.
void butterflies(std::vector<Complex>& a, const Plan& plan) {
    const std::size_t n = a.size();
    // The first stage's only twiddle is 1.
    for (std::size_t start = 0; start < n; start += 2) {
        const Complex e = a[start];
        const Complex o = a[start + 1];
        a[start] = e + o;
        a[start + 1] = e - o;
    }
    // The second stage's twiddles are 1 and -i: no multiplications.
    if (n >= 4) {
        for (std::size_t start = 0; start < n; start += 4) {
            Complex* q = a.data() + start;
            const Complex e0 = q[0], e1 = q[1], o0 = q[2], o1 = q[3];
            const Complex t1{o1.im, -o1.re};
            q[0] = e0 + o0;
            q[2] = e0 - o0;
            q[1] = e1 + t1;
            q[3] = e1 - t1;
        }
    }
    for (std::size_t len = 8; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const Complex* w = plan.twiddles.data() + half - 1;
        for (std::size_t start = 0; start < n; start += len) {
            Complex* lo = a.data() + start;
            Complex* hi = lo + half;
            for (std::size_t k = 0; k < half; ++k) {
                const double tr = w[k].re * hi[k].re - w[k].im * hi[k].im;
                const double ti = w[k].re * hi[k].im + w[k].im * hi[k].re;
                hi[k] = {lo[k].re - tr, lo[k].im - ti};
                lo[k] = {lo[k].re + tr, lo[k].im + ti};
            }
        }
    }
}

// The symmetric Hann weights of one length, computed once.
const std::vector<double>& hannWeights(std::size_t n) {
    static std::map<std::size_t, std::vector<double>> cache;
    auto& weights = cache[n];
    if (weights.empty()) {
        weights.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            weights[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(n - 1));
    }
    return weights;
}

} // namespace

std::vector<Complex> FFTUtils::transform(const std::vector<double>& input) {
    checkLength(input.size());
    const std::size_t n = input.size();
    std::vector<Complex> out(n);
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = {input[i], 0.0};
        if (n > 1)
            transformInPlace(out);
        return out;
    }
    // A real input of length N is transformed as N/2 complex values z[m] = x[2m] + i x[2m+1]; the
    // even and odd halves' spectra are then separated and joined with the twiddles of length N.
    // The same sum as the full complex transform, in about half the work.
    const std::size_t half = n / 2;
    const Plan& halfPlan = planFor(half);
    std::vector<Complex> z(half);
    for (std::size_t m = 0; m < half; ++m) // straight into bit-reversed order
        z[halfPlan.reversed[m]] = {input[2 * m], input[2 * m + 1]};
    butterflies(z, halfPlan);
    const Complex* w = planFor(n).twiddles.data() + half - 1; // e^(-2 pi i k / N), k < N/2
    for (std::size_t k = 0; k < half; ++k) {
        const Complex a = z[k];
        const Complex b = z[k == 0 ? 0 : half - k].conjugate();
        const Complex even{(a.re + b.re) / 2, (a.im + b.im) / 2};
        // (a - b) / 2i
        const Complex odd{(a.im - b.im) / 2, -(a.re - b.re) / 2};
        const Complex t = w[k] * odd;
        out[k] = even + t;
        if (k == 0)
            out[half] = even - t;
        else
            out[n - k] = (even + t).conjugate();
    }
    return out;
}

std::vector<Complex> FFTUtils::transformComplex(const std::vector<Complex>& input) {
    checkLength(input.size());
    std::vector<Complex> data = input;
    if (data.size() > 1)
        transformInPlace(data);
    return data;
}

std::vector<Complex> FFTUtils::inverseTransform(const std::vector<Complex>& input) {
    std::vector<Complex> conjugated(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        conjugated[i] = input[i].conjugate();
    std::vector<Complex> out = transformComplex(conjugated);
    const double n = static_cast<double>(input.size());
    for (Complex& z : out)
        z = {z.re / n, -z.im / n};
    return out;
}

std::vector<double> FFTUtils::applyHannWindow(const std::vector<double>& input) {
    const std::size_t n = input.size();
    if (n < 2)
        return input;
    const auto& weights = hannWeights(n);
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = input[i] * weights[i];
    return out;
}

} // namespace vesk
