#pragma once

// The capture as a WAV file of 32-bit IEEE float samples, one WAV channel per channel in the
// frame's order, at the frame's sample rate: audio tools and other analysers open it. The samples
// are volts (1.0 is one volt), which its INFO comment says.

#include "session/export_frame.h"

#include <QByteArray>

namespace vesk {

// As many sample frames as the shortest channel has samples.
QByteArray floatWav(const ExportFrame& frame);

// The INFO comment (ICMT) of the file.
QByteArray floatWavComment(const ExportFrame& frame);

} // namespace vesk
