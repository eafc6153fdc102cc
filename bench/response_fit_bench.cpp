// The measurement of one frequency-response point per frame: the frequency refined on CH1 and the
// sine fits of both channels' 256 samples, with the flags. A sweep takes it once per frame, on the
// UI thread, between the device's frames.

#include "response/response_point.h"
#include "signal/ranging.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

vesk::TwoChannelSamples frame(double periods) {
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 3);
    vesk::TwoChannelSamples f;
    const double w = 2 * std::numbers::pi * periods / 256 * 1.002;
    for (std::size_t n = 0; n < 256; ++n) {
        const auto t = static_cast<double>(n);
        f.ch1[n] = static_cast<float>(std::round(2048 + 1500 * std::sin(w * t) + noise(random)));
        f.ch2[n] = static_cast<float>(std::round(2048 + 700 * std::cos(w * t) + noise(random)));
    }
    return f;
}

void BM_MeasureFrameBothChannels(benchmark::State& state) {
    const double periods = static_cast<double>(state.range(0));
    const vesk::TwoChannelSamples f = frame(periods);
    vesk::FrameSettings settings;
    settings.timebaseIndex = 4;
    settings.frequencyHz = periods / (256 * vesk::twoChannelSampleSeconds(4));
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::measureFrame(f, settings));
}
// Periods in the frame: two to five as the ranging sets them, up to fifteen at the fastest time
// base, fifty as a worst case for the refinement.
BENCHMARK(BM_MeasureFrameBothChannels)->Arg(2)->Arg(5)->Arg(15)->Arg(50);

} // namespace
