#pragma once

// A frequency-response sweep: the generator plays a sine at each frequency in turn and both inputs
// are measured against each other. It belongs to nobody's screen: the frequency-response screen,
// the program without a window and remote control start the same controller with a device.
//
// The sweep borrows the device: it sets the generator to a sine and the oscilloscope to both
// channels, ranges the time base and the gains at every point, and when it ends (done, stopped or
// failed) it puts the generator's waveform and frequency, the time base, both gains and the
// channel selection back as the device had them when it started.
//
// Every command is awaited before a frame is asked for, and the first frame asked for after the
// last command is dropped unseen: the device may have been acquiring it while the command arrived,
// so it can hold the old frequency, gain or time base.

#include "device/device.h"
#include "response/response_point.h"
#include "response/sweep_plan.h"
#include "response/sweep_record.h"
#include "response/through_calibration.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vesk {

struct SweepProgress {
    int done = 0; // points measured
    int total = 0;
    // An estimate from the time the points so far took and the frames the others need; none
    // before the first point.
    std::optional<double> secondsLeft;
};

enum class SweepEnd {
    completed,
    stopped,
    failed,  // the device failed; the points measured so far are kept
    refused, // the settings cannot be swept, or a sweep is running already; nothing was sent
};

struct SweepOutcome {
    SweepEnd end = SweepEnd::completed;
    // Why it failed or was refused, in the user's language.
    QString reason;
    std::optional<DeviceFailure> failure;
};

struct CalibrationRun {
    SweepOutcome outcome;
    // Taken from the points, or why none: the sweep's reason when it did not complete, or why
    // its points make no calibration.
    std::variant<ThroughCalibration, QString> calibration;
};

class SweepController : public QObject {
    Q_OBJECT
public:
    explicit SweepController(std::shared_ptr<Device> device, QObject* parent = nullptr);

    // A frame whose gain had to change is taken again at most this often per point; after that
    // the point is measured as it is, with its flags.
    static constexpr int maxRangingFrames = 6;

    // Runs a sweep to its end, with the outcome; the points are points() meanwhile and after.
    QCoro::Task<SweepOutcome> run(SweepSettings settings);
    // Runs the sweep as a through calibration, both inputs on the generator: CH1 as the stimulus
    // whatever the settings say, the points as the frames read them whatever the calibration so
    // far, and the calibration derived from them. The controller goes on correcting for the
    // calibration it had: taking the new one (and keeping it) is the caller's.
    QCoro::Task<CalibrationRun> calibrate(SweepSettings settings);
    // Ends a running sweep after the request in flight: the points so far stay, and the device's
    // settings are put back.
    void stop();
    // Shows a kept sweep as if it had just ended: its settings and points. Not while one runs.
    bool show(const SweepRecord& record);

    // What the inputs' own differences are (none: the points as the frames read them); the
    // points measured from now on are corrected for it.
    void setCalibration(std::optional<ThroughCalibration> calibration) {
        calibration_ = std::move(calibration);
    }
    const std::optional<ThroughCalibration>& calibration() const { return calibration_; }

    bool running() const { return running_; }
    bool stopping() const { return running_ && stopRequested_; }
    const SweepSettings& settings() const { return settings_; }
    // In the order measured (ascending frequency), phase unwrapped along the sweep.
    const std::vector<ResponsePoint>& points() const { return points_; }
    SweepProgress progress() const;

signals:
    void started();
    // points()[index] was measured.
    void pointMeasured(int index);
    // The sweep is stopping or putting the settings back.
    void stateChanged();
    void finished(const vesk::SweepOutcome& outcome);

private:
    // What the device had before the sweep; none where its status record left a setting out.
    struct Borrowed {
        std::optional<Waveform> waveform;
        std::optional<double> frequency;
        std::optional<Timebase> timebase;
        std::array<std::optional<GainStep>, 2> gains;
        std::optional<ChannelSelection> selection;
    };

    QCoro::Task<SweepOutcome> sweep(std::vector<double> frequencies);
    QCoro::Task<bool> measurePoint(double hertz);
    QCoro::Task<> putBack(Borrowed borrowed);
    // Awaits a command; false when it failed (kept in failure_) or the controller went away.
    QCoro::Task<bool> send(QCoro::Task<DeviceResult<Done>> command);
    QCoro::Task<std::optional<TwoChannelSamples>> frame();
    FrameMeasurement measure(const TwoChannelSamples& samples, double hertz) const;
    bool goesOn() const { return !stopRequested_ && !failure_; }
    double acquisitionSeconds(double hertz) const;

    std::shared_ptr<Device> device_;
    SweepSettings settings_;
    std::vector<double> frequencies_;
    std::vector<ResponsePoint> points_;
    bool running_ = false;
    bool stopRequested_ = false;
    std::optional<DeviceFailure> failure_;
    // What the device is set to now, as far as the sweep sent it.
    std::optional<int> timebaseIndex_;
    std::array<int, 2> gainIndex_{2, 2};
    std::array<ChannelCalibration, 2> converter_{};
    std::optional<ThroughCalibration> calibration_;
    std::int64_t pointsStartMs_ = 0;
    std::int64_t lastPointMs_ = 0;
};

} // namespace vesk
