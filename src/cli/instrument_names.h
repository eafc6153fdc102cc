#pragma once

// The words the command line uses for the instrument's settings, both ways: "sine", "arb1" to
// "arb4" (slots are numbered from 1, as the user sees Arb1 to Arb4), "both", "ch1", "400us",
// volts per division. A word the instrument has no setting for is a usage error naming the option.

#include "device/instrument_values.h"

#include <QString>

#include <optional>

namespace vesk::cli {

Waveform waveformFromName(const QString& option, const QString& name);
QString waveformName(std::optional<Waveform> waveform);

ChannelSelection selectionFromName(const QString& option, const QString& name);
QString selectionName(std::optional<ChannelSelection> selection);

// One of the nine time bases by its label ("20us" ... "10ms").
Timebase timebaseFromName(const QString& option, const QString& name);
QString timebaseName(Timebase timebase);

// One of the eight gain steps by its volts per division ("5", "0.5", "25mV", "500mv").
GainStep gainFromVolts(const QString& option, const QString& text);
QString gainName(std::optional<GainStep> step);

} // namespace vesk::cli
