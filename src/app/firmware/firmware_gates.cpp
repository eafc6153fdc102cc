#include "firmware/firmware_gates.h"

#include "common/clock.h"
#include "common/json_text.h"
#include "shell/presenter.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>

namespace vesk {

namespace {

constexpr int calibrationPollMs = 500;
constexpr int calibrationDeadlineMs = 15000;

// What the device said of calibration_in_progress, for the notice.
QString describeInProgress(const QJsonValue& value) {
    if (value.isUndefined())
        return QCoreApplication::translate("FirmwareGates",
                                           "device returned no calibration_in_progress");
    return QCoreApplication::translate("FirmwareGates",
                                       "device returned calibration_in_progress %1")
        .arg(jsonText(value).left(40));
}

QString versionForText(const std::optional<QString>& version) {
    return version ? *version : QCoreApplication::translate("FirmwareGates", "an unknown version");
}

// What a refused gate says: its title, and its text with %1 for the version the device runs.
struct Refusal {
    const char* title;
    const char* text;
};

Refusal refusalOf(Feature feature) {
    switch (feature) {
    case Feature::arbitraryWaveforms:
        return {QT_TRANSLATE_NOOP("FirmwareGates", "Arbitrary waveform unavailable"),
                QT_TRANSLATE_NOOP("FirmwareGates",
                                  "The arbitrary waveform generator needs firmware v2.1.0 or "
                                  "later. This device is running %1. Update the firmware to "
                                  "use ARB.")};
    case Feature::calibration:
        return {QT_TRANSLATE_NOOP("FirmwareGates", "Recalibration unavailable"),
                QT_TRANSLATE_NOOP("FirmwareGates",
                                  "On-demand voltmeter recalibration needs firmware v2.2.0 or "
                                  "later (earlier firmware need to unplug/replug USB cable to "
                                  "calibrate on-boot.This device is running %1. Update the "
                                  "firmware to use this.")};
    case Feature::piano:
        break;
    }
    return {QT_TRANSLATE_NOOP("FirmwareGates", "Piano Mode unavailable"),
            QT_TRANSLATE_NOOP("FirmwareGates",
                              "Piano Mode needs firmware v2.0.0 or later (adds the UDP "
                              "endpoint it depends on). This device is running %1. Update the "
                              "firmware to use Piano Mode.")};
}

// A gate: a device that has the feature passes; anything else is explained in a dialog and
// refused.
QCoro::Task<bool> checkFeature(GateContext context, Feature feature) {
    auto asking = context.device->supports(feature);
    const FeatureSupport support = co_await std::move(asking);
    if (support.supported)
        co_return true;
    if (context.stillShown()) {
        const Refusal refusal = refusalOf(feature);
        const QString title = QCoreApplication::translate("FirmwareGates", refusal.title);
        const QString text = QCoreApplication::translate("FirmwareGates", refusal.text)
                                 .arg(versionForText(support.firmwareVersion));
        auto dialog = context.presenter.showMessage(title, text);
        co_await std::move(dialog);
    }
    co_return false;
}

} // namespace

QCoro::Task<bool> checkArbSupported(GateContext context) {
    return checkFeature(std::move(context), Feature::arbitraryWaveforms);
}

QCoro::Task<bool> checkCalibrationSupported(GateContext context) {
    return checkFeature(std::move(context), Feature::calibration);
}

QCoro::Task<bool> checkPianoSupported(GateContext context) {
    return checkFeature(std::move(context), Feature::piano);
}

QCoro::Task<> runCalibration(GateContext context) {
    auto gate = checkCalibrationSupported(context);
    const bool supported = co_await std::move(gate);
    if (!supported || !context.stillShown())
        co_return;

    QString title = QCoreApplication::translate("FirmwareGates", "Recalibrate ADC?");
    QString question = QCoreApplication::translate(
        "FirmwareGates", "This takes a few seconds and will briefly freeze the live trace "
                         "while the device recalibrates. Continue?");
    QString yes = QCoreApplication::translate("FirmwareGates", "Recalibrate");
    QString no = QCoreApplication::translate("FirmwareGates", "Cancel");
    auto asked = context.presenter.confirm(title, question, yes, no);
    const bool confirmed = co_await std::move(asked);
    if (!confirmed || !context.stillShown())
        co_return;

    if (!context.device->hasCalibration()) {
        context.presenter.showNotice(
            QCoreApplication::translate("FirmwareGates", "Demo mode: nothing to calibrate."));
        co_return;
    }

    context.presenter.showProgress(QCoreApplication::translate("FirmwareGates", "Calibrating..."));
    const auto fail = [&](const DeviceFailure& failure) {
        context.presenter.closeProgress();
        context.presenter.showNotice(
            QCoreApplication::translate("FirmwareGates", "Calibration failed: %1")
                .arg(failure.detail));
    };
    auto starting = context.device->startCalibration();
    const DeviceResult<Done> started = co_await std::move(starting);
    if (!context.stillShown())
        co_return;
    if (!started) {
        fail(started.failure());
        co_return;
    }

    // Only an answer that says the device is no longer calibrating is a success: a device still
    // busy at the deadline, or a status that cannot be read, is reported as such.
    const std::int64_t deadline = Scheduler::current().nowMs() + calibrationDeadlineMs;
    QString outcome = QCoreApplication::translate(
        "FirmwareGates", "Calibration still running after 15 s; check the device.");
    while (Scheduler::current().nowMs() < deadline) {
        auto pause = Scheduler::current().delay(calibrationPollMs, nullptr);
        co_await std::move(pause);
        if (!context.stillShown())
            co_return;
        auto polling = context.device->pollCalibration();
        const DeviceResult<QJsonObject> status = co_await std::move(polling);
        if (!context.stillShown())
            co_return;
        if (!status && status.failure().kind == FailureKind::httpStatus) {
            outcome = QCoreApplication::translate("FirmwareGates",
                                                  "Calibration status unknown: device returned %1")
                          .arg(status.failure().httpStatus);
            break;
        }
        if (!status) {
            fail(status.failure());
            co_return;
        }
        // Only a boolean false says the device is done; true goes on polling; anything else is
        // not an answer the program can take as either.
        const QJsonValue calibrating = status->value(QLatin1String("calibration_in_progress"));
        if (calibrating == QJsonValue(true))
            continue;
        if (calibrating == QJsonValue(false))
            outcome = QCoreApplication::translate("FirmwareGates", "Calibration complete.");
        else
            outcome = QCoreApplication::translate("FirmwareGates", "Calibration status unknown: %1")
                          .arg(describeInProgress(calibrating));
        break;
    }
    context.presenter.closeProgress();
    context.presenter.showNotice(outcome);
}

} // namespace vesk
