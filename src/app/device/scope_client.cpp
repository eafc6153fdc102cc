#include "device/scope_client.h"

#include "common/debug_log.h"
#include "device/mock_data_generator.h"
#include "device/scope_tables.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace vesk {

// Coroutines here build every argument of a co_await call in a local first: g++ 12 mishandles
// non-trivial temporaries inside co_await expressions (double destruction, heap corruption).

namespace {

const QString statusPath = QStringLiteral("/api/v1/system/status");
const QString dcPath = QStringLiteral("/api/v1/scope/dc");
const QString tracePath = QStringLiteral("/api/v1/scope/trace");

// Reads a JSON object reply. Status other than 200: none without a word. Anything else that is not
// an object: one log line with the given prefix.
QCoro::Task<std::optional<QJsonObject>> fetchJsonObject(QString ipAddress, QString path,
                                                        QString logPrefix, int timeLimitMs) {
    HttpRequest request;
    request.url = deviceUrl(ipAddress, path);
    request.timeLimitMs = timeLimitMs;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!result.response) {
        debugLog(logPrefix + result.error);
        co_return std::nullopt;
    }
    if (result.response->statusCode != 200)
        co_return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(result.response->body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        debugLog(logPrefix + QStringLiteral("invalid JSON: ") + parseError.errorString() +
                 QStringLiteral(" at offset ") + QString::number(parseError.offset));
        co_return std::nullopt;
    }
    if (!document.isObject()) {
        debugLog(logPrefix + QStringLiteral("the reply is not a JSON object"));
        co_return std::nullopt;
    }
    co_return document.object();
}

std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A finite number; "inf" and "nan" read as numbers to Qt but are none to the device.
std::optional<double> floatingNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> param(const QueryParams& params, const QString& key) {
    for (const auto& [k, v] : params)
        if (k == key)
            return v;
    return std::nullopt;
}

// Applies a control command to the simulator; paths are compared exactly, first match wins.
void applyDemoControl(const QString& path, const QueryParams& params) {
    auto& mock = MockDataGenerator::instance();
    auto bad = [&](const QString& text) {
        debugLog(QStringLiteral("Control Error (") + path + QStringLiteral("): not a number: ") +
                 text);
    };
    auto withWhole = [&](const QString& key, auto apply) {
        if (const auto text = param(params, key)) {
            if (const auto n = wholeNumber(*text))
                apply(*n);
            else
                bad(*text);
        }
    };
    auto withFloat = [&](const QString& key, auto apply) {
        if (const auto text = param(params, key)) {
            if (const auto n = floatingNumber(*text))
                apply(*n);
            else
                bad(*text);
        }
    };
    const QString value = QStringLiteral("value");
    if (path == QLatin1String("/api/v1/generator/waveform"))
        withWhole(value, [&](int n) { mock.waveformType = n; });
    else if (path == QLatin1String("/api/v1/generator/frequency"))
        withFloat(QStringLiteral("frequency"), [&](double f) { mock.frequencyHz = f; });
    else if (path == QLatin1String("/api/v1/scope/channel"))
        withWhole(value, [&](int n) { mock.scopeChannel = n; });
    else if (path == QLatin1String("/api/v1/scope/sampling_rate"))
        withWhole(value, [&](int n) { mock.setSamplingRate(n); });
    else if (path == QLatin1String("/api/v1/digital_pot/ch1"))
        withWhole(value, [&](int n) { mock.setVerticalScale(1, n); });
    else if (path == QLatin1String("/api/v1/digital_pot/ch2"))
        withWhole(value, [&](int n) { mock.setVerticalScale(2, n); });
    else if (path == QLatin1String("/api/v1/generator/dc"))
        withFloat(QStringLiteral("dc"), [&](double v) { mock.dcVolts = v; });
}

} // namespace

QCoro::Task<std::optional<QJsonObject>> ScopeClient::fetchStatus(QString ipAddress,
                                                                 int timeLimitMs) {
    if (isDemo(ipAddress))
        co_return MockDataGenerator::instance().getSystemStatus();
    QString prefix = QString::fromLatin1("Status Fetch Error: ");
    auto fetch = fetchJsonObject(std::move(ipAddress), statusPath, std::move(prefix), timeLimitMs);
    co_return co_await std::move(fetch);
}

QCoro::Task<std::optional<QJsonObject>> ScopeClient::fetchDC(QString ipAddress) {
    if (isDemo(ipAddress))
        co_return MockDataGenerator::instance().getDCData();
    QString prefix = QString::fromLatin1("DC Fetch Error: ");
    auto fetch =
        fetchJsonObject(std::move(ipAddress), dcPath, std::move(prefix), safetyTimeLimitMs);
    co_return co_await std::move(fetch);
}

QCoro::Task<HttpResponse> ScopeClient::fetchTrace(QString ipAddress) {
    if (isDemo(ipAddress))
        co_return HttpResponse{200, MockDataGenerator::instance().generateTrace()};
    HttpRequest request;
    request.url = deviceUrl(ipAddress, tracePath);
    request.timeLimitMs = traceTimeLimitMs;
    request.maxBodyBytes = traceBodyLimit;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!result.response)
        throw DeviceError(result.error.toStdString());
    co_return *result.response;
}

QCoro::Task<> ScopeClient::sendControl(QString path, QueryParams params, QString ipAddress) {
    if (isDemo(ipAddress)) {
        applyDemoControl(path, params);
        co_return;
    }
    HttpRequest request;
    request.url = deviceUrl(ipAddress, path, params);
    request.timeLimitMs = safetyTimeLimitMs;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!result.response)
        debugLog(QStringLiteral("Control Error (") + path + QStringLiteral("): ") + result.error);
}

HostPort ScopeClient::hostAndPort(const QString& ipAddress) {
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString rest = ipAddress;
    rest.remove(scheme);
    if (rest.startsWith(QLatin1Char('['))) {
        // A bracketed IPv6 address, optionally with a port after the bracket.
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString host = rest.mid(1, close - 1);
            const QString after = rest.mid(close + 1);
            if (after.startsWith(QLatin1Char(':')))
                if (const auto port = wholeNumber(after.mid(1)))
                    return {host, *port};
            return {host, 80};
        }
    }
    const QStringList pieces = rest.split(QLatin1Char(':'));
    if (pieces.size() == 2) {
        if (const auto port = wholeNumber(pieces[1]))
            return {pieces[0], *port};
    }
    return {rest, 80};
}

} // namespace vesk
