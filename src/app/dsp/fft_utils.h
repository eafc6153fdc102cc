#pragma once

// Complex numbers and the radix-2 Fourier transform used by the spectrum display, its CSV export
// and the waveform editor's Fourier view.

#include <cmath>
#include <vector>

namespace vesk {

struct Complex {
    double re = 0;
    double im = 0;

    static constexpr Complex zero() { return {0, 0}; }
    constexpr Complex operator+(const Complex& b) const { return {re + b.re, im + b.im}; }
    constexpr Complex operator-(const Complex& b) const { return {re - b.re, im - b.im}; }
    constexpr Complex operator*(const Complex& b) const {
        return {re * b.re - im * b.im, re * b.im + im * b.re};
    }
    constexpr Complex conjugate() const { return {re, -im}; }
    double magnitude() const { return std::sqrt(re * re + im * im); }
    bool operator==(const Complex&) const = default;
};

struct FFTUtils {
    // The unnormalised forward DFT, X[k] = sum x[n] e^(-2 pi i k n / N). Throws
    // std::invalid_argument "Input data length must be a power of 2" for another length.
    static std::vector<Complex> transform(const std::vector<double>& input);
    static std::vector<Complex> transformComplex(const std::vector<Complex>& input);
    // The inverse DFT, scaled by 1/N.
    static std::vector<Complex> inverseTransform(const std::vector<Complex>& input);
    // Each value times the symmetric Hann weight 0.5 - 0.5 cos(2 pi i / (N - 1)).
    static std::vector<double> applyHannWindow(const std::vector<double>& input);
};

} // namespace vesk
