#include "remote/scpi_instrument.h"

#include "common/clock.h"
#include "common/json_text.h"
#include "common/latch.h"
#include "generator/generator_controller.h"
#include "scope/scope_screen_state.h"
#include "shell/screen_context.h"

#include <QJsonValue>
#include <QPointer>

namespace vesk::scpi {

// Nobody sits in front of the instrument: what the window would show goes to the operator's log,
// and a question is answered no, which leaves everything as it is.
class Instrument::LogPresenter final : public Presenter {
public:
    explicit LogPresenter(std::function<void(const QString&)>& log) : log_(log) {}
    void showNotice(const QString& text) override { log_(text); }
    QCoro::Task<> showMessage(const QString& title, const QString& text) override {
        log_(title + QStringLiteral(": ") + text);
        co_return;
    }
    QCoro::Task<bool> confirm(const QString& title, const QString&, const QString&, const QString&,
                              ConfirmStyle) override {
        log_(title + QStringLiteral(": answered no, there is nobody to ask"));
        co_return false;
    }
    void showProgress(const QString&) override {}
    void closeProgress() override {}

private:
    std::function<void(const QString&)>& log_;
};

// There is no window to open a screen or dialog in.
class Instrument::NoScreens final : public Navigator {
public:
    explicit NoScreens(std::function<void(const QString&)>& log) : log_(log) {}
    void back() override {}

protected:
    void openScreen(const Route&) override { refuse(); }
    void openDialog(const Route&) override { refuse(); }
    void replaceScreens(const Route&) override { refuse(); }

private:
    void refuse() { log_(QStringLiteral("that needs the program's window; nothing was opened")); }
    std::function<void(const QString&)>& log_;
};

Instrument::Instrument(std::shared_ptr<Device> device, std::function<void(const QString&)> log,
                       QObject* parent)
    : QObject(parent), log_(std::move(log)), presenter_(std::make_unique<LogPresenter>(log_)),
      navigator_(std::make_unique<NoScreens>(log_)),
      device_(std::make_shared<TrackedDevice>(std::move(device))),
      sweep_(std::make_unique<SweepController>(device_)) {
    device_->setSettledListener([this] { onSettled(); });
    build();
    scope_->open();
}

Instrument::~Instrument() {
    device_->setSettledListener({});
    device_->setIssuer({});
    sweep_.reset();
    generator_.reset();
    scope_.reset();
}

void Instrument::build() {
    const ScreenContext context{*presenter_, *navigator_};
    generator_.reset();
    scope_ = std::make_unique<ScopeScreenState>(context, device_);
    generator_ = std::make_unique<GeneratorController>(context, device_);
    // As on the screen: the generator follows what the device reports it plays.
    connect(scope_.get(), &ScopeScreenState::deviceParamsRead, generator_.get(),
            &GeneratorController::applyDeviceParams);
    connect(scope_.get(), &ScopeScreenState::frameChanged, this, &Instrument::progressed);
    // A new state numbers its requests from 0 again.
    firstFreshRequest_ = 0;
}

void Instrument::onSettled() {
    // Frames asked for before now may have been taken with the old settings.
    firstFreshRequest_ = scope_->nextFrameRequest();
    emit progressed();
}

void Instrument::sendFor(const std::shared_ptr<Session>& session,
                         const std::function<void()>& send) {
    const std::weak_ptr<Session> weak = session;
    device_->setIssuer([weak](const QString& what, const DeviceFailure& failure) {
        if (const auto target = weak.lock())
            target->push(
                {ErrorCode::hardwareError, QStringLiteral("the device did not take the %1: %2")
                                               .arg(what, failure.plainReason())});
    });
    send();
    device_->setIssuer({});
}

QCoro::Task<bool> Instrument::waitFor(std::function<bool()> condition) {
    QPointer<Instrument> self(this);
    const std::int64_t deadline = Scheduler::current().nowMs() + waitLimitMs;
    auto limit = Scheduler::current().createTimer();
    limit->setSingleShot(true);
    limit->start(waitLimitMs);
    while (!condition()) {
        if (Scheduler::current().nowMs() >= deadline)
            co_return false;
        Latch woken;
        connect(this, &Instrument::progressed, &woken, &Latch::fire);
        connect(this, &QObject::destroyed, &woken, &Latch::fire);
        connect(limit.get(), &Timer::timeout, &woken, &Latch::fire);
        co_await woken.wait();
        if (!self)
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> Instrument::settled() {
    return waitFor([this] { return device_->commandsInFlight() == 0; });
}

QCoro::Task<bool> Instrument::frameAfterSettings() {
    return waitFor([this] {
        const ScopeState& s = scope_->state();
        if (s.fetchMode == FetchMode::pause)
            return true; // the held frame, or none
        const auto held = scope_->heldFrameRequest();
        return device_->commandsInFlight() == 0 && held && *held >= firstFreshRequest_;
    });
}

QCoro::Task<> Instrument::reset(std::shared_ptr<Session> session) {
    QPointer<Instrument> self(this);
    scope_->close();
    build();
    // A fresh screen's settings, which the device gets all of.
    sendFor(session, [this] {
        const ScopeState fresh;
        scope_->setTimebase(fresh.timebase());
        scope_->setVoltsPerDiv(1, fresh.gainStep(1));
        scope_->setVoltsPerDiv(2, fresh.gainStep(2));
        scope_->setChannelSelection(fresh.channelSelection);
        const GeneratorSettings generator;
        generator_->setWaveform(generator.waveform);
        generator_->setFrequency(generator.frequency);
        generator_->setDcLevel(generator.dcLevel);
    });
    // The status read of opening comes after, or it could bring back what the device had.
    auto waiting = settled();
    co_await std::move(waiting);
    if (!self)
        co_return;
    scope_->open();
}

template <class Outcome>
QCoro::Task<Outcome> Instrument::whileAcquisitionWaits(QCoro::Task<Outcome> task) {
    QPointer<Instrument> self(this);
    scope_->suspendAcquisition();
    Outcome outcome = co_await std::move(task);
    if (self)
        scope_->resumeAcquisition();
    co_return outcome;
}

QCoro::Task<SweepOutcome> Instrument::runSweep(std::optional<ThroughCalibration> correction) {
    if (sweep_->running())
        co_return SweepOutcome{SweepEnd::refused, QStringLiteral("a sweep is running already"), {}};
    sweep_->setCalibration(std::move(correction));
    auto running = whileAcquisitionWaits(sweep_->run(sweepSettings));
    co_return co_await std::move(running);
}

QCoro::Task<CalibrationRun> Instrument::runCalibration() {
    if (sweep_->running()) {
        const QString why = QStringLiteral("a sweep is running already");
        co_return CalibrationRun{SweepOutcome{SweepEnd::refused, why, {}}, why};
    }
    auto running = whileAcquisitionWaits(sweep_->calibrate(sweepSettings));
    co_return co_await std::move(running);
}

QCoro::Task<> Instrument::sweepEnded() {
    QPointer<Instrument> self(this);
    while (self && sweep_->running()) {
        Latch ended;
        connect(sweep_.get(), &SweepController::finished, &ended, &Latch::fire);
        connect(this, &QObject::destroyed, &ended, &Latch::fire);
        co_await ended.wait();
    }
}

QCoro::Task<DeviceResult<QString>> Instrument::serialNumber() {
    QPointer<Instrument> self(this);
    if (serial_)
        co_return QString(*serial_);
    auto reading = device_->serialNumber();
    const DeviceResult<QString> serial = co_await std::move(reading);
    if (self && serial)
        serial_ = *serial;
    co_return serial;
}

QCoro::Task<std::optional<Identity>> Instrument::identity() {
    QPointer<Instrument> self(this);
    // Copies: a member handed to co_return may be moved from.
    if (identity_)
        co_return std::optional<Identity>(*identity_);
    auto reading = device_->fetchStatus(Device::statusReadTimeLimitMs);
    const DeviceResult<QJsonObject> status = co_await std::move(reading);
    if (!self || !status)
        co_return std::nullopt;
    auto field = [&](const char* key) {
        // The standard's word for a field the instrument cannot tell is 0.
        const QJsonValue value = status->value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return QStringLiteral("0");
        return value.isString() ? value.toString() : jsonText(value);
    };
    identity_ = Identity{field("serial_number"), field("firmware_version")};
    co_return std::optional<Identity>(*identity_);
}

} // namespace vesk::scpi
