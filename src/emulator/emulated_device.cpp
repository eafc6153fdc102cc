#include "emulated_device.h"

#include "device/scope_tables.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <variant>

namespace vesk::emulator {

namespace {

const QString tracePath = QStringLiteral("/api/v1/scope/trace");
const QString statusPath = QStringLiteral("/api/v1/system/status");
const QString dcPath = QStringLiteral("/api/v1/scope/dc");
const QString calibratePath = QStringLiteral("/api/v1/system/calibrate");
const QString arbitraryPath = QStringLiteral("/api/v1/generator/arbitrary");

constexpr int slotBytes = 256;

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

template <class Table> bool inTable(const Table& table, int value) {
    return indexOf(table, value).has_value();
}

} // namespace

EmulatedDevice::EmulatedDevice(const DeviceSettings& settings)
    : wifi_(settings.wifiState, settings.wifiNetwork, settings.shownAddress) {
    generator_.serialNumber = settings.serialNumber;
    generator_.firmwareVersion = settings.firmwareVersion;
    generator_.calibrationMs = settings.calibrationMs;
    generator_.playsArbitrarySlots = true;
}

bool EmulatedDevice::isTracePath(const QString& path) {
    return path == tracePath;
}

WireResponse EmulatedDevice::handle(const WireRequest& request, std::int64_t nowMs) {
    const QString& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    if (path == tracePath || path == statusPath || path == dcPath) {
        if (!get)
            return methodNotAllowed("GET");
        if (path == tracePath)
            return WireResponse{200, "application/octet-stream", generator_.generateTrace(), {}};
        if (path == statusPath)
            return json(200, generator_.getSystemStatus(nowMs));
        return json(200, generator_.getDCData());
    }
    if (path == calibratePath) {
        if (!post)
            return methodNotAllowed("POST");
        // A request while one runs joins it rather than starting over.
        generator_.startCalibration(nowMs);
        return json(202, QJsonObject{{QStringLiteral("status"), QStringLiteral("calibrating")},
                                     {QStringLiteral("duration_ms"), generator_.calibrationMs}});
    }
    if (path == arbitraryPath) {
        if (!get && !post)
            return methodNotAllowed("GET, POST");
        return arbitrary(request);
    }
    if (path.startsWith(QLatin1String("/api/v1/generator/")) ||
        path.startsWith(QLatin1String("/api/v1/scope/")) ||
        path.startsWith(QLatin1String("/api/v1/digital_pot/"))) {
        return control(request);
    }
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

// The controls: each a GET with one parameter, checked in full before anything changes.
WireResponse EmulatedDevice::control(const WireRequest& request) {
    const QString& path = request.path;
    const bool get = request.method == "GET";
    auto apply = [&](const QString& key, bool whole, auto&& valid, auto&& set) -> WireResponse {
        if (!get)
            return methodNotAllowed("GET");
        const Read read = whole ? wholeNumber(request, key) : number(request, key);
        if (const auto* refused = std::get_if<WireResponse>(&read))
            return *refused;
        const double value = std::get<double>(read);
        if (!valid(value))
            return textResponse(400, key.toLatin1() + " out of range");
        set(value);
        return done();
    };
    const QString value = QStringLiteral("value");
    if (path == QLatin1String("/api/v1/generator/waveform"))
        return apply(
            value, true, [](double v) { return v >= 0 && v <= arbitraryWaveformCode(3); },
            [this](double v) { generator_.waveformType = static_cast<int>(v); });
    if (path == QLatin1String("/api/v1/generator/frequency"))
        return apply(
            QStringLiteral("frequency"), false,
            [](double v) { return v >= minFrequency && v <= maxFrequency; },
            [this](double v) { generator_.frequencyHz = v; });
    if (path == QLatin1String("/api/v1/generator/dc"))
        return apply(
            QStringLiteral("dc"), false, [](double v) { return v >= 0 && v <= maxDcVolts; },
            [this](double v) { generator_.dcVolts = v; });
    if (path == QLatin1String("/api/v1/scope/channel"))
        return apply(
            value, true, [](double v) { return v >= channelBoth && v <= channelCh2Only; },
            [this](double v) { generator_.scopeChannel = static_cast<int>(v); });
    if (path == QLatin1String("/api/v1/scope/sampling_rate"))
        return apply(
            value, true, [](double v) { return inTable(samplingRateCodes, static_cast<int>(v)); },
            [this](double v) { generator_.setSamplingRate(static_cast<int>(v)); });
    for (const int channel : {1, 2})
        if (path == QStringLiteral("/api/v1/digital_pot/ch%1").arg(channel))
            return apply(
                value, true, [](double v) { return inTable(potGainTable, static_cast<int>(v)); },
                [this, channel](double v) {
                    generator_.setVerticalScale(channel, static_cast<int>(v));
                });
    return textResponse(404, "no such endpoint");
}

WireResponse EmulatedDevice::arbitrary(const WireRequest& request) {
    const Read read = wholeNumber(request, QStringLiteral("slot"));
    if (const auto* refused = std::get_if<WireResponse>(&read))
        return *refused;
    const int slot = static_cast<int>(std::get<double>(read));
    if (slot < 0 || slot > 3)
        return textResponse(400, "slot must be 0-3");
    auto& stored = generator_.arbitrarySlots[static_cast<std::size_t>(slot)];
    if (request.method == "GET")
        return WireResponse{200, "application/octet-stream", stored, {}};
    if (request.body.size() != slotBytes)
        return textResponse(400, "a slot takes exactly 256 bytes");
    stored = request.body;
    return json(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                                 {QStringLiteral("slot"), slot},
                                 {QStringLiteral("bytes"), slotBytes}});
}

bool EmulatedDevice::applyTone(const QByteArray& datagram) {
    const QByteArray text = datagram.trimmed();
    if (text.isEmpty() || text.size() > 32)
        return false;
    bool ok = false;
    const double hertz = text.toDouble(&ok);
    // The rest (1 Hz) is a frequency like any other: the generator plays it.
    if (!ok || !std::isfinite(hertz) || hertz < minFrequency || hertz > maxFrequency)
        return false;
    generator_.frequencyHz = hertz;
    return true;
}

} // namespace vesk::emulator
