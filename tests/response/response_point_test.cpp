#include "response/response_point.h"

#include "response/through_calibration.h"

#include "device/mock_data_generator.h"
#include "device/scope_client.h"
#include "signal/ranging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <random>

namespace vesk {
namespace {

constexpr double pi = std::numbers::pi;

double wrapDegrees(double d) {
    return std::remainder(d, 360.0);
}

// A two-channel frame of known answer, in whole counts as the device sends them.
struct Analytic {
    int timebase = 4;
    double periods = 5;     // in the 256 samples
    double gainDb = 0;      // CH2 against CH1, in volts
    double shiftDeg = 0;    // CH2 against CH1
    double noiseCounts = 1; // standard deviation
    int ch1Gain = 0;        // gain steps the frame is taken at
    int ch2Gain = 0;
    double ch1Counts = 1800;     // CH1's amplitude
    double offsetCounts = 0;     // both channels' offsets from zero (CH2's is the negative)
    double skewSamples = 0;      // CH2 sampled this much later
    double spacingError = 0.002; // the true sample spacing against the nominal one
    double ch2ErrorDb = 0;       // CH2's input reads this much more than CH1's
    // How the measurement learns of the skew and of CH2's error: told the skew alone, from a
    // through calibration of both, or not at all (it then reads them as the circuit's).
    enum class Known { skew, calibration, nothing } known = Known::skew;

    double expectedGainDb() const { return gainDb + (known == Known::nothing ? ch2ErrorDb : 0); }
    double expectedShiftDeg() const {
        return shiftDeg + (known == Known::nothing ? 360 * periods / 256 * skewSamples : 0);
    }
};

FrameSettings settingsOf(const Analytic& a) {
    FrameSettings s;
    s.timebaseIndex = a.timebase;
    s.frequencyHz = a.periods / (twoChannelFrameSamples * twoChannelSampleSeconds(a.timebase));
    s.ch1.gainIndex = a.ch1Gain;
    s.ch2.gainIndex = a.ch2Gain;
    if (a.known == Analytic::Known::skew)
        s.ch2DelaySamples = a.skewSamples;
    if (a.known == Analytic::Known::calibration)
        correctFor(ThroughCalibration{a.skewSamples,
                                      {{a.ch1Gain, a.ch2ErrorDb}, {a.ch2Gain, a.ch2ErrorDb}},
                                      QDateTime()},
                   s);
    return s;
}

TwoChannelSamples frameOf(const Analytic& a, std::mt19937& random, double startPhase) {
    const FrameSettings s = settingsOf(a);
    std::normal_distribution<double> noise(0, a.noiseCounts);
    const double w = 2 * pi * a.periods / twoChannelFrameSamples * (1 + a.spacingError);
    const double volts1 = a.ch1Counts * (countsToVolts(1, s.ch1.calibration, a.ch1Gain) -
                                         countsToVolts(0, s.ch1.calibration, a.ch1Gain));
    const double ch2Counts = voltsToCounts(volts1 * std::pow(10, (a.gainDb + a.ch2ErrorDb) / 20),
                                           s.ch2.calibration, a.ch2Gain) -
                             s.ch2.calibration.zeroCount;
    TwoChannelSamples f;
    for (int n = 0; n < twoChannelFrameSamples; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const double t = n;
        f.ch1[i] = static_cast<float>(
            std::clamp(std::round(2048 + a.offsetCounts +
                                  a.ch1Counts * std::sin(w * t + startPhase) + noise(random)),
                       0.0, 4095.0));
        f.ch2[i] = static_cast<float>(
            std::clamp(std::round(2048 - a.offsetCounts +
                                  ch2Counts * std::sin(w * (t + a.skewSamples) + startPhase +
                                                       a.shiftDeg * pi / 180) +
                                  noise(random)),
                       0.0, 4095.0));
    }
    return f;
}

// Worst errors over many frames of one case, each with its own start phase and noise.
struct Errors {
    double gainDb = 0, phaseDeg = 0;
    double meanGainSdDb = 0;
    double rmsGainErrorDb = 0;
    PointFlags flags;
};

Errors errorsOf(const Analytic& a, int frames, int trials = 30) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> phase(0, 2 * pi);
    Errors e;
    double sumSq = 0, sumSd = 0;
    for (int trial = 0; trial < trials; ++trial) {
        std::vector<FrameMeasurement> measured;
        for (int k = 0; k < frames; ++k)
            measured.push_back(measureFrame(frameOf(a, random, phase(random)), settingsOf(a)));
        const ResponsePoint p = combineFrames(settingsOf(a).frequencyHz, measured);
        const double gainError = p.gainDb - a.expectedGainDb();
        e.gainDb = std::max(e.gainDb, std::abs(gainError));
        e.phaseDeg = std::max(e.phaseDeg, std::abs(wrapDegrees(p.phaseDeg - a.expectedShiftDeg())));
        e.flags |= p.flags;
        sumSq += gainError * gainError;
        sumSd += p.gainSdDb;
    }
    e.rmsGainErrorDb = std::sqrt(sumSq / trials);
    e.meanGainSdDb = sumSd / trials;
    return e;
}

struct AccuracyCase {
    Analytic frame;
    int frames;
    double gainTolDb, phaseTolDeg;
};

void PrintTo(const AccuracyCase& c, std::ostream* os) {
    *os << "timebase " << c.frame.timebase << ", " << c.frame.periods << " periods, "
        << c.frame.gainDb << " dB, " << c.frame.shiftDeg << " deg, " << c.frames << " frames";
}

class ResponseAccuracy : public testing::TestWithParam<AccuracyCase> {};
using Known = Analytic::Known;

// Down to -20 dB one frame is within 0.05 dB and 0.3 degrees, at -40 dB four frames are within
// 0.3 dB and 2 degrees: on every time base, from one period to fifty, with offsets, noise, CH2 at a
// more sensitive gain step than CH1 as the ranging sets it, and CH2 sampled later than CH1. The
// sample spacing is off by 0.2 % from the nominal one, as the demo's is.
TEST_P(ResponseAccuracy, GainAndPhaseWithinTheGoal) {
    const AccuracyCase& c = GetParam();
    const Errors e = errorsOf(c.frame, c.frames);

    EXPECT_LT(e.gainDb, c.gainTolDb);
    EXPECT_LT(e.phaseDeg, c.phaseTolDeg);
    EXPECT_FALSE(e.flags.clipCh1 || e.flags.clipCh2 || e.flags.smallCh1 || e.flags.smallCh2 ||
                 e.flags.notSine);
}

// {timebase, periods, gain dB, shift deg, noise, CH1 gain, CH2 gain, CH1 counts, offset, skew,
//  spacing error, CH2's error dB, what the measurement knows}
INSTANTIATE_TEST_SUITE_P(
    Table, ResponseAccuracy,
    testing::Values(
        AccuracyCase{{0, 15.6, 0, 0, 4, 2, 2}, 1, 0.05, 0.3},
        AccuracyCase{{1, 2, -3, -45, 4, 3, 3, 1800, 150}, 1, 0.05, 0.3},
        AccuracyCase{{2, 1, -6, 90, 2, 1, 1, 1500, -300}, 1, 0.05, 0.3},
        AccuracyCase{{3, 50, -10, -170, 4, 0, 1, 1800, 0, 0.37}, 1, 0.05, 0.3},
        AccuracyCase{{4, 5, -20, 120, 4, 0, 2, 1800, 200}, 1, 0.05, 0.3},
        AccuracyCase{{5, 3.3, -20, -90, 1, 2, 2, 1800, 0, -0.5}, 1, 0.05, 0.3},
        AccuracyCase{{6, 20, 6, 30, 3, 3, 1, 700, 100}, 1, 0.05, 0.3},
        AccuracyCase{{7, 2.05, -1, 179, 4, 4, 4, 1900, 0, 0.25}, 1, 0.05, 0.3},
        AccuracyCase{{8, 4.9, -15, -135, 2, 1, 3, 1800, -100}, 1, 0.05, 0.3},
        AccuracyCase{{2, 3.7, -40, -60, 4, 0, 1, 1800, 0, 0.3}, 4, 0.3, 2},
        AccuracyCase{{6, 2.2, -40, 10, 2, 3, 3, 1800, 100}, 4, 0.3, 2},
        AccuracyCase{{0, 13, -40, 175, 1, 1, 1, 1900}, 4, 0.3, 2},
        // A sample spacing further off than the demo's: the frequency found in the frame holds.
        AccuracyCase{{3, 50, -10, 60, 2, 0, 1, 1800, 0, 0, 0.01}, 1, 0.05, 0.3},
        AccuracyCase{{0, 15, -20, -100, 2, 0, 2, 1800, 0, 0.2, -0.03}, 1, 0.05, 0.3},
        // CH2 half a sample late and its input 0.3 dB high: a through calibration takes both out
        // (also where the two inputs are at different gain steps); without one they read as the
        // circuit's, the skew as a phase of 360 degrees x periods / 256 x skew.
        AccuracyCase{{0, 15.6, -3, -40, 4, 2, 2, 1800, 0, 0.5, 0.002, 0.3, Known::calibration},
                     1,
                     0.05,
                     0.3},
        AccuracyCase{{4, 5, -20, 120, 4, 0, 2, 1800, 200, 0.5, 0.002, 0.3, Known::calibration},
                     1,
                     0.05,
                     0.3},
        AccuracyCase{
            {7, 2.05, -40, 60, 2, 1, 3, 1800, 0, -0.7, 0.002, -0.4, Known::calibration}, 4, 0.3, 2},
        AccuracyCase{
            {0, 15.6, -3, -40, 4, 2, 2, 1800, 0, 0.5, 0.002, 0.3, Known::nothing}, 1, 0.05, 0.3},
        AccuracyCase{
            {4, 5, -20, 120, 4, 0, 2, 1800, 200, 0.5, 0.002, 0.3, Known::nothing}, 1, 0.05, 0.3}));

// The uncertainty a point reports is what its error is, one standard deviation: the spread of the
// errors over many frames of a noisy, small CH2 against the mean of what each frame said.
TEST(ResponsePoint, UncertaintyIsTheSpreadOfTheError) {
    const Analytic noisy{3, 4.3, -40, 0, 4, 0, 0, 1800};
    const Errors e = errorsOf(noisy, 1, 400);
    EXPECT_NEAR(e.meanGainSdDb, e.rmsGainErrorDb, 0.15 * e.rmsGainErrorDb);
}

TEST(ResponsePoint, FramesAreAveragedAsComplexRatios) {
    // Two frames just either side of 180 degrees: their angles average to 0, their ratios to 180.
    FrameMeasurement a, b;
    a.ratio = std::polar(0.5, 179.0 * pi / 180);
    b.ratio = std::polar(0.5, -179.0 * pi / 180);
    a.lnGainSd = b.lnGainSd = 0.01;
    b.flags.smallCh2 = true;
    const FrameMeasurement frames[] = {a, b};
    const ResponsePoint p = combineFrames(100, frames);
    EXPECT_NEAR(std::abs(p.phaseDeg), 180, 1e-9);
    EXPECT_NEAR(p.gainDb, 20 * std::log10(0.5 * std::cos(pi / 180)), 1e-9);
    EXPECT_NEAR(p.gainSdDb, 20 / std::numbers::ln10 * 0.01 / std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(p.flags.smallCh2);
    EXPECT_EQ(p.frames, 2);
}

struct FlagCase {
    const char* name;
    Analytic frame;
    enum { sine, squareCh2, noiseCh2 } ch2 = sine;
    std::vector<std::string_view> flags;
};

class ResponseFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(ResponseFlags, PointIsMeasuredAndFlagged) {
    const FlagCase& c = GetParam();
    std::mt19937 random(3);
    TwoChannelSamples frame = frameOf(c.frame, random, 0.4);
    if (c.ch2 != FlagCase::sine) {
        std::normal_distribution<double> noise(0, 300);
        const double w = 2 * pi * c.frame.periods / twoChannelFrameSamples;
        for (int n = 0; n < twoChannelFrameSamples; ++n) {
            const double v =
                c.ch2 == FlagCase::squareCh2 ? (std::sin(w * n) >= 0 ? 600 : -600) : noise(random);
            frame.ch2[static_cast<std::size_t>(n)] = static_cast<float>(std::round(2048 + v));
        }
    }
    const FrameMeasurement m = measureFrame(frame, settingsOf(c.frame));
    EXPECT_EQ(flagNames(m.flags), c.flags);
    const ResponsePoint p = combineFrames(settingsOf(c.frame).frequencyHz, std::span(&m, 1));
    EXPECT_TRUE(std::isfinite(p.gainDb) && std::isfinite(p.phaseDeg));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResponseFlags,
    testing::Values(
        FlagCase{"clean", {4, 5, -6, 30, 3}, FlagCase::sine, {}},
        FlagCase{"clipCh1", {4, 5, -6, 30, 3, 0, 0, 2100}, FlagCase::sine, {"clip-ch1"}},
        FlagCase{"clipCh2", {4, 5, 6, 30, 3, 0, 0, 1500}, FlagCase::sine, {"clip-ch2"}},
        FlagCase{"smallCh1", {4, 5, 20, 30, 1, 0, 0, 6}, FlagCase::sine, {"small-ch1"}},
        FlagCase{"smallCh2", {4, 5, -60, 30, 1}, FlagCase::sine, {"small-ch2"}},
        FlagCase{"squareCh2", {4, 5, 0, 0, 1}, FlagCase::squareCh2, {"not-sine"}},
        FlagCase{"fastSquareCh2", {0, 15, 0, 0, 1}, FlagCase::squareCh2, {"not-sine"}},
        FlagCase{"noiseCh2", {4, 5, 0, 0, 1}, FlagCase::noiseCh2, {"not-sine"}},
        // Below about 4 Hz: 2 Hz holds one period at 10 ms, 0.6 Hz less than a third of one.
        FlagCase{"twoHertz", {8, 1.024, -3, 45, 2}, FlagCase::sine, {"few-periods"}},
        FlagCase{
            "slowest", {8, 0.3, -3, 45, 1, 0, 0, 1800, 0, 0, 0}, FlagCase::sine, {"few-periods"}}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// Below two periods the point is still measured, and as well as the frame allows.
TEST(ResponsePoint, FewPeriodsAreStillMeasured) {
    const Errors e = errorsOf({8, 1.024, -3, 45, 2, 0, 0, 1800}, 1);
    EXPECT_TRUE(e.flags.fewPeriods);
    EXPECT_LT(e.gainDb, 0.05);
    EXPECT_LT(e.phaseDeg, 0.3);
}

// The demo device shows CH2 as CH1 at half the amplitude a quarter period ahead, so its frames read
// -6.02 dB and +90 degrees at every frequency, each ranged as a sweep ranges it.
TEST(ResponsePoint, DemoFramesReadHalfAmplitudeAQuarterPeriodAhead) {
    for (double hertz : {5.0, 37.0, 440.0, 1000.0, 4321.0, 15258.0}) {
        SCOPED_TRACE(hertz);
        MockDataGenerator demo;
        demo.frequencyHz = hertz;
        FrameSettings settings;
        settings.frequencyHz = hertz;
        settings.timebaseIndex = timebaseFor(hertz).timebaseIndex;
        demo.sampleRateIndex = settings.timebaseIndex;
        auto take = [&] {
            demo.ch1GainIndex = settings.ch1.gainIndex;
            demo.ch2GainIndex = settings.ch2.gainIndex;
            return *receivedTwoChannelSamples(ScopeClient::processRawData(demo.generateTrace()));
        };
        const TwoChannelSamples first = take();
        auto range = [](const auto& samples, ChannelSetting& ch) {
            const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
            ch.gainIndex = proposeGain(*lo, *hi, ch.gainIndex, ch.calibration.zeroCount).gainIndex;
        };
        range(first.ch1, settings.ch1);
        range(first.ch2, settings.ch2);
        const FrameMeasurement m = measureFrame(take(), settings);
        const ResponsePoint p = combineFrames(hertz, std::span(&m, 1));
        EXPECT_NEAR(p.gainDb, 20 * std::log10(0.5), 0.05);
        EXPECT_NEAR(p.phaseDeg, 90, 0.3);
        EXPECT_FALSE(p.flags.any()) << flagNames(p.flags).size();
    }
}

} // namespace
} // namespace vesk
