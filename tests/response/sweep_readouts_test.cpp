#include "response/sweep_csv.h"
#include "response/sweep_plan.h"
#include "response/sweep_readouts.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

namespace vesk {
namespace {

using Response = std::function<std::complex<double>(double hz)>;

// A curve as a sweep of the default settings measures it: exact values at its frequencies,
// phase unwrapped along it.
std::vector<ResponsePoint> curveOf(const Response& h, SweepSettings s = {}) {
    std::vector<ResponsePoint> points;
    for (const double hz : sweepFrequencies(s)) {
        ResponsePoint p;
        p.frequencyHz = hz;
        p.gainDb = 20 * std::log10(std::abs(h(hz)));
        p.phaseDeg = std::arg(h(hz)) * 180 / std::numbers::pi;
        if (!points.empty())
            p.phaseDeg = unwrapPhase(p.phaseDeg, points.back().phaseDeg);
        points.push_back(p);
    }
    return points;
}

const std::complex<double> j{0, 1};

TEST(SweepReadouts, AnRcLowPassHasItsCornerAndFallsByTwentyDbPerDecade) {
    const auto lowPass = [](double hz) { return 1.0 / (1.0 + j * hz / 1000.0); };
    const SweepReadouts r = readSweep(curveOf(lowPass));
    ASSERT_TRUE(r.passbandGainDb);
    EXPECT_NEAR(*r.passbandGainDb, 0, 0.01);
    ASSERT_EQ(r.cornersHz.size(), 1u);
    EXPECT_NEAR(r.cornersHz[0], 1000, 10);
    ASSERT_TRUE(r.slopeDbPerDecade);
    EXPECT_NEAR(*r.slopeDbPerDecade, -20, 1.0);
    EXPECT_FALSE(r.peak);
    EXPECT_FALSE(r.phaseCrossing) << "a first order stays short of -90 degrees";
}

TEST(SweepReadouts, AnRcHighPassHasItsCornerOnTheLowSide) {
    const auto highPass = [](double hz) { return (j * hz / 200.0) / (1.0 + j * hz / 200.0); };
    const SweepReadouts r = readSweep(curveOf(highPass));
    ASSERT_EQ(r.cornersHz.size(), 1u);
    EXPECT_NEAR(r.cornersHz[0], 200, 2);
    ASSERT_TRUE(r.slopeDbPerDecade);
    EXPECT_NEAR(*r.slopeDbPerDecade, 20, 1.0);
}

TEST(SweepReadouts, ABandPassHasItsPeakQAndTwoCorners) {
    const double f0 = 1000, q = 5;
    const auto bandPass = [&](double hz) { return 1.0 / (1.0 + j * q * (hz / f0 - f0 / hz)); };
    SweepSettings s;
    s.points = 100;
    const SweepReadouts r = readSweep(curveOf(bandPass, s));
    ASSERT_TRUE(r.peak);
    EXPECT_NEAR(r.peak->frequencyHz, f0, 10);
    EXPECT_NEAR(r.peak->gainDb, 0, 0.1);
    ASSERT_TRUE(r.peak->q);
    EXPECT_NEAR(*r.peak->q, q, 0.25);
    ASSERT_EQ(r.cornersHz.size(), 2u);
    const double half = std::sqrt(1 + 1 / (4 * q * q)); // corners at f0 (half -+ 1/2Q)
    EXPECT_NEAR(r.cornersHz[0], f0 * (half - 1 / (2 * q)), 10);
    EXPECT_NEAR(r.cornersHz[1], f0 * (half + 1 / (2 * q)), 10);
    EXPECT_NEAR(*r.passbandGainDb, 0, 0.1);
}

TEST(SweepReadouts, ASecondOrderLowPassCrossesMinusNinetyAtItsResonance) {
    const double f0 = 500, q = 0.7;
    const auto lowPass = [&](double hz) {
        const double x = hz / f0;
        return 1.0 / (1.0 - x * x + j * x / q);
    };
    const SweepReadouts r = readSweep(curveOf(lowPass));
    ASSERT_TRUE(r.phaseCrossing);
    EXPECT_EQ(r.phaseCrossing->degrees, -90);
    EXPECT_NEAR(r.phaseCrossing->frequencyHz, f0, 5);
    ASSERT_TRUE(r.slopeDbPerDecade);
    EXPECT_NEAR(*r.slopeDbPerDecade, -40, 2.0);
}

TEST(SweepReadouts, AFlatCurveHasItsGainAndNoCorner) {
    // The demo: half the amplitude, a quarter period ahead, its phase wobbling about +90 degrees
    // within its uncertainty.
    std::vector<ResponsePoint> demo = curveOf([](double) { return 0.5 * j; });
    for (std::size_t i = 0; i < demo.size(); ++i) {
        demo[i].phaseDeg += i % 2 ? 0.2 : -0.2;
        demo[i].phaseSdDeg = 0.15;
    }
    const SweepReadouts r = readSweep(demo);
    EXPECT_FALSE(r.phaseCrossing) << "a wobble within the noise is no crossing";
    EXPECT_NEAR(*r.passbandGainDb, -6.02, 0.01);
    EXPECT_TRUE(r.cornersHz.empty());
    EXPECT_FALSE(r.slopeDbPerDecade);
    EXPECT_FALSE(r.peak);
    EXPECT_TRUE(readSweep({}).cornersHz.empty());
}

TEST(SweepCsv, OneRowPerPointInTheShortestFormWithFlagsJoined) {
    ResponsePoint clean{1000, -6.0206, 90, 0.01, 0.25, {}, 1};
    ResponsePoint flagged{10, -40, -179.5, 0.5, 3, {}, 4};
    flagged.flags.clipCh2 = true;
    flagged.flags.fewPeriods = true;
    const std::vector<ResponsePoint> points{flagged, clean};
    EXPECT_EQ(sweepCsv(points), QStringLiteral("frequency_hz,gain_db,phase_deg,gain_uncertainty_db,"
                                               "phase_uncertainty_deg,flag\r\n"
                                               "10.0,-40.0,-179.5,0.5,3.0,clip-ch2|few-periods\r\n"
                                               "1000.0,-6.0206,90.0,0.01,0.25,"));
}

} // namespace
} // namespace vesk
