#pragma once

// The instrument that every remote-control client drives: the oscilloscope's state and the
// generator's controller, as a freshly opened oscilloscope screen has them, without a window. Its
// notices and dialogs go to the operator's log, and the screens it would open are refused. It
// knows when the device has taken every setting sent, and which frame came after that.

#include "device/device.h"
#include "remote/scpi_session.h"
#include "remote/tracked_device.h"
#include "response/sweep_controller.h"
#include "shell/navigator.h"
#include "shell/presenter.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {
class GeneratorController;
class ScopeScreenState;
} // namespace vesk

namespace vesk::scpi {

// The device's serial number and firmware version, as its status record gives them.
struct Identity {
    QString serial;
    QString firmware;
};

class Instrument : public QObject {
    Q_OBJECT
public:
    // How long a query waits for the device to take its settings, or for a frame after them.
    static constexpr int waitLimitMs = 10000;

    // `log` hears the lines for the operator (the notices the window would show, refused screens).
    Instrument(std::shared_ptr<Device> device, std::function<void(const QString&)> log,
               QObject* parent = nullptr);
    ~Instrument() override;

    ScopeScreenState& scope() { return *scope_; }
    // A line for the operator, as the window would show a notice.
    void log(const QString& line) const { log_(line); }
    GeneratorController& generator() { return *generator_; }
    Device& device() { return *device_; }

    // Runs `send` (which sends commands through the scope or the generator) so that a command of
    // it the device does not take ends up in the session's error queue.
    void sendFor(const std::shared_ptr<Session>& session, const std::function<void()>& send);

    // True once the device answered every command sent before (false after waitLimitMs).
    QCoro::Task<bool> settled();
    // True once the scope holds a frame to answer from: while acquisition runs (or a single shot
    // waits), the first frame asked for after the device answered the last setting command;
    // while stopped, the frame held. False when there is none within waitLimitMs.
    QCoro::Task<bool> frameAfterSettings();
    // The oscilloscope and the generator as a freshly opened screen has them, sent to the device;
    // done once the device answered.
    QCoro::Task<> reset(std::shared_ptr<Session> session);
    // Read from the device once and kept: it does not change while the device stays connected.
    QCoro::Task<std::optional<Identity>> identity();
    // The serial number the through calibration is kept under (empty: the device has none), read
    // once and kept likewise.
    QCoro::Task<DeviceResult<QString>> serialNumber();

    // The frequency-response sweep every client shares: one device, one sweep at a time, its
    // settings and its last points read by all.
    SweepSettings sweepSettings;
    const SweepController& sweep() const { return *sweep_; }
    bool sweeping() const { return sweep_->running(); }
    // Sweeps with sweepSettings, corrected for the calibration given (none: as the frames read
    // it); the oscilloscope asks for no frames meanwhile, as on the screen, where they would only
    // compete with the sweep's, and takes them up again after it.
    QCoro::Task<SweepOutcome> runSweep(std::optional<ThroughCalibration> correction);
    // The sweep with sweepSettings as a through calibration, acquisition paused alike.
    QCoro::Task<CalibrationRun> runCalibration();
    void stopSweep() { sweep_->stop(); }
    // Done once no sweep runs.
    QCoro::Task<> sweepEnded();

signals:
    // Something a waiting query may wait for happened: a frame, the last command's answer.
    void progressed();

private:
    class LogPresenter;
    class NoScreens;
    void build();
    void onSettled();
    // Waits until the condition holds or the wait limit passed; false then.
    QCoro::Task<bool> waitFor(std::function<bool()> condition);
    // Runs the sweep's task with acquisition paused, as runSweep() says.
    template <class Outcome> QCoro::Task<Outcome> whileAcquisitionWaits(QCoro::Task<Outcome> task);

    std::function<void(const QString&)> log_;
    std::unique_ptr<LogPresenter> presenter_;
    std::unique_ptr<NoScreens> navigator_;
    std::shared_ptr<TrackedDevice> device_;
    std::unique_ptr<ScopeScreenState> scope_;
    std::unique_ptr<GeneratorController> generator_;
    std::unique_ptr<SweepController> sweep_;
    // Frames asked for from this request on came after the last setting the device answered.
    std::uint64_t firstFreshRequest_ = 0;
    std::optional<Identity> identity_;
    std::optional<QString> serial_;
};

} // namespace vesk::scpi
