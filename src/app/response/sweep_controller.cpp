#include "response/sweep_controller.h"

#include "common/clock.h"
#include "device/trace_frame.h"
#include "signal/ranging.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace vesk {

namespace {

// A frame of 512 positions lasts 51.2 divisions; the sweep asks for one more than it keeps.
constexpr double frameDivisions = 51.2;

std::pair<double, double> extremes(const std::array<float, twoChannelFrameSamples>& samples) {
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    return {*low, *high};
}

PointFlags swappedChannels(PointFlags f) {
    std::swap(f.clipCh1, f.clipCh2);
    std::swap(f.smallCh1, f.smallCh2);
    return f;
}

} // namespace

SweepController::SweepController(std::shared_ptr<Device> device, QObject* parent)
    : QObject(parent), device_(std::move(device)) {}

void SweepController::stop() {
    if (!running_ || stopRequested_)
        return;
    stopRequested_ = true;
    emit stateChanged();
}

SweepProgress SweepController::progress() const {
    SweepProgress p;
    p.total = static_cast<int>(frequencies_.size());
    p.done = static_cast<int>(points_.size());
    if (p.done == 0 || p.done >= p.total)
        return p;
    // What the points so far took beyond their frames' own time is the cost of a point's
    // exchanges; the rest need that and their frames, which are long at low frequencies.
    double framesSoFar = 0;
    for (int i = 0; i < p.done; ++i)
        framesSoFar += acquisitionSeconds(frequencies_[static_cast<std::size_t>(i)]);
    const double elapsed = (lastPointMs_ - pointsStartMs_) / 1000.0;
    const double overhead = std::max(0.0, elapsed - framesSoFar) / p.done;
    double left = 0;
    for (int i = p.done; i < p.total; ++i)
        left += overhead + acquisitionSeconds(frequencies_[static_cast<std::size_t>(i)]);
    p.secondsLeft = left;
    return p;
}

double SweepController::acquisitionSeconds(double hertz) const {
    const double frame = frameDivisions * secondsPerDivision(timebaseFor(hertz).timebaseIndex);
    return frame * (settings_.framesPerPoint + 1);
}

bool SweepController::show(const SweepRecord& record) {
    if (running_)
        return false;
    settings_ = record.settings;
    frequencies_ = sweepFrequencies(record.settings);
    points_ = record.points;
    return true;
}

QCoro::Task<SweepOutcome> SweepController::run(SweepSettings settings) {
    if (running_)
        co_return SweepOutcome{SweepEnd::refused, tr("A sweep is running already."), {}};
    if (const auto problem = sweepSettingsProblem(settings))
        co_return SweepOutcome{SweepEnd::refused, *problem, {}};
    settings_ = settings;
    frequencies_ = sweepFrequencies(settings);
    points_.clear();
    running_ = true;
    stopRequested_ = false;
    failure_.reset();
    emit started();
    QPointer<SweepController> self(this);
    auto sweeping = sweep(frequencies_);
    SweepOutcome outcome = co_await std::move(sweeping);
    if (!self)
        co_return outcome;
    running_ = false;
    stopRequested_ = false;
    emit finished(outcome);
    co_return outcome;
}

QCoro::Task<CalibrationRun> SweepController::calibrate(SweepSettings settings) {
    QPointer<SweepController> self(this);
    settings.roles = ChannelRoles::stimulusCh1; // the calibration is of CH2 against CH1
    // A running sweep keeps the calibration it corrects for; this one is refused.
    const bool mine = !running_;
    const std::optional<ThroughCalibration> before =
        mine ? std::exchange(calibration_, std::nullopt) : calibration_;
    auto running = run(settings);
    const SweepOutcome outcome = co_await std::move(running);
    if (!self)
        co_return CalibrationRun{outcome, outcome.reason};
    if (mine)
        calibration_ = before;
    if (outcome.end != SweepEnd::completed)
        co_return CalibrationRun{outcome, outcome.reason};
    co_return CalibrationRun{outcome,
                             deriveThroughCalibration(points_, QDateTime::currentDateTimeUtc())};
}

QCoro::Task<SweepOutcome> SweepController::sweep(std::vector<double> frequencies) {
    QPointer<SweepController> self(this);
    const auto failed = [](const DeviceFailure& failure) {
        return SweepOutcome{SweepEnd::failed, failure.plainReason(), failure};
    };
    // What to put back, and the converter's calibration that turns counts into volts.
    auto reading = device_->fetchParams();
    const DeviceResult<DeviceParams> params = co_await std::move(reading);
    if (!self)
        co_return SweepOutcome{SweepEnd::stopped, {}, {}};
    if (!params)
        co_return failed(params.failure());
    Borrowed borrowed{
        params->playedWaveform(),
        params->frequency,
        params->timebase(),
        {DeviceParams::gainStep(params->ch1Pga), DeviceParams::gainStep(params->ch2Pga)},
        params->channelSelection()};
    const auto calibrate = [](ChannelCalibration& c, std::optional<double> zero,
                              std::optional<double> gain, std::optional<double> board) {
        c = {zero.value_or(c.zeroCount), gain.value_or(c.voltsPerCount),
             board.value_or(c.boardGain)};
    };
    calibrate(converter_[0], params->ch1Zero, params->ch1Gain, params->ch1BoardGain);
    calibrate(converter_[1], params->ch2Zero, params->ch2Gain, params->ch2BoardGain);
    timebaseIndex_ = borrowed.timebase ? std::optional(borrowed.timebase->index()) : std::nullopt;
    for (std::size_t c = 0; c < 2; ++c)
        gainIndex_[c] = borrowed.gains[c] ? borrowed.gains[c]->index() : GainStep().index();

    bool measuring = co_await send(device_->setWaveform(Waveform::sine));
    if (!self)
        co_return SweepOutcome{SweepEnd::stopped, {}, {}};
    if (measuring && goesOn())
        measuring = co_await send(device_->setChannelSelection(ChannelSelection::both));
    if (!self)
        co_return SweepOutcome{SweepEnd::stopped, {}, {}};
    pointsStartMs_ = Scheduler::current().nowMs();
    for (const double hertz : frequencies) {
        if (!measuring || !goesOn())
            break;
        measuring = co_await measurePoint(hertz);
        if (!self)
            co_return SweepOutcome{SweepEnd::stopped, {}, {}};
        // A device that answers at once (the demo) would measure the whole sweep without letting
        // the window show a point or take a Stop.
        co_await Scheduler::current().delay(0, this);
        if (!self)
            co_return SweepOutcome{SweepEnd::stopped, {}, {}};
    }
    // Whatever ended it, the device gets its settings back; a failure on the way back adds
    // nothing to what the user must know.
    const std::optional<DeviceFailure> failure = std::exchange(failure_, std::nullopt);
    const bool stopped = stopRequested_;
    stopRequested_ = true; // a failure while putting back does not stop the putting back
    emit stateChanged();
    co_await putBack(borrowed);
    if (!self)
        co_return SweepOutcome{SweepEnd::stopped, {}, {}};
    if (failure)
        co_return failed(*failure);
    co_return SweepOutcome{stopped ? SweepEnd::stopped : SweepEnd::completed, {}, {}};
}

QCoro::Task<bool> SweepController::measurePoint(double hertz) {
    QPointer<SweepController> self(this);
    if (!co_await send(device_->setFrequency(hertz)) || !self || !goesOn())
        co_return false;
    const int timebase = timebaseFor(hertz).timebaseIndex;
    if (timebaseIndex_ != timebase) {
        if (!co_await send(device_->setTimebase(*Timebase::fromIndex(timebase))) || !self ||
            !goesOn())
            co_return false;
        timebaseIndex_ = timebase;
    }
    // The gains the previous point's frames proposed are set already. The first frame after the
    // last command may still be the one the device was taking when it came: it is dropped.
    std::vector<FrameMeasurement> frames;
    bool fresh = false;
    int rangings = 0;
    std::array<int, 2> measuredAt = gainIndex_;
    while (static_cast<int>(frames.size()) < settings_.framesPerPoint) {
        if (!fresh) {
            auto dropping = frame();
            const bool dropped = (co_await std::move(dropping)).has_value();
            if (!self || !dropped || !goesOn())
                co_return false;
            fresh = true;
        }
        auto taking = frame();
        const std::optional<TwoChannelSamples> samples = co_await std::move(taking);
        if (!self || !samples || !goesOn())
            co_return false;
        std::array<GainDecision, 2> decisions;
        for (std::size_t c = 0; c < 2; ++c) {
            const auto [low, high] = extremes(c == 0 ? samples->ch1 : samples->ch2);
            decisions[c] = proposeGain(low, high, gainIndex_[c], converter_[c].zeroCount);
        }
        const bool again = decisions[0].newFrame || decisions[1].newFrame;
        if (!again || rangings >= maxRangingFrames) {
            frames.push_back(measure(*samples, hertz));
            measuredAt = gainIndex_;
        }
        // The gain the frame proposes serves the next frame, or the next point: its signal is
        // close to this one's.
        if (again && rangings < maxRangingFrames)
            ++rangings;
        for (std::size_t c = 0; c < 2; ++c) {
            if (decisions[c].gainIndex == gainIndex_[c])
                continue;
            const int channel = static_cast<int>(c) + 1;
            if (!co_await send(device_->setVerticalGain(
                    channel, *GainStep::fromIndex(decisions[c].gainIndex))) ||
                !self || !goesOn())
                co_return false;
            gainIndex_[c] = decisions[c].gainIndex;
            fresh = false;
        }
    }
    ResponsePoint point = combineFrames(hertz, frames);
    point.timebaseIndex = timebase;
    point.gainIndex = measuredAt;
    if (!points_.empty())
        point.phaseDeg = unwrapPhase(point.phaseDeg, points_.back().phaseDeg);
    points_.push_back(point);
    lastPointMs_ = Scheduler::current().nowMs();
    emit pointMeasured(static_cast<int>(points_.size()) - 1);
    co_return true;
}

FrameMeasurement SweepController::measure(const TwoChannelSamples& samples, double hertz) const {
    FrameSettings s;
    s.frequencyHz = hertz;
    s.timebaseIndex = *timebaseIndex_;
    s.ch1 = {converter_[0], gainIndex_[0]};
    s.ch2 = {converter_[1], gainIndex_[1]};
    if (calibration_)
        correctFor(*calibration_, s);
    if (settings_.roles == ChannelRoles::stimulusCh1)
        return measureFrame(samples, s);
    // The stimulus is the reference of the measurement; its flags still name the inputs. Seen
    // from CH2, CH1 is the one sampled early, and the gain ratio is the other way round.
    TwoChannelSamples swapped{samples.ch2, samples.ch1};
    std::swap(s.ch1, s.ch2);
    s.ch2DelaySamples = -s.ch2DelaySamples;
    s.ch2GainRatio = 1 / s.ch2GainRatio;
    FrameMeasurement m = measureFrame(swapped, s);
    m.flags = swappedChannels(m.flags);
    return m;
}

QCoro::Task<std::optional<TwoChannelSamples>> SweepController::frame() {
    QPointer<SweepController> self(this);
    auto fetching = device_->fetchTrace();
    const DeviceResult<Channels> trace = co_await std::move(fetching);
    if (!self)
        co_return std::nullopt;
    if (!trace) {
        failure_ = trace.failure();
        co_return std::nullopt;
    }
    auto samples = receivedTwoChannelSamples(*trace);
    if (!samples)
        failure_ = DeviceFailure{FailureKind::notFrame, 0,
                                 QStringLiteral("the frame does not carry both channels")};
    co_return samples;
}

QCoro::Task<bool> SweepController::send(QCoro::Task<DeviceResult<Done>> command) {
    QPointer<SweepController> self(this);
    const DeviceResult<Done> answer = co_await std::move(command);
    if (!self)
        co_return false;
    if (!answer && !failure_)
        failure_ = answer.failure();
    co_return answer.ok();
}

QCoro::Task<> SweepController::putBack(Borrowed b) {
    QPointer<SweepController> self(this);
    // Each one on its own: a setting that does not come back leaves the others to try.
    if (b.waveform)
        co_await send(device_->setWaveform(*b.waveform));
    if (!self)
        co_return;
    if (b.frequency)
        co_await send(device_->setFrequency(*b.frequency));
    if (!self)
        co_return;
    if (b.timebase)
        co_await send(device_->setTimebase(*b.timebase));
    if (!self)
        co_return;
    for (int channel = 1; channel <= 2; ++channel) {
        if (const auto& gain = b.gains[static_cast<std::size_t>(channel - 1)])
            co_await send(device_->setVerticalGain(channel, *gain));
        if (!self)
            co_return;
    }
    if (b.selection)
        co_await send(device_->setChannelSelection(*b.selection));
    if (self)
        failure_.reset();
}

} // namespace vesk
