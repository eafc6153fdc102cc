#pragma once

// The numbers of the measurement cursors: time and frequency texts, the statistics of a trace, and
// the time per division of a label.

#include "scope/cycle_measurement.h"
#include "scope/scope_types.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace vesk {

struct TraceStats {
    double pp = 0;
    double avg = 0;
    double rms = 0;
    double max = 0;
    double min = 0;
    std::size_t count = 0; // points
};

// Over every point of the list (volts); an empty list gives zeros.
TraceStats getStats(const PointList& points);
// The statistics taken of the trace (pp, avg, rms, max, min); the frame's cycles are not among
// them.
double statOf(const TraceStats& stats, MeasureType type);

QString formatTime(double seconds); // "12.8 ms", "256.0 us", "1.00 s", "0.0 ns"
QString formatFreq(double hertz);   // "78.1 Hz", "1000.00 kHz", "2.50 MHz"

// Seconds per division of a label: "us" x 1e-6, "ms" x 1e-3, "s" x 1; anything else counts as 1 s.
double parseTimeStr(const QString& label);

// The time base at an index: its label ("400us") and its seconds per division.
QString timebaseLabel(int timebaseIndex);
double timePerDivision(int timebaseIndex);

// "1.234V"
QString formatVolts(double volts);

// "Vpp", "Vavg", "Vrms", "Freq", "Period", "Duty", "Vmax", "Vmin" and the menu texts.
QString statName(MeasureType type);
QString statMenuText(MeasureType type);

// The units a channel's frequency and period were shown in last, as powers of a thousand (kHz 1,
// us -2); none before the first.
struct StatUnits {
    std::optional<int> freq, period;
};

// The value a channel's statistic shows: volts of the trace's statistics, or the frequency, period
// or duty cycle of the frame's cycles. "---" when the frame has none to measure, and for the
// largest and smallest value of an empty trace. Frequency and period show four significant digits
// ("1.000 kHz", "999.9 Hz", "8.104 ms"); with `units` their unit changes only once the value is 1 %
// past where the other unit begins (kHz from 1000 Hz up, Hz again below 990 Hz), so that a value
// at the edge does not switch from frame to frame.
// The number behind statText: volts, hertz, seconds, or the duty cycle in percent; none where the
// text is "---".
std::optional<double> statValue(MeasureType type, const TraceStats& stats,
                                const std::optional<CycleMeasurement>& cycles);

QString statText(MeasureType type, const TraceStats& stats,
                 const std::optional<CycleMeasurement>& cycles, StatUnits* units = nullptr);

// Texts as wide as the widest a statistic's value can show, with '0' for every digit.
QStringList widestStatTexts(MeasureType type);

} // namespace vesk
