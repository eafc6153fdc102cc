// The 512-point transform of the spectrum display, against FFTW on the same input.

#include "dsp/fft_utils.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>

namespace {

std::vector<double> signal512() {
    std::vector<double> x(512);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] =
            std::sin(0.3 * static_cast<double>(i)) + 0.25 * std::cos(1.7 * static_cast<double>(i));
    return x;
}

void BM_FFTUtilsTransform512(benchmark::State& state) {
    const auto x = signal512();
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::FFTUtils::transform(x));
}
BENCHMARK(BM_FFTUtilsTransform512);

void BM_WindowAndTransform512(benchmark::State& state) {
    const auto x = signal512();
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::FFTUtils::transform(vesk::FFTUtils::applyHannWindow(x)));
}
BENCHMARK(BM_WindowAndTransform512);

void BM_Fftw512(benchmark::State& state) {
    const auto x = signal512();
    auto* in = fftw_alloc_complex(512);
    auto* out = fftw_alloc_complex(512);
    fftw_plan plan = fftw_plan_dft_1d(512, in, out, FFTW_FORWARD, FFTW_MEASURE);
    for (auto _ : state) {
        for (std::size_t i = 0; i < 512; ++i) {
            in[i][0] = x[i];
            in[i][1] = 0;
        }
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[1][0]);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_Fftw512);

// FFTW's own transform for real input, the closest match to ours.
void BM_FftwReal512(benchmark::State& state) {
    const auto x = signal512();
    auto* in = fftw_alloc_real(512);
    auto* out = fftw_alloc_complex(257);
    fftw_plan plan = fftw_plan_dft_r2c_1d(512, in, out, FFTW_MEASURE);
    for (auto _ : state) {
        for (std::size_t i = 0; i < 512; ++i)
            in[i] = x[i];
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[1][0]);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_FftwReal512);

} // namespace
