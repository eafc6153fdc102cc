#include "response/response_point.h"

#include "response/sine_fit.h"
#include "signal/ranging.h"
#include "signal/trigger_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {

namespace {

// A sine in white noise leaves the noise as its residual; a square wave leaves a third of its
// amplitude, pure noise all of it. So the residual may reach a fifth of the amplitude, plus what
// a converter's noise of a few counts leaves on its own.
constexpr double distortionAllowance = 0.2;
constexpr double noiseAllowanceCounts = 5.0;

bool clips(std::span<const float> samples) {
    return std::any_of(samples.begin(), samples.end(), [](float v) { return isOutOfRange(v); });
}

bool looksLikeSine(const SineFit& fit) {
    return fit.residualRms <=
           std::hypot(distortionAllowance * fit.amplitude(), noiseAllowanceCounts);
}

ChannelReading reading(const SineFit& fit, const ChannelSetting& setting) {
    const double voltsPerCount = countsToVolts(1, setting.calibration, setting.gainIndex) -
                                 countsToVolts(0, setting.calibration, setting.gainIndex);
    return {fit.amplitude() * voltsPerCount,
            countsToVolts(fit.offset, setting.calibration, setting.gainIndex),
            std::arg(fit.phasor()), 2 * fit.amplitude(), fit.residualRms};
}

} // namespace

PointFlags& PointFlags::operator|=(const PointFlags& o) {
    clipCh1 |= o.clipCh1;
    clipCh2 |= o.clipCh2;
    smallCh1 |= o.smallCh1;
    smallCh2 |= o.smallCh2;
    notSine |= o.notSine;
    fewPeriods |= o.fewPeriods;
    return *this;
}

std::vector<std::string_view> flagNames(const PointFlags& flags) {
    std::vector<std::string_view> names;
    const std::pair<bool, std::string_view> all[] = {
        {flags.clipCh1, "clip-ch1"},   {flags.clipCh2, "clip-ch2"},
        {flags.smallCh1, "small-ch1"}, {flags.smallCh2, "small-ch2"},
        {flags.notSine, "not-sine"},   {flags.fewPeriods, "few-periods"},
    };
    for (const auto& [set, name] : all)
        if (set)
            names.push_back(name);
    return names;
}

FrameMeasurement measureFrame(const TwoChannelSamples& frame, const FrameSettings& settings) {
    const double omega = 2 * std::numbers::pi * settings.frequencyHz *
                         twoChannelSampleSeconds(settings.timebaseIndex);
    // Less than a period leaves the frequency too loosely tied to the samples to be refined.
    const bool refine = periodsPerFrame(settings.frequencyHz, settings.timebaseIndex) >= 1;
    const SineFit fit1 = refine ? fitSineAndFrequency(frame.ch1, omega) : fitSine(frame.ch1, omega);
    const SineFit fit2 = fitSine(frame.ch2, fit1.omega);

    FrameMeasurement m;
    m.ch1 = reading(fit1, settings.ch1);
    m.ch2 = reading(fit2, settings.ch2);
    // CH2's samples taken later show it later in phase; the ratio is of the signals at one time.
    const std::complex<double> delay = std::polar(1.0, -fit1.omega * settings.ch2DelaySamples);
    const std::complex<double> h1 = std::polar(m.ch1.amplitudeVolts, m.ch1.phaseRad);
    const std::complex<double> h2 = std::polar(m.ch2.amplitudeVolts, m.ch2.phaseRad);
    m.ratio = std::abs(h1) > 0 ? h2 / h1 * delay / settings.ch2GainRatio : std::complex<double>{};
    m.lnGainSd = std::hypot(fit1.lnAmplitudeSd, fit2.lnAmplitudeSd);
    m.phaseSd = std::hypot(fit1.phaseSd, fit2.phaseSd);

    m.flags.clipCh1 = clips(frame.ch1);
    m.flags.clipCh2 = clips(frame.ch2);
    m.flags.smallCh1 = m.ch1.peakToPeakCounts < smallSwingCounts;
    m.flags.smallCh2 = m.ch2.peakToPeakCounts < smallSwingCounts;
    // A clipped channel is no sine either, but its flag already says why.
    m.flags.notSine =
        (!m.flags.clipCh1 && !looksLikeSine(fit1)) || (!m.flags.clipCh2 && !looksLikeSine(fit2));
    m.flags.fewPeriods = timebaseFor(settings.frequencyHz).fewPeriods;
    return m;
}

bool ResponsePoint::operator==(const ResponsePoint& o) const {
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return same(frequencyHz, o.frequencyHz) && same(gainDb, o.gainDb) &&
           same(phaseDeg, o.phaseDeg) && same(gainSdDb, o.gainSdDb) &&
           same(phaseSdDeg, o.phaseSdDeg) && flags == o.flags && frames == o.frames &&
           timebaseIndex == o.timebaseIndex && gainIndex == o.gainIndex;
}

ResponsePoint combineFrames(double frequencyHz, std::span<const FrameMeasurement> frames) {
    ResponsePoint p;
    p.frequencyHz = frequencyHz;
    p.frames = static_cast<int>(frames.size());
    if (frames.empty())
        return p;
    std::complex<double> sum;
    double lnVar = 0;
    double phVar = 0;
    for (const FrameMeasurement& f : frames) {
        sum += f.ratio;
        lnVar += f.lnGainSd * f.lnGainSd;
        phVar += f.phaseSd * f.phaseSd;
        p.flags |= f.flags;
    }
    const auto k = static_cast<double>(frames.size());
    const std::complex<double> ratio = sum / k;
    constexpr double dbPerNeper = 20 / std::numbers::ln10;
    constexpr double degPerRad = 180 / std::numbers::pi;
    p.gainDb = 20 * std::log10(std::abs(ratio));
    p.phaseDeg = std::arg(ratio) * degPerRad;
    p.gainSdDb = dbPerNeper * std::sqrt(lnVar) / k;
    p.phaseSdDeg = degPerRad * std::sqrt(phVar) / k;
    return p;
}

} // namespace vesk
