#include "dsp/fft_utils.h"

#include "dsp/fft_utils_plain.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace vesk {
namespace {

// The transform as the plain recursive split into even and odd halves.
std::vector<Complex> recursiveReference(const std::vector<Complex>& x) {
    const std::size_t n = x.size();
    if (n == 1)
        return x;
    std::vector<Complex> even, odd;
    for (std::size_t i = 0; i < n; i += 2) {
        even.push_back(x[i]);
        odd.push_back(x[i + 1]);
    }
    const auto e = recursiveReference(even);
    const auto o = recursiveReference(odd);
    std::vector<Complex> out(n, Complex::zero());
    for (std::size_t k = 0; k < n / 2; ++k) {
        const double angle =
            static_cast<double>(k) * (-2 * std::numbers::pi) / static_cast<double>(n);
        const Complex t = Complex{std::cos(angle), std::sin(angle)} * o[k];
        out[k] = e[k] + t;
        out[k + n / 2] = e[k] - t;
    }
    return out;
}

TEST(FFTUtils, AgreesWithTheRecursiveTransformAndADirectDft) {
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> value(-5, 5);
    for (std::size_t n : {4u, 8u, 16u, 256u, 512u}) {
        std::vector<double> x(n);
        std::vector<Complex> xc(n);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = value(engine);
            xc[i] = {x[i], 0};
        }
        const auto fast = FFTUtils::transform(x);
        const auto reference = recursiveReference(xc);
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(fast[k].re, reference[k].re, 1e-9);
            EXPECT_NEAR(fast[k].im, reference[k].im, 1e-9);
        }
        for (std::size_t k : {std::size_t{0}, std::size_t{1}, n / 3, n - 1}) {
            Complex direct;
            for (std::size_t i = 0; i < n; ++i) {
                const double angle = -2 * std::numbers::pi * double(k) * double(i) / double(n);
                direct = direct + Complex{x[i], 0} * Complex{std::cos(angle), std::sin(angle)};
            }
            EXPECT_NEAR(fast[k].re, direct.re, 1e-8);
            EXPECT_NEAR(fast[k].im, direct.im, 1e-8);
        }
        const auto back = FFTUtils::inverseTransform(fast);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(back[i].re, x[i], 1e-12);
            EXPECT_NEAR(back[i].im, 0, 1e-12);
        }
    }
}

// The first bin where two transforms differ in any bit (-1 when none): 0.0 and -0.0 count as
// different, since the waveform editor's rounding sees what the processor computed.
int firstDifferentBin(const std::vector<Complex>& a, const std::vector<Complex>& b) {
    if (a.size() != b.size())
        return 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::bit_cast<std::uint64_t>(a[k].re) != std::bit_cast<std::uint64_t>(b[k].re) ||
            std::bit_cast<std::uint64_t>(a[k].im) != std::bit_cast<std::uint64_t>(b[k].im))
            return static_cast<int>(k);
    return -1;
}

// The program's SSE2 kernels and the plain ones give the same bits, so that the spectrum and the
// samples the waveform editor rounds from its inverse transform do not depend on the processor.
// Random values of many magnitudes, at the sizes in use (256 in the editor, 512 in the spectrum)
// and the small ones that take other paths, plus inputs that cancel to zeros of either sign.
TEST(FFTUtils, TheFastKernelsGiveThePlainOnesBits) {
    std::mt19937 engine(20261215);
    std::uniform_real_distribution<double> value(-1, 1);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (std::size_t n : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 256u, 512u}) {
        for (int round = 0; round < 24; ++round) {
            std::vector<double> x(n);
            std::vector<Complex> z(n);
            const double scale = std::ldexp(1.0, exponent(engine));
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = value(engine) * scale;
                z[i] = {value(engine) * scale, value(engine) * scale};
            }
            if (round == 0) // a constant: every bin but the first cancels
                std::fill(x.begin(), x.end(), -0.75);
            if (round == 1) // the highest frequency alone
                for (std::size_t i = 0; i < n; ++i)
                    x[i] = i % 2 ? -1.0 : 1.0;
            if (round == 2)
                std::fill(x.begin(), x.end(), -0.0);
            EXPECT_EQ(firstDifferentBin(FFTUtils::transform(x), plain::fftTransform(x)), -1)
                << n << " round " << round;
            EXPECT_EQ(
                firstDifferentBin(FFTUtils::transformComplex(z), plain::fftTransformComplex(z)), -1)
                << n << " round " << round;
        }
    }
}

TEST(FFTUtils, EdgeCases) {
    EXPECT_EQ(FFTUtils::transform({2.5}), (std::vector<Complex>{{2.5, 0}}));
    for (std::size_t n : {3u, 6u, 100u}) {
        try {
            FFTUtils::transform(std::vector<double>(n, 1.0));
            ADD_FAILURE() << n;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Input data length must be a power of 2");
        }
        EXPECT_THROW(FFTUtils::inverseTransform(std::vector<Complex>(n)), std::invalid_argument);
    }
    const auto constant = FFTUtils::transform(std::vector<double>(8, 1.5));
    EXPECT_DOUBLE_EQ(constant[0].re, 12.0);
    for (std::size_t k = 1; k < 8; ++k)
        EXPECT_NEAR(constant[k].magnitude(), 0, 1e-12);

    EXPECT_EQ(FFTUtils::applyHannWindow({3.0}), std::vector<double>{3.0});
    const auto hann = FFTUtils::applyHannWindow(std::vector<double>(8, 1.0));
    EXPECT_EQ(hann[0], 0.0);
    EXPECT_NEAR(hann[7], 0.0, 1e-15);
    EXPECT_NEAR(hann[3], 0.95, 0.01);
    EXPECT_NEAR(hann[4], 0.95, 0.01);
}

} // namespace
} // namespace vesk
