#pragma once

#include <QString>

#include <functional>

namespace vesk {

// The program's debug log: one plain line per call, written to stderr. There are no levels and no
// log file; the line's fixed prefix says where it comes from.
void debugLog(const QString& line);

// Replaces where lines go (tests capture them); an empty sink restores stderr. Returns the
// previous.
using DebugLogSink = std::function<void(const QString&)>;
DebugLogSink setDebugLogSink(DebugLogSink sink);

} // namespace vesk
