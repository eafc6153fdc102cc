#include "response/response_screen_state.h"

#include "common/debug_log.h"
#include "common/number_format.h"
#include "common/save_file.h"
#include "response/sweep_csv.h"
#include "response/through_calibration_file.h"
#include "shell/presenter.h"

#include <QBuffer>
#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Called at each point measured, so that a sweep that measures nothing (one the device refuses at
// its first command) leaves the sweep before in place, and one stopped or failed keeps its points.
void keepSweep(const LastSweep& last, const SweepController& sweep) {
    if (last)
        *last = SweepRecord{sweep.settings(), sweep.points()};
}

} // namespace

ResponseScreenState::ResponseScreenState(const ScreenContext& context, ResponseRoute route,
                                         QObject* parent)
    : QObject(parent), context_(context), route_(std::move(route)),
      sweep_(new SweepController(route_.device, this)) {
    if (route_.lastSweep && *route_.lastSweep && sweep_->show(**route_.lastSweep)) {
        settings_ = sweep_->settings();
        readouts_ = readSweep(sweep_->points());
        if (!sweep_->points().empty())
            cursor_ = static_cast<int>(sweep_->points().size()) - 1;
    }
    connect(sweep_, &SweepController::pointMeasured, this, [this](int index) {
        // A calibration measures the inputs, not the circuit: the measurement stays the one kept.
        if (!calibrating_)
            keepSweep(route_.lastSweep, *sweep_);
        readouts_ = readSweep(sweep_->points());
        // The cursor follows the newest point until the user moves it.
        if (!cursor_ || *cursor_ == index - 1)
            cursor_ = index;
        emit changed();
    });
    connect(sweep_, &SweepController::stateChanged, this, &ResponseScreenState::changed);
    knowCalibration();
}

ResponseScreenState::~ResponseScreenState() {
    close();
}

QString ResponseScreenState::formatHz(double hz) {
    if (hz >= 1000)
        return tr("%1 kHz").arg(formatSignificant(hz / 1000, 3));
    return tr("%1 Hz").arg(formatSignificant(hz, 3));
}

void ResponseScreenState::setStartHz(double hz) {
    settings_.startHz = hz;
    settingsEdited();
}
void ResponseScreenState::setStopHz(double hz) {
    settings_.stopHz = hz;
    settingsEdited();
}
void ResponseScreenState::setPoints(int points) {
    settings_.points = points;
    settingsEdited();
}
void ResponseScreenState::setFramesPerPoint(int frames) {
    settings_.framesPerPoint = frames;
    settingsEdited();
}
void ResponseScreenState::setRoles(ChannelRoles roles) {
    settings_.roles = roles;
    settingsEdited();
}

void ResponseScreenState::settingsEdited() {
    emit changed();
}

void ResponseScreenState::startOrStop() {
    if (sweep_->running()) {
        sweep_->stop();
        return;
    }
    runSweep();
}

QCoro::Task<> ResponseScreenState::runSweep() {
    QPointer<ResponseScreenState> self(this);
    if (const auto problem = sweepSettingsProblem(settings_)) {
        context_.presenter.showNotice(*problem);
        co_return;
    }
    // A sweep started before the calibration was read would run uncorrected.
    auto knowing = knowCalibration();
    co_await std::move(knowing);
    if (!self || !open_)
        co_return;
    // The sweep before becomes the comparison, the one before that goes. (The sweep may measure
    // its first points before run() returns.)
    if (!sweep_->points().empty())
        previous_ = sweep_->points();
    readouts_ = {};
    cursor_.reset();
    auto running = sweep_->run(settings_);
    emit changed();
    const SweepOutcome outcome = co_await std::move(running);
    if (!self || !open_)
        co_return;
    if (outcome.end == SweepEnd::failed)
        context_.presenter.showNotice(
            tr("The sweep stopped: %1. The points measured so far are kept.").arg(outcome.reason));
    else if (outcome.end == SweepEnd::refused)
        context_.presenter.showNotice(outcome.reason);
    emit changed();
}

QCoro::Task<> ResponseScreenState::knowCalibration() {
    QPointer<ResponseScreenState> self(this);
    if (serial_)
        co_return;
    auto reading = route_.device->serialNumber();
    const DeviceResult<QString> serial = co_await std::move(reading);
    // Unread, it is asked for again before the next sweep.
    if (!self || !open_ || serial_ || !serial)
        co_return;
    serial_ = *serial;
    const ThroughCalibrationStore::Loaded loaded = ThroughCalibrationStore::load(*serial_);
    if (!loaded.problem.isEmpty()) {
        calibrationProblem_ = loaded.problem;
        debugLog(QStringLiteral("Frequency response: the calibration in %1 is not used: %2")
                     .arg(ThroughCalibrationStore::pathFor(*serial_), loaded.problem));
        context_.presenter.showNotice(unusableCalibrationNotice(loaded.problem));
    }
    if (loaded.calibration && !sweep_->running()) {
        sweep_->setCalibration(loaded.calibration);
        calibrationKept_ = true;
    }
    emit changed();
}

void ResponseScreenState::calibrate() {
    if (sweep_->running() || calibrating_)
        return;
    runCalibration();
}

QCoro::Task<> ResponseScreenState::runCalibration() {
    QPointer<ResponseScreenState> self(this);
    const SweepSettings& settings = settings_;
    if (const auto problem = sweepSettingsProblem(settings)) {
        context_.presenter.showNotice(*problem);
        co_return;
    }
    calibrating_ = true;
    emit changed();
    auto asking = context_.presenter.confirm(
        tr("Calibrate: connect both inputs to the generator"),
        tr("Connect CH1 and CH2 both to the generator's output, nothing else. A sweep from %1 to "
           "%2 then measures how the inputs differ, and later sweeps are corrected for it.")
            .arg(formatHz(settings.startHz), formatHz(settings.stopHz)),
        tr("Calibrate"), tr("Cancel"));
    const bool confirmed = co_await std::move(asking);
    if (!self || !open_)
        co_return;
    const auto giveUp = [this] {
        calibrating_ = false;
        emit changed();
    };
    if (!confirmed || sweep_->running()) {
        giveUp();
        co_return;
    }
    auto knowing = knowCalibration();
    co_await std::move(knowing);
    if (!self || !open_)
        co_return;
    if (sweep_->running()) {
        giveUp();
        co_return;
    }
    if (!sweep_->points().empty())
        previous_ = sweep_->points();
    readouts_ = {};
    cursor_.reset();
    auto running = sweep_->calibrate(settings);
    emit changed();
    CalibrationRun run = co_await std::move(running);
    if (!self || !open_)
        co_return;
    calibrating_ = false;
    if (auto* taken = std::get_if<ThroughCalibration>(&run.calibration)) {
        calibrationTaken(std::move(*taken));
        emit changed();
        co_return;
    }
    const SweepOutcome& outcome = run.outcome;
    const QString why = std::get<QString>(run.calibration);
    if (outcome.end == SweepEnd::failed)
        context_.presenter.showNotice(
            tr("The calibration sweep stopped: %1. The calibration is as it was.").arg(why));
    else if (outcome.end == SweepEnd::stopped)
        context_.presenter.showNotice(tr("Calibration stopped. The calibration is as it was."));
    else
        context_.presenter.showNotice(why);
    emit changed();
}

void ResponseScreenState::calibrationTaken(ThroughCalibration calibration) {
    sweep_->setCalibration(calibration);
    calibrationProblem_.clear();
    calibrationKept_ = false;
    if (!serial_ || serial_->isEmpty()) {
        context_.presenter.showNotice(
            tr("Calibrated for as long as this screen is open: the device gives no serial "
               "number to keep the calibration under."));
        return;
    }
    if (const auto error = ThroughCalibrationStore::save(*serial_, calibration)) {
        debugLog(QStringLiteral("Frequency response: the calibration cannot be kept: ") + *error);
        context_.presenter.showNotice(tr("Calibrated, but not kept for later: %1").arg(*error));
        return;
    }
    calibrationKept_ = true;
    context_.presenter.showNotice(tr("Calibrated: later sweeps are corrected for the inputs."));
}

void ResponseScreenState::clearCalibration() {
    if (sweep_->running() || calibrating_ || !canClearCalibration())
        return;
    sweep_->setCalibration(std::nullopt);
    calibrationKept_ = false;
    calibrationProblem_.clear();
    if (serial_ && !serial_->isEmpty()) {
        if (const auto error = ThroughCalibrationStore::clear(*serial_))
            context_.presenter.showNotice(
                tr("The kept calibration cannot be removed: %1").arg(*error));
    }
    emit changed();
}

bool ResponseScreenState::canClearCalibration() const {
    return sweep_->calibration() || !calibrationProblem_.isEmpty();
}

QString ResponseScreenState::calibrationText() const {
    if (calibrating_ && sweep_->running())
        return tr("Calibrating…");
    if (const auto& c = sweep_->calibration()) {
        const QString date = c->date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        return calibrationKept_ ? tr("Calibrated on %1").arg(date)
                                : tr("Calibrated on %1, not kept").arg(date);
    }
    if (!calibrationProblem_.isEmpty())
        return tr("Not calibrated: the kept calibration cannot be used");
    return tr("Not calibrated");
}

QString ResponseScreenState::progressText() const {
    if (!sweep_->running())
        return {};
    if (sweep_->stopping())
        return tr("Putting the device's settings back…");
    const SweepProgress p = sweep_->progress();
    const QString point = tr("Point %1 of %2").arg(std::min(p.done + 1, p.total)).arg(p.total);
    if (!p.secondsLeft)
        return point;
    return tr("%1, about %2 s left").arg(point).arg(std::lround(std::ceil(*p.secondsLeft)));
}

QStringList ResponseScreenState::readoutLines() const {
    const SweepReadouts& r = readouts_;
    QStringList lines;
    const auto db = [](double v) { return formatFixed(v, 2); };
    if (r.passbandGainDb)
        lines << tr("Pass band: %1 dB").arg(db(*r.passbandGainDb));
    if (!points().empty()) {
        QStringList corners;
        for (const double hz : r.cornersHz)
            corners << formatHz(hz);
        lines << (corners.isEmpty() ? tr("-3 dB: not within the sweep")
                                    : tr("-3 dB: %1").arg(corners.join(tr(" and "))));
    }
    if (r.slopeDbPerDecade)
        lines << tr("Slope: %1 dB/decade").arg(formatFixed(*r.slopeDbPerDecade, 1));
    if (r.peak) {
        QString peak =
            tr("Peak: %1 dB at %2").arg(db(r.peak->gainDb), formatHz(r.peak->frequencyHz));
        if (r.peak->q)
            peak = tr("%1, Q %2").arg(peak, formatSignificant(*r.peak->q, 3));
        lines << peak;
    }
    if (r.phaseCrossing)
        lines << (r.phaseCrossing->degrees < 0 ? tr("Phase -90°: %1") : tr("Phase +90°: %1"))
                     .arg(formatHz(r.phaseCrossing->frequencyHz));
    return lines;
}

void ResponseScreenState::setCursor(int index) {
    if (points().empty())
        return;
    const int clamped = std::clamp(index, 0, static_cast<int>(points().size()) - 1);
    if (cursor_ == clamped)
        return;
    cursor_ = clamped;
    emit changed();
}

void ResponseScreenState::moveCursor(int steps) {
    if (points().empty())
        return;
    setCursor(cursor_ ? *cursor_ + steps : (steps > 0 ? 0 : static_cast<int>(points().size()) - 1));
}

QString ResponseScreenState::cursorText() const {
    if (!cursor_ || *cursor_ >= static_cast<int>(points().size()))
        return {};
    const ResponsePoint& p = points()[static_cast<std::size_t>(*cursor_)];
    QString text =
        tr("%1: %2 dB, %3°")
            .arg(formatHz(p.frequencyHz), formatFixed(p.gainDb, 2), formatFixed(p.phaseDeg, 1));
    QStringList flags;
    for (const std::string_view name : flagNames(p.flags))
        flags << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    if (!flags.isEmpty())
        text = tr("%1 (%2)").arg(text, flags.join(QStringLiteral(", ")));
    return text;
}

QCoro::Task<> ResponseScreenState::save(QString title, QString stem, QString extension,
                                        QByteArray bytes) {
    QPointer<ResponseScreenState> self(this);
    const QString suggested = stem + QLatin1Char('_') +
                              QString::number(QDateTime::currentMSecsSinceEpoch()) +
                              QLatin1Char('.') + extension;
    auto saving = saveThroughDialog(title, suggested, extension, std::move(bytes));
    const SaveOutcome outcome = co_await std::move(saving);
    if (!self || !open_ || outcome.kind == SaveOutcome::Kind::cancelled)
        co_return;
    if (outcome.kind == SaveOutcome::Kind::failed) {
        debugLog(QStringLiteral("Frequency response Save Error: ") + outcome.error);
        context_.presenter.showNotice(
            tr("Error saving %1: %2").arg(extension.toUpper(), outcome.error));
        co_return;
    }
    context_.presenter.showNotice(tr("Saved to %1").arg(outcome.path));
}

QCoro::Task<> ResponseScreenState::saveCsv() {
    if (points().empty()) {
        context_.presenter.showNotice(tr("No data to save!"));
        co_return;
    }
    auto saving = save(tr("Save frequency response as CSV"), QStringLiteral("frequency_response"),
                       QStringLiteral("csv"), sweepCsv(points()).toUtf8());
    co_await std::move(saving);
}

QCoro::Task<> ResponseScreenState::savePng(QImage image) {
    if (image.isNull())
        co_return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto saving = save(tr("Save frequency response as PNG"), QStringLiteral("frequency_response"),
                       QStringLiteral("png"), png);
    co_await std::move(saving);
}

void ResponseScreenState::close() {
    if (!std::exchange(open_, false))
        return;
    auto onClosed = std::move(route_.onClosed);
    if (!sweep_->running()) {
        if (onClosed)
            onClosed();
        return;
    }
    // The sweep outlives the screen until the device has its settings back.
    SweepController* sweep = sweep_;
    sweep->disconnect(this);
    sweep->setParent(nullptr);
    if (!calibrating_)
        connect(sweep, &SweepController::pointMeasured, sweep,
                [sweep, last = route_.lastSweep] { keepSweep(last, *sweep); });
    connect(sweep, &SweepController::finished, sweep, [sweep, onClosed] {
        if (onClosed)
            onClosed();
        sweep->deleteLater();
    });
    sweep->stop();
}

} // namespace vesk
