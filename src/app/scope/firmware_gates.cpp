#include "scope/firmware_gates.h"

#include "common/clock.h"
#include "device/http.h"
#include "device/scope_client.h"
#include "shell/presenter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <stdexcept>

namespace vesk {

namespace {

constexpr int versionTimeLimitMs = 3000;
constexpr int calibrateTimeLimitMs = 5000;
constexpr int calibrationPollMs = 500;
constexpr int calibrationDeadlineMs = 15000;

const QString statusPath = QStringLiteral("/api/v1/system/status");
const QString calibratePath = QStringLiteral("/api/v1/system/calibrate");

int groupNumber(const QRegularExpressionMatch& match, int group) {
    bool ok = false;
    const int value = match.captured(group).toInt(&ok);
    return ok ? value : 0;
}

QString versionForText(const std::optional<QString>& version) {
    return version ? *version : QStringLiteral("an unknown version");
}

// The body as text in the character set the reply declares (UTF-8 when it declares none or one
// Qt does not know).
QString decodeBody(const HttpResponse& response) {
    if (!response.charset.isEmpty()) {
        QStringDecoder declared(response.charset.constData());
        if (declared.isValid())
            return declared.decode(response.body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(response.body);
}

// A gate: the demo device passes; a firmware of at least 2.<minor> passes; anything else is
// explained in a dialog and refused.
QCoro::Task<bool> checkFeature(GateContext context, int minor, QString title, QString before,
                               QString after) {
    if (ScopeClient::isDemo(context.ipAddress))
        co_return true;
    auto read = readFirmwareVersion(context.ipAddress);
    const std::optional<QString> version = co_await std::move(read);
    if (isVersionAtLeast(version, minor))
        co_return true;
    if (context.stillShown()) {
        const QString text = before + versionForText(version) + after;
        auto dialog = context.presenter.showMessage(title, text);
        co_await std::move(dialog);
    }
    co_return false;
}

} // namespace

std::optional<Semver> parseSemver(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("v?(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto match = pattern.match(text->trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return Semver{groupNumber(match, 1), groupNumber(match, 2), groupNumber(match, 3)};
}

bool isVersionAtLeast(const std::optional<QString>& text, int minor) {
    const auto version = parseSemver(text);
    if (!version)
        return false;
    // The patch number never matters.
    const int major = (*version)[0];
    const int versionMinor = (*version)[1];
    return major > 2 || (major == 2 && versionMinor >= minor);
}

std::optional<int> parseMajorVersion(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("v?(\\d+)"));
    const auto match = pattern.match(text->trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int major = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(major) : std::nullopt;
}

QCoro::Task<std::optional<QString>> readFirmwareVersion(QString ipAddress) {
    auto read = ScopeClient::fetchStatus(std::move(ipAddress), versionTimeLimitMs);
    const std::optional<QJsonObject> status = co_await std::move(read);
    const QJsonValue version =
        status ? status->value(QLatin1String("firmware_version")) : QJsonValue();
    if (!version.isString())
        co_return std::nullopt;
    co_return version.toString();
}

QCoro::Task<bool> checkArbSupported(GateContext context) {
    QString title = QStringLiteral("Arbitrary waveform unavailable");
    QString before = QStringLiteral("The arbitrary waveform generator needs firmware v2.1.0 or "
                                    "later. This device is running ");
    QString after = QStringLiteral(". Update the firmware to use ARB.");
    auto check =
        checkFeature(std::move(context), 1, std::move(title), std::move(before), std::move(after));
    co_return co_await std::move(check);
}

QCoro::Task<bool> checkCalibrationSupported(GateContext context) {
    QString title = QStringLiteral("Recalibration unavailable");
    QString before = QStringLiteral(
        "On-demand voltmeter recalibration needs firmware v2.2.0 or later (earlier firmware need "
        "to unplug/replug USB cable to calibrate on-boot.This device is running ");
    QString after = QStringLiteral(". Update the firmware to use this.");
    auto check =
        checkFeature(std::move(context), 2, std::move(title), std::move(before), std::move(after));
    co_return co_await std::move(check);
}

QCoro::Task<bool> checkPianoSupported(GateContext context) {
    auto read = readFirmwareVersion(context.ipAddress);
    const std::optional<QString> version = co_await std::move(read);
    const std::optional<int> major = parseMajorVersion(version);
    if (major && *major >= 2)
        co_return true;
    if (context.stillShown()) {
        const QString text = QStringLiteral("Piano Mode needs firmware v2.0.0 or later (adds the UDP "
                                            "endpoint it depends on). This device is running ") +
                             versionForText(version) +
                             QStringLiteral(". Update the firmware to use Piano Mode.");
        auto dialog = context.presenter.showMessage(QStringLiteral("Piano Mode unavailable"), text);
        co_await std::move(dialog);
    }
    co_return false;
}

QCoro::Task<> runCalibration(GateContext context) {
    auto gate = checkCalibrationSupported(context);
    const bool supported = co_await std::move(gate);
    if (!supported || !context.stillShown())
        co_return;

    QString title = QStringLiteral("Recalibrate ADC?");
    QString question = QStringLiteral("This takes a few seconds and will briefly freeze the live "
                                      "trace while the device recalibrates. Continue?");
    QString yes = QStringLiteral("Recalibrate");
    QString no = QStringLiteral("Cancel");
    auto asked = context.presenter.confirm(title, question, yes, no);
    const bool confirmed = co_await std::move(asked);
    if (!confirmed || !context.stillShown())
        co_return;
    if (ScopeClient::isDemo(context.ipAddress)) {
        context.presenter.showNotice(QStringLiteral("Demo mode: nothing to calibrate."));
        co_return;
    }

    context.presenter.showProgress(QStringLiteral("Calibrating..."));
    // How the calibration ended, in words for the notice.
    QString outcome;
    try {
        HttpRequest start;
        start.method = HttpRequest::Method::post;
        start.url = deviceUrl(context.ipAddress, calibratePath);
        start.timeLimitMs = calibrateTimeLimitMs;
        const HttpResult started = co_await httpRequest(std::move(start));
        if (!context.stillShown())
            co_return;
        if (!started.response)
            throw std::runtime_error(started.error.toStdString());
        const int code = started.response->statusCode;
        if (code != 200 && code != 202)
            throw std::runtime_error("Exception: Device returned " + std::to_string(code));

        // Only an answer that says the device is no longer calibrating is a success: a device
        // still busy at the deadline, or a status that cannot be read, is reported as such.
        const std::int64_t deadline = Scheduler::current().nowMs() + calibrationDeadlineMs;
        outcome = QStringLiteral("Calibration still running after 15 s; check the device.");
        while (Scheduler::current().nowMs() < deadline) {
            auto pause = Scheduler::current().delay(calibrationPollMs, nullptr);
            co_await std::move(pause);
            if (!context.stillShown())
                co_return;
            HttpRequest poll;
            poll.url = deviceUrl(context.ipAddress, statusPath);
            poll.timeLimitMs = versionTimeLimitMs;
            const HttpResult status = co_await httpRequest(std::move(poll));
            if (!context.stillShown())
                co_return;
            if (!status.response)
                throw std::runtime_error(status.error.toStdString());
            if (status.response->statusCode != 200) {
                outcome = QStringLiteral("Calibration status unknown: device returned ") +
                          QString::number(status.response->statusCode);
                break;
            }
            QJsonParseError parseError{};
            const QJsonDocument document =
                QJsonDocument::fromJson(decodeBody(*status.response).toUtf8(), &parseError);
            if (parseError.error != QJsonParseError::NoError)
                throw std::runtime_error("FormatException: " +
                                         parseError.errorString().toStdString());
            if (document.object().value(QLatin1String("calibration_in_progress")) !=
                QJsonValue(true)) {
                outcome = QStringLiteral("Calibration complete.");
                break;
            }
        }
    } catch (const std::exception& e) {
        if (context.stillShown()) {
            context.presenter.closeProgress();
            context.presenter.showNotice(QStringLiteral("Calibration failed: ") +
                                         QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (!context.stillShown())
        co_return;
    context.presenter.closeProgress();
    context.presenter.showNotice(outcome);
}

} // namespace vesk
