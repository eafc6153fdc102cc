#include "response/sweep_plan.h"

#include "device/instrument_values.h"

#include <QCoreApplication>

#include <cmath>

namespace vesk {

std::optional<QString> sweepSettingsProblem(const SweepSettings& s) {
    const auto within = [](double hz) {
        return hz >= generatorMinFrequency && hz <= generatorMaxFrequency; // NaN is not
    };
    if (!within(s.startHz) || !within(s.stopHz))
        return QCoreApplication::translate("vesk::SweepSettings",
                                           "The generator takes %1 Hz to %2 Hz.")
            .arg(QString::number(generatorMinFrequency), QString::number(generatorMaxFrequency));
    if (!(s.startHz < s.stopHz))
        return QCoreApplication::translate("vesk::SweepSettings",
                                           "The start frequency must be below the stop frequency.");
    if (s.points < minSweepPoints || s.points > maxSweepPoints)
        return QCoreApplication::translate("vesk::SweepSettings", "A sweep has %1 to %2 points.")
            .arg(minSweepPoints)
            .arg(maxSweepPoints);
    if (s.framesPerPoint < 1 || s.framesPerPoint > maxFramesPerPoint)
        return QCoreApplication::translate("vesk::SweepSettings",
                                           "A point averages 1 to %1 frames.")
            .arg(maxFramesPerPoint);
    return std::nullopt;
}

std::vector<double> sweepFrequencies(const SweepSettings& s) {
    if (sweepSettingsProblem(s))
        return {};
    std::vector<double> hz;
    hz.reserve(static_cast<std::size_t>(s.points));
    const double decades = std::log10(s.stopHz / s.startHz);
    for (int i = 0; i < s.points; ++i) {
        const double f = s.startHz * std::pow(10.0, decades * i / (s.points - 1));
        hz.push_back(i == s.points - 1 ? s.stopHz : f);
    }
    return hz;
}

double unwrapPhase(double phaseDeg, double previousDeg) {
    return phaseDeg - 360.0 * std::round((phaseDeg - previousDeg) / 360.0);
}

} // namespace vesk
