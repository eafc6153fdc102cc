#include "common/debug_log.h"

#include <cstdio>

namespace vesk {

namespace {
DebugLogSink& currentSink() {
    static DebugLogSink sink;
    return sink;
}
} // namespace

void debugLog(const QString& line) {
    if (auto& sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

DebugLogSink setDebugLogSink(DebugLogSink sink) {
    DebugLogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace vesk
