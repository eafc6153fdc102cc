#pragma once

// Frames as the oscilloscope takes them in run mode, for capture and measure: the device's status
// first (the converter's calibration and what it takes frames with), then the settings asked for
// on the command line sent and answered, then one frame after another through the oscilloscope's
// own frame processing. With --single only a triggered frame counts.

#include "cli.h"
#include "scope/scope_types.h"

#include <optional>

namespace vesk::cli {

struct CaptureOptions {
    int frames = 1;
    std::optional<Timebase> timebase;
    std::optional<GainStep> ch1Gain, ch2Gain;
    std::optional<ChannelSelection> channels;
    std::optional<int> triggerChannel;
    std::optional<double> level; // volts
    std::optional<bool> rising;
    bool single = false;
    double singleTimeoutS = 5;
};

// The options every command that takes frames shares, and what they say.
QList<QCommandLineOption> captureOptionList();
QString captureSynopsis();
CaptureOptions readCaptureOptions(const QCommandLineParser& parser);

class Acquisition {
public:
    Acquisition(Session& session, CaptureOptions options);

    // Reads the device's status and sends the settings asked for.
    QCoro::Task<> prepare();
    // Takes the next frame into state(); a device failure, or no trigger within the single
    // shot's time, ends the program (Failure).
    QCoro::Task<> nextFrame();
    const ScopeState& state() const { return state_; }
    const CaptureOptions& options() const { return options_; }

private:
    Session& session_;
    CaptureOptions options_;
    std::shared_ptr<Device> device_;
    ScopeState state_;
};

} // namespace vesk::cli
