// The period and duty cycle of both channels' frames, as the statistics strip takes them with
// every frame, beside the trace statistics it has always taken.

#include "scope/cycle_measurement.h"
#include "scope/measurements.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

// A frame like the demo device's at its start: 1 kHz at 400 us per division (20 periods), a few
// counts of noise, the second channel a quarter turn ahead at half the swing.
vesk::ScopeState demoLikeFrame(double periods) {
    vesk::ScopeState s;
    std::mt19937 random(1);
    std::uniform_real_distribution<double> noise(-5, 5);
    s.ch1Raw.resize(512);
    s.ch2Raw.resize(512);
    for (std::size_t i = 0; i < 512; ++i) {
        const double phase = 2 * std::numbers::pi * periods * static_cast<double>(i) / 511;
        s.ch1Raw[i] = std::round(2048 + 620 * std::sin(phase) + noise(random));
        s.ch2Raw[i] = std::round(2048 + 310 * std::cos(phase) + noise(random));
    }
    for (std::size_t i = 0; i < 256; ++i) {
        const auto x = static_cast<double>(i);
        s.ch1Trace.emplace_back(x, vesk::countsToVolts(s.ch1Raw[i], s.ch1Calibration, 2));
        s.ch2Trace.emplace_back(x, vesk::countsToVolts(s.ch2Raw[i], s.ch2Calibration, 2));
    }
    return s;
}

void BM_FrameCyclesBothChannels(benchmark::State& state) {
    const vesk::ScopeState s = demoLikeFrame(static_cast<double>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::frameCycles(s));
}
// Periods in the frame: a slow signal has long edges to fit, a fast one many edges.
BENCHMARK(BM_FrameCyclesBothChannels)->Arg(2)->Arg(20)->Arg(200);

// The statistics of both shown traces (256 points each), taken on every update of the strip.
void BM_TraceStatsBothChannels(benchmark::State& state) {
    const vesk::ScopeState s = demoLikeFrame(20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vesk::getStats(s.ch1Trace));
        benchmark::DoNotOptimize(vesk::getStats(s.ch2Trace));
    }
}
BENCHMARK(BM_TraceStatsBothChannels);

} // namespace
