#include "response/through_calibration.h"

#include "signal/ranging.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vesk {

namespace {

constexpr double degPerRad = 180 / std::numbers::pi;

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// Radians per sample of a point's frequency at the time base it was measured on.
double omegaOf(const ResponsePoint& p) {
    return 2 * std::numbers::pi * p.frequencyHz * twoChannelSampleSeconds(p.timebaseIndex);
}

QString notThrough() {
    return QCoreApplication::translate(
        "vesk::ThroughCalibration",
        "The inputs do not read the same signal: connect both to the generator and calibrate "
        "again.");
}

} // namespace

double ThroughCalibration::gainRatio(int ch1Step, int ch2Step) const {
    const auto db = [&](int step) -> std::optional<double> {
        const auto at = gainRatioDb.find(step);
        return at == gainRatioDb.end() ? std::nullopt : std::optional(at->second);
    };
    const std::optional<double> a = db(ch1Step);
    const std::optional<double> b = db(ch2Step);
    const double mean = a && b ? (*a + *b) / 2 : a.value_or(b.value_or(0));
    return std::pow(10.0, mean / 20);
}

void correctFor(const ThroughCalibration& calibration, FrameSettings& settings) {
    settings.ch2DelaySamples = calibration.skewSamples;
    settings.ch2GainRatio = calibration.gainRatio(settings.ch1.gainIndex, settings.ch2.gainIndex);
}

std::variant<ThroughCalibration, QString>
deriveThroughCalibration(std::span<const ResponsePoint> points, const QDateTime& date) {
    std::vector<const ResponsePoint*> clean;
    for (const ResponsePoint& p : points) {
        const PointFlags& f = p.flags;
        if (!(f.clipCh1 || f.clipCh2 || f.smallCh1 || f.smallCh2 || f.notSine) &&
            std::isfinite(p.gainDb) && std::isfinite(p.phaseDeg) && omegaOf(p) > 0)
            clean.push_back(&p);
    }
    if (static_cast<int>(clean.size()) < minThroughPoints)
        return QCoreApplication::translate(
                   "vesk::ThroughCalibration",
                   "Only %1 of the points were measured cleanly; a calibration needs %2. Check "
                   "that both inputs are connected to the generator.")
            .arg(clean.size())
            .arg(minThroughPoints);

    // Each point's phase, taken within half a turn, is the offset times its radians per sample.
    std::vector<double> offsets;
    for (const ResponsePoint* p : clean)
        offsets.push_back(std::remainder(p->phaseDeg, 360.0) / degPerRad / omegaOf(*p));
    ThroughCalibration c;
    c.skewSamples = median(offsets);
    c.date = date.toUTC();
    if (!(std::abs(c.skewSamples) <= maxSkewSamples))
        return notThrough();
    for (const ResponsePoint* p : clean) {
        const double residualDeg =
            std::remainder(p->phaseDeg - c.skewSamples * omegaOf(*p) * degPerRad, 360.0);
        if (std::abs(residualDeg) > maxThroughPhaseResidualDeg ||
            std::abs(p->gainDb) > maxThroughGainDb)
            return notThrough();
    }

    std::map<int, std::vector<double>> byStep;
    for (const ResponsePoint* p : clean)
        if (p->gainIndex[0] == p->gainIndex[1])
            byStep[p->gainIndex[0]].push_back(p->gainDb);
    for (auto& [step, gains] : byStep)
        c.gainRatioDb[step] = median(std::move(gains));
    return c;
}

} // namespace vesk
