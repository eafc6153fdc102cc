#include "dsp/fft_utils.h"

#include "dsp/fft_utils_plain.h"

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <numbers>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // One plan per power of two, found by its exponent (no search on every transform).
    static std::array<Plan, 64> cache;
    Plan& plan = cache[static_cast<std::size_t>(std::countr_zero(n))];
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
// permutation, so that no list is allocated per level. Each kernel below comes twice: plainly, a
// complex value at a time, and with SSE2 registers where the processor has them. Both do the same
// sums and products in the same order, so that the results are the same to the bit on every
// processor (the waveform editor rounds them to samples); the tests hold the two to that.

// The stages of the transform on input that is already in bit-reversed order.
void plainStages(Complex* a, std::size_t n, const Plan& plan) {
    if (n < 4) {
        // The first stage's only twiddle is 1.
        for (std::size_t start = 0; start + 1 < n; start += 2) {
            const Complex e = a[start];
            const Complex o = a[start + 1];
            a[start] = e + o;
            a[start + 1] = e - o;
        }
        return;
    }
    // The first two stages in one pass: their twiddles are 1 and -i, no multiplications.
    for (std::size_t start = 0; start < n; start += 4) {
        Complex* q = a + start;
        const Complex e0 = q[0] + q[1], e1 = q[0] - q[1];
        const Complex o0 = q[2] + q[3], o = q[2] - q[3];
        const Complex o1{o.im, -o.re};
        q[0] = e0 + o0;
        q[2] = e0 - o0;
        q[1] = e1 + o1;
        q[3] = e1 - o1;
    }
    // The third stage's twiddles are 1, (1 - i)/sqrt 2, -i and -(1 + i)/sqrt 2: one real
    // multiplication each for the two diagonal ones.
    if (n >= 8) {
        constexpr double r = std::numbers::sqrt2 / 2;
        for (std::size_t start = 0; start < n; start += 8) {
            Complex* lo = a + start;
            Complex* hi = lo + 4;
            const Complex t0 = hi[0];
            const Complex t1{(hi[1].re + hi[1].im) * r, (hi[1].im - hi[1].re) * r};
            const Complex t2{hi[2].im, -hi[2].re};
            const Complex t3{(hi[3].im - hi[3].re) * r, -(hi[3].re + hi[3].im) * r};
            hi[0] = lo[0] - t0;
            lo[0] = lo[0] + t0;
            hi[1] = lo[1] - t1;
            lo[1] = lo[1] + t1;
            hi[2] = lo[2] - t2;
            lo[2] = lo[2] + t2;
            hi[3] = lo[3] - t3;
            lo[3] = lo[3] + t3;
        }
    }
    for (std::size_t len = 16; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const Complex* w = plan.twiddles.data() + half - 1;
        for (std::size_t start = 0; start < n; start += len) {
            Complex* lo = a + start;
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

// Bin k and bin half - k of a real input's transform from a = z[k] and bk = z[half - k] of its
// half-length transform (see transformRealWith).
std::pair<Complex, Complex> joinedBins(const Complex& w, const Complex& a, const Complex& bk) {
    const Complex b = bk.conjugate();
    const Complex even{(a.re + b.re) / 2, (a.im + b.im) / 2};
    // (a - b) / 2i
    const Complex odd{(a.im - b.im) / 2, -(a.re - b.re) / 2};
    const Complex t = w * odd;
    return std::pair{even + t, even - t};
}

// Bins 1 to N/2 - 1 and N/2 + 1 to N - 1 of a real input's transform of length n from its
// half-length transform z in the upper half of `out`, with w_k = e^(-2 pi i k / N). Bins k and
// half - k need z[k] and z[half - k]; both pairs are made from the same two values, which are read
// before any of their results is written.
void plainJoin(Complex* out, std::size_t n, const Complex* w) {
    const std::size_t half = n / 2;
    const Complex* z = out + half;
    for (std::size_t k = 1; k <= half / 2; ++k) {
        const Complex a = z[k];
        const Complex b = z[half - k];
        const Complex low = joinedBins(w[k], a, b).first;
        const Complex high = joinedBins(w[half - k], b, a).first;
        out[k] = low;
        out[n - k] = low.conjugate();
        out[half - k] = high;
        out[half + k] = high.conjugate();
    }
}

#if defined(__SSE2__)
// The first three stages in one pass over each eight values, a complex value per register: their
// twiddles are 1, -i and (±1 - i)/sqrt 2, so they need no complex multiplication.
void firstThreeStages(Complex* a, std::size_t n) {
    const __m128d flipIm = _mm_set_pd(-0.0, 0.0); // negates the high (imaginary) lane
    const __m128d r = _mm_set1_pd(std::numbers::sqrt2 / 2);
    // (re, im) -> (im, -re): times -i.
    const auto timesMinusI = [&](__m128d v) { return _mm_xor_pd(_mm_shuffle_pd(v, v, 1), flipIm); };
    const auto twoStages = [&](__m128d& q0, __m128d& q1, __m128d& q2, __m128d& q3) {
        const __m128d e0 = _mm_add_pd(q0, q1), e1 = _mm_sub_pd(q0, q1);
        const __m128d o0 = _mm_add_pd(q2, q3), o1 = timesMinusI(_mm_sub_pd(q2, q3));
        q0 = _mm_add_pd(e0, o0);
        q2 = _mm_sub_pd(e0, o0);
        q1 = _mm_add_pd(e1, o1);
        q3 = _mm_sub_pd(e1, o1);
    };
    for (std::size_t start = 0; start < n; start += 8) {
        double* q = &a[start].re;
        __m128d x[8];
        for (int i = 0; i < 8; ++i)
            x[i] = _mm_loadu_pd(q + 2 * i);
        twoStages(x[0], x[1], x[2], x[3]);
        twoStages(x[4], x[5], x[6], x[7]);
        const __m128d t[4] = {
            x[4], _mm_mul_pd(_mm_add_pd(x[5], timesMinusI(x[5])), r), // ((re + im) r, (im - re) r)
            timesMinusI(x[6]),
            _mm_mul_pd(_mm_sub_pd(timesMinusI(x[7]), x[7]), r), // ((im - re) r, -(re + im) r)
        };
        for (int i = 0; i < 4; ++i) {
            _mm_storeu_pd(q + 2 * (i + 4), _mm_sub_pd(x[i], t[i]));
            _mm_storeu_pd(q + 2 * i, _mm_add_pd(x[i], t[i]));
        }
    }
}

void sse2Stages(Complex* a, std::size_t n, const Plan& plan) {
    if (n < 8) {
        plainStages(a, n, plan);
        return;
    }
    firstThreeStages(a, n);
    // A complex value is one register: (re, im). The twiddle product
    // (wr + i wi)(c + i d) = (wr c - wi d, wr d + wi c) is wr (c, d) + wi (-d, c), and x - y is
    // x + (-y) to the bit.
    const __m128d flip = _mm_set_pd(0.0, -0.0); // negates the low (real) lane
    for (std::size_t len = 16; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const Complex* w = plan.twiddles.data() + half - 1;
        for (std::size_t start = 0; start < n; start += len) {
            Complex* lo = a + start;
            Complex* hi = lo + half;
            for (std::size_t k = 0; k < half; ++k) {
                const __m128d h = _mm_loadu_pd(&hi[k].re);
                const __m128d l = _mm_loadu_pd(&lo[k].re);
                const __m128d swapped = _mm_xor_pd(_mm_shuffle_pd(h, h, 1), flip);
                const __m128d t = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(w[k].re), h),
                                             _mm_mul_pd(_mm_set1_pd(w[k].im), swapped));
                _mm_storeu_pd(&hi[k].re, _mm_sub_pd(l, t));
                _mm_storeu_pd(&lo[k].re, _mm_add_pd(l, t));
            }
        }
    }
}

void sse2Join(Complex* out, std::size_t n, const Complex* w) {
    const std::size_t half = n / 2;
    const Complex* z = out + half;
    const __m128d halfLanes = _mm_set1_pd(0.5);
    const __m128d flipIm = _mm_set_pd(-0.0, 0.0); // negates the high (imaginary) lane
    const __m128d flipRe = _mm_set_pd(0.0, -0.0); // negates the low (real) lane
    const auto bin = [&](std::size_t k, __m128d a, __m128d bk) {
        const __m128d b = _mm_xor_pd(bk, flipIm);
        const __m128d even = _mm_mul_pd(_mm_add_pd(a, b), halfLanes);
        const __m128d difference = _mm_mul_pd(_mm_sub_pd(a, b), halfLanes);
        const __m128d odd = _mm_xor_pd(_mm_shuffle_pd(difference, difference, 1), flipIm);
        // w odd = wr (c, d) + wi (-d, c)
        const __m128d swapped = _mm_xor_pd(_mm_shuffle_pd(odd, odd, 1), flipRe);
        return _mm_add_pd(even, _mm_add_pd(_mm_mul_pd(_mm_set1_pd(w[k].re), odd),
                                           _mm_mul_pd(_mm_set1_pd(w[k].im), swapped)));
    };
    double* bins = &out[0].re;
    for (std::size_t k = 1; k <= half / 2; ++k) {
        const __m128d a = _mm_loadu_pd(&z[k].re);
        const __m128d b = _mm_loadu_pd(&z[half - k].re);
        const __m128d low = bin(k, a, b);
        const __m128d high = bin(half - k, b, a);
        _mm_storeu_pd(bins + 2 * k, low);
        _mm_storeu_pd(bins + 2 * (n - k), _mm_xor_pd(low, flipIm));
        _mm_storeu_pd(bins + 2 * (half - k), high);
        _mm_storeu_pd(bins + 2 * (half + k), _mm_xor_pd(high, flipIm));
    }
}
#endif

using Stages = void (*)(Complex*, std::size_t, const Plan&);
using Join = void (*)(Complex*, std::size_t, const Complex*);

template <Stages stages> std::vector<Complex> transformComplexWith(std::vector<Complex> a) {
    checkLength(a.size());
    if (a.size() < 2)
        return a;
    const Plan& plan = planFor(a.size());
    for (std::size_t i = 1; i < a.size(); ++i) {
        const std::size_t j = plan.reversed[i];
        if (i < j)
            std::swap(a[i], a[j]);
    }
    stages(a.data(), a.size(), plan);
    return a;
}

template <Stages stages, Join join>
std::vector<Complex> transformRealWith(const std::vector<double>& input) {
    checkLength(input.size());
    const std::size_t n = input.size();
    if (n < 4) {
        std::vector<Complex> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = {input[i], 0.0};
        return transformComplexWith<stages>(std::move(out));
    }
    // A real input of length N is transformed as N/2 complex values z[m] = x[2m] + i x[2m+1]; the
    // even and odd halves' spectra are then separated and joined with the twiddles of length N.
    // The same sum as the full complex transform, in about half the work.
    std::vector<Complex> out(n);
    const std::size_t half = n / 2;
    const Plan& halfPlan = planFor(half);
    // The half-length transform runs in the upper half of the output, which the joining fills
    // last.
    Complex* z = out.data() + half;
    for (std::size_t m = 0; m < half; ++m) // straight into bit-reversed order
        z[halfPlan.reversed[m]] = {input[2 * m], input[2 * m + 1]};
    stages(z, half, halfPlan);
    const Complex* w = planFor(n).twiddles.data() + half - 1; // e^(-2 pi i k / N), k < N/2
    const Complex z0 = z[0];
    const auto [first, middle] = joinedBins(w[0], z0, z0);
    join(out.data(), n, w);
    out[0] = first;
    out[half] = middle;
    return out;
}

#if defined(__SSE2__)
constexpr Stages fastStages = sse2Stages;
constexpr Join fastJoin = sse2Join;
#else
constexpr Stages fastStages = plainStages;
constexpr Join fastJoin = plainJoin;
#endif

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
    return transformRealWith<fastStages, fastJoin>(input);
}

std::vector<Complex> FFTUtils::transformComplex(const std::vector<Complex>& input) {
    return transformComplexWith<fastStages>(input);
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

namespace plain {

std::vector<Complex> fftTransform(const std::vector<double>& input) {
    return transformRealWith<plainStages, plainJoin>(input);
}

std::vector<Complex> fftTransformComplex(const std::vector<Complex>& input) {
    return transformComplexWith<plainStages>(input);
}

} // namespace plain

} // namespace vesk
