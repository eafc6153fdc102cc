#include "emulated_device.h"

#include "device/scope_tables.h"
#include "signal/ranging.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>
#include <variant>

namespace vesk::emulator {

namespace {

WireResponse json(int status, const QJsonObject& object) {
    return WireResponse{
        status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
}

WireResponse done() {
    return json(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
}

WireResponse methodNotAllowed(const QByteArray& allowed) {
    WireResponse response = textResponse(405, "method not allowed");
    response.extraHeaders.append({"Allow", allowed});
    return response;
}

// A query parameter read as a number, or the 400 answer that says why it is not one.
using Read = std::variant<double, WireResponse>;

Read number(const WireRequest& request, const QString& key) {
    const std::optional<QString> text = request.param(key);
    if (!text)
        return textResponse(400, "missing " + key.toLatin1());
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok)
        return textResponse(400, key.toLatin1() + " is not a number");
    if (!std::isfinite(value))
        return textResponse(400, key.toLatin1() + " is not finite");
    return value;
}

Read wholeNumber(const WireRequest& request, const QString& key) {
    const std::optional<QString> text = request.param(key);
    if (!text)
        return textResponse(400, "missing " + key.toLatin1());
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    if (!ok)
        return textResponse(400, key.toLatin1() + " is not a whole number");
    return static_cast<double>(value);
}

// A command whose value names no setting; the endpoint table's limits keep such values out, so
// this answers only if the table and the value types ever disagree.
QCoro::Task<DeviceResult<Done>> noSuchSetting(Control control, int code) {
    co_return DeviceFailure{FailureKind::malformed, 0,
                            QStringLiteral("control %1 has no setting for %2")
                                .arg(static_cast<int>(control))
                                .arg(code)};
}

// The typed command that a control request stands for, with the value read from it.
QCoro::Task<DeviceResult<Done>> command(Device& device, Control control, double value) {
    const int whole = static_cast<int>(value);
    switch (control) {
    case Control::waveform:
        if (const auto waveform = waveformOfCode(whole))
            return device.setWaveform(*waveform);
        break;
    case Control::frequency:
        return device.setFrequency(value);
    case Control::dcLevel:
        return device.setDcLevel(value);
    case Control::channelSelection:
        if (const auto selection = channelSelectionOfCode(whole))
            return device.setChannelSelection(*selection);
        break;
    case Control::samplingRate:
        if (const auto timebase = timebaseOfCode(whole))
            return device.setTimebase(*timebase);
        break;
    case Control::ch1Gain:
        if (const auto step = gainStepOfPot(whole))
            return device.setVerticalGain(1, *step);
        break;
    case Control::ch2Gain:
        if (const auto step = gainStepOfPot(whole))
            return device.setVerticalGain(2, *step);
        break;
    }
    return noSuchSetting(control, whole);
}

// The simulated device answers in memory: its commands have finished when the call returns, and
// the server, which answers each request before it reads the next, takes the result from there.
// None when a command did not finish at once.
template <class T> std::optional<T> resultNow(QCoro::Task<T> task) {
    std::optional<T> result;
    if (!task.isReady())
        return result;
    auto take = [&]() -> QCoro::Task<> { result = co_await task; };
    auto taking = take();
    return result;
}

WireResponse failed(const std::optional<DeviceResult<Done>>& result) {
    if (!result)
        return textResponse(500, "the simulated device did not answer");
    return textResponse(400, result->failure().detail.toUtf8());
}

} // namespace

EmulatedDevice::EmulatedDevice(const DeviceSettings& settings)
    : wifi_(settings.wifiState, settings.wifiNetwork, settings.shownAddress) {
    MockDataGenerator& generator = device_.generator();
    generator.serialNumber = settings.serialNumber;
    generator.firmwareVersion = settings.firmwareVersion;
    generator.calibrationMs = settings.calibrationMs;
    generator.playsArbitrarySlots = true;
    generator.noiseCounts = settings.noiseCounts;
    if (settings.circuit || settings.skewSamples != 0)
        connectCh2(generator, settings.circuit, settings.skewSamples);
}

bool EmulatedDevice::isTracePath(const QString& path) {
    return path == endpoints::trace;
}

WireResponse EmulatedDevice::handle(const WireRequest& request, std::int64_t nowMs) {
    const QString& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    MockDataGenerator& generator = device_.generator();

    if (path == endpoints::trace || path == endpoints::status || path == endpoints::dcRecord) {
        if (!get)
            return methodNotAllowed("GET");
        if (path == endpoints::trace)
            return WireResponse{200, "application/octet-stream", frame(nowMs), {}};
        if (path == endpoints::status)
            return json(200, generator.getSystemStatus(nowMs));
        return json(200, generator.getDCData());
    }
    if (path == endpoints::calibrate) {
        if (!post)
            return methodNotAllowed("POST");
        // A request while one runs joins it rather than starting over.
        generator.startCalibration(nowMs);
        return json(202, QJsonObject{{QStringLiteral("status"), QStringLiteral("calibrating")},
                                     {QStringLiteral("duration_ms"), generator.calibrationMs}});
    }
    if (path == endpoints::arbitrary) {
        if (!get && !post)
            return methodNotAllowed("GET, POST");
        return arbitrary(request, nowMs);
    }
    if (const ControlEndpoint* endpoint = findControlEndpoint(path))
        return control(*endpoint, request, nowMs);
    if (path == QLatin1String("/") || path == QLatin1String("/save") ||
        path == QLatin1String("/reset") || path == QLatin1String("/api/reset_wifi")) {
        if (!get)
            return methodNotAllowed("GET");
        if (path == QLatin1String("/"))
            return wifi_.page();
        if (path == QLatin1String("/save"))
            return wifi_.save(request);
        return wifi_.reset();
    }
    return textResponse(404, "no such endpoint");
}

int EmulatedDevice::frameIntervalMs() const {
    return vesk::frameIntervalMs(device_.generator().sampleRateIndex);
}

int EmulatedDevice::answerWaitMs(const WireRequest& request, std::int64_t nowMs) const {
    if (request.path != endpoints::trace || request.method != "GET")
        return 0;
    return acquisition_.waitMs(nowMs, frameIntervalMs());
}

QByteArray EmulatedDevice::frame(std::int64_t nowMs) {
    if (acquisition_.takeNewFrame(nowMs, frameIntervalMs()) || latestFrame_.isEmpty())
        latestFrame_ = device_.generator().generateTrace();
    return latestFrame_;
}

// The controls: each a GET with one parameter, checked in full before anything changes.
WireResponse EmulatedDevice::control(const ControlEndpoint& endpoint, const WireRequest& request,
                                     std::int64_t nowMs) {
    if (request.method != "GET")
        return methodNotAllowed("GET");
    const QString key = endpoint.key;
    const Read read = endpoint.whole() ? wholeNumber(request, key) : number(request, key);
    if (const auto* refused = std::get_if<WireResponse>(&read))
        return *refused;
    const double value = std::get<double>(read);
    if (!endpoint.takes(value))
        return textResponse(400, key.toLatin1() + " out of range");
    const auto result = resultNow(command(device_, endpoint.control, value));
    if (!result || !*result)
        return failed(result);
    acquisition_.restart(nowMs);
    return done();
}

WireResponse EmulatedDevice::arbitrary(const WireRequest& request, std::int64_t nowMs) {
    const Read read = wholeNumber(request, endpoints::arbitrarySlotKey);
    if (const auto* refused = std::get_if<WireResponse>(&read))
        return *refused;
    const int slot = static_cast<int>(std::get<double>(read));
    if (slot < 0 || slot > 3)
        return textResponse(400, "slot must be 0-3");
    if (request.method == "GET") {
        const auto samples = resultNow(device_.readArbitrarySlot(slot));
        if (!samples || !*samples)
            return textResponse(500, "the simulated device did not answer");
        return WireResponse{200, "application/octet-stream", **samples, {}};
    }
    if (request.body.size() != Device::arbitrarySamples)
        return textResponse(400, "a slot takes exactly 256 bytes");
    const auto result = resultNow(device_.writeArbitrarySlot(slot, request.body));
    if (!result || !*result)
        return failed(result);
    // The slot may be the waveform being played.
    acquisition_.restart(nowMs);
    return json(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                                 {QStringLiteral("slot"), slot},
                                 {QStringLiteral("bytes"), Device::arbitrarySamples}});
}

bool EmulatedDevice::applyTone(const QByteArray& datagram, std::int64_t nowMs) {
    const QByteArray text = datagram.trimmed();
    if (text.isEmpty() || text.size() > 32)
        return false;
    bool ok = false;
    const double hertz = text.toDouble(&ok);
    // The rest (1 Hz) is a frequency like any other: the generator plays it.
    if (!ok || !controlEndpoint(Control::frequency).takes(hertz))
        return false;
    const auto result = resultNow(command(device_, Control::frequency, hertz));
    if (!result || !*result)
        return false;
    acquisition_.restart(nowMs);
    return true;
}

} // namespace vesk::emulator
