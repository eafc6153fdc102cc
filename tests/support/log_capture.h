/*
 * Swaps the process-wide debug log sink for one that appends to a list, and puts the earlier sink
 * back on destruction. Nested captures must therefore end in reverse order, and the inner one
 * alone gets the lines meanwhile.
 */
#pragma once

#include "qt_printers.h"

#include "common/debug_log.h"

#include <QStringList>

namespace vesk::test {

// Collects the debug log's lines while it exists.
class LogCapture {
public:
    LogCapture() {
        previous_ = setDebugLogSink([this](const QString& line) { lines_.append(line); });
    }
    ~LogCapture() { setDebugLogSink(std::move(previous_)); }
    // The installed sink holds this object's address, so the object must stay where it is.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    QStringList linesStartingWith(const QString& prefix) const {
        QStringList out;
        for (const auto& l : lines_)
            if (l.startsWith(prefix))
                out.append(l);
        return out;
    }
    void clear() { lines_.clear(); }

private:
    QStringList lines_;
    DebugLogSink previous_;
};

} // namespace vesk::test
