#pragma once

// The sigrok session file (.sr, format version 2) that PulseView and sigrok-cli open: a zip
// archive of a "version" file, a "metadata" key file (the sample rate, the analog channels and
// their names) and one file per channel of its samples in volts as little-endian float32.

#include "session/export_frame.h"

#include <QByteArray>

#include <optional>

namespace vesk {

// The file's bytes; none when the archive could not be built (the reason in the debug log).
std::optional<QByteArray> sigrokSession(const ExportFrame& frame);

// The "metadata" file of the archive.
QByteArray sigrokMetadata(const ExportFrame& frame);

} // namespace vesk
