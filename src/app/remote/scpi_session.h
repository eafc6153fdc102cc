#pragma once

// What belongs to one remote-control client: its error queue and its waveform settings. Every
// client drives the same instrument, but reads its own errors and its own waveforms.

#include "remote/scpi_syntax.h"

#include <deque>

namespace vesk::scpi {

enum class WaveformFormat { ascii, real };

class Session {
public:
    // Errors kept unread; past this the newest is replaced by a queue overflow, as the standard
    // has it, so that a client that never reads them costs no more.
    static constexpr std::size_t queueLimit = 20;

    void push(Error error) {
        if (errors_.size() >= queueLimit) {
            errors_.back() = {ErrorCode::queueOverflow, {}};
            return;
        }
        errors_.push_back(std::move(error));
    }
    // The oldest error, or "No error".
    Error pop() {
        if (errors_.empty())
            return {};
        Error oldest = std::move(errors_.front());
        errors_.pop_front();
        return oldest;
    }
    void clear() { errors_.clear(); }
    std::size_t errorCount() const { return errors_.size(); }

    int waveformSource = 1; // channel 1 or 2
    WaveformFormat waveformFormat = WaveformFormat::ascii;

private:
    std::deque<Error> errors_;
};

} // namespace vesk::scpi
