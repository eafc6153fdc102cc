#include "device/scope_client.h"

#include "common/debug_log.h"
#include "common/number_format.h"
#include "device/endpoints.h"
#include "device/scope_tables.h"
#include "device/tone_link.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace vesk {

// Coroutines here build every argument of a co_await call in a local first: g++ 12 mishandles
// non-trivial temporaries inside co_await expressions (double destruction, heap corruption).

namespace {

std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

DeviceFailure transportFailure(const HttpResult& result) {
    DeviceFailure failure;
    failure.detail = result.error;
    switch (result.failure) {
    case HttpFailure::timedOut:
        failure.kind = FailureKind::timedOut;
        break;
    case HttpFailure::tooLarge:
        failure.kind = FailureKind::tooLarge;
        break;
    case HttpFailure::refused:
        failure.kind = FailureKind::refused;
        break;
    case HttpFailure::closed:
        failure.kind = FailureKind::closed;
        break;
    case HttpFailure::hostNotFound:
        failure.kind = FailureKind::hostNotFound;
        break;
    case HttpFailure::none:
    case HttpFailure::other:
        failure.kind = FailureKind::unreachable;
        break;
    }
    return failure;
}

namespace {

DeviceFailure statusFailure(int status, QString detail = {}) {
    return DeviceFailure{FailureKind::httpStatus, status, std::move(detail)};
}

DeviceFailure malformed(QString detail) {
    return DeviceFailure{FailureKind::malformed, 0, std::move(detail)};
}

// Reads a JSON object reply. A status other than 200 fails without a word; anything else that is
// not an object fails with one log line with the given prefix.
QCoro::Task<DeviceResult<QJsonObject>> fetchJsonObject(QString ipAddress, QString path,
                                                       QString logPrefix, int timeLimitMs) {
    HttpRequest request;
    request.url = deviceUrl(ipAddress, path);
    request.timeLimitMs = timeLimitMs;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!result.response) {
        debugLog(logPrefix + result.error);
        co_return transportFailure(result);
    }
    if (result.response->statusCode != 200)
        co_return statusFailure(result.response->statusCode);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(result.response->body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const QString why = QStringLiteral("invalid JSON: ") + parseError.errorString() +
                            QStringLiteral(" at offset ") + QString::number(parseError.offset);
        debugLog(logPrefix + why);
        co_return malformed(why);
    }
    if (!document.isObject()) {
        const QString why = QStringLiteral("the reply is not a JSON object");
        debugLog(logPrefix + why);
        co_return malformed(why);
    }
    co_return document.object();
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

QueryParams oneParam(const QString& key, const QString& value) {
    QueryParams params;
    params.append({key, value});
    return params;
}

} // namespace

QCoro::Task<DeviceResult<QJsonObject>> ScopeClient::fetchStatus(int timeLimitMs) {
    QString prefix = QString::fromLatin1("Status Fetch Error: ");
    auto fetch = fetchJsonObject(ipAddress_, endpoints::status, std::move(prefix), timeLimitMs);
    co_return co_await std::move(fetch);
}

QCoro::Task<DeviceResult<DcReading>> ScopeClient::fetchDC() {
    QString prefix = QString::fromLatin1("DC Fetch Error: ");
    auto fetch =
        fetchJsonObject(ipAddress_, endpoints::dcRecord, std::move(prefix), safetyTimeLimitMs);
    const DeviceResult<QJsonObject> record = co_await std::move(fetch);
    if (!record)
        co_return record.failure();
    try {
        co_return readDcRecord(*record);
    } catch (const std::exception& e) {
        debugLog(QString::fromLatin1("DC fetch exception: ") + QString::fromUtf8(e.what()));
        co_return malformed(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<DeviceResult<Channels>> ScopeClient::fetchTrace() {
    HttpRequest request;
    request.url = deviceUrl(ipAddress_, endpoints::trace);
    request.timeLimitMs = traceTimeLimitMs;
    request.maxBodyBytes = traceBodyLimit;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!result.response)
        co_return transportFailure(result);
    if (result.response->statusCode != 200)
        co_return statusFailure(result.response->statusCode);
    try {
        co_return processRawData(result.response->body);
    } catch (const std::out_of_range& e) {
        co_return DeviceFailure{FailureKind::notFrame, 0, QString::fromUtf8(e.what())};
    }
}

QCoro::Task<DeviceResult<Done>> ScopeClient::sendControl(QString path, QueryParams params,
                                                         QString ipAddress) {
    HttpRequest request;
    request.url = deviceUrl(ipAddress, path, params);
    request.timeLimitMs = controlTimeLimitMs;
    const HttpResult result = co_await httpRequest(std::move(request));
    const QString prefix = QStringLiteral("Control Error (") + path + QStringLiteral("): ");
    if (!result.response) {
        debugLog(prefix + result.error);
        co_return transportFailure(result);
    }
    // A device that refuses a value (or a proxy in the way) answers with another status: the
    // setting did not change.
    const int status = result.response->statusCode;
    if (status < 200 || status > 299) {
        debugLog(prefix + QStringLiteral("HTTP status ") + QString::number(status));
        co_return statusFailure(status);
    }
    co_return Done{};
}

QCoro::Task<DeviceResult<Done>> ScopeClient::command(QString path, QueryParams params) {
    // Only locals from here on: nobody waits for a command, so this object may be gone when the
    // device answers.
    const std::shared_ptr<QHash<QString, std::uint64_t>> latest = latestCommands_;
    const QString address = ipAddress_;
    const std::uint64_t number = ++(*latest)[path];
    // A lost command (a dropped connection, a device busy restarting) would otherwise leave the
    // setting as it was without a word; sent again after a newer one, it would undo the newer.
    for (int attempt = 1;; ++attempt) {
        auto sending = sendControl(path, params, address);
        DeviceResult<Done> result = co_await std::move(sending);
        if (result)
            co_return result;
        if (latest->value(path) != number)
            co_return DeviceFailure{FailureKind::superseded, 0,
                                    QStringLiteral("a newer command for the setting was sent")};
        if (attempt == 2)
            co_return result;
    }
}

QCoro::Task<DeviceResult<Done>> ScopeClient::command(const ControlEndpoint& endpoint,
                                                     double value) {
    return command(endpoint.path, oneParam(endpoint.key, endpoint.valueText(value)));
}

QCoro::Task<DeviceResult<Done>> ScopeClient::setWaveform(Waveform waveform) {
    return command(controlEndpoint(Control::waveform), waveformCode(waveform));
}

QCoro::Task<DeviceResult<Done>> ScopeClient::setFrequency(double hertz) {
    return command(controlEndpoint(Control::frequency), hertz);
}

QCoro::Task<DeviceResult<Done>> ScopeClient::setDcLevel(double volts) {
    return command(controlEndpoint(Control::dcLevel), volts);
}

QCoro::Task<DeviceResult<Done>> ScopeClient::setChannelSelection(ChannelSelection selection) {
    return command(controlEndpoint(Control::channelSelection), channelSelectionCode(selection));
}

QCoro::Task<DeviceResult<Done>> ScopeClient::setTimebase(Timebase timebase) {
    return command(controlEndpoint(Control::samplingRate), samplingRateCode(timebase));
}

QCoro::Task<DeviceResult<Done>> ScopeClient::setVerticalGain(int channel, GainStep step) {
    return command(gainEndpoint(channel), potValue(step));
}

QCoro::Task<DeviceResult<Done>> ScopeClient::startCalibration() {
    HttpRequest start;
    start.method = HttpRequest::Method::post;
    start.url = deviceUrl(ipAddress_, endpoints::calibrate);
    start.timeLimitMs = calibrateTimeLimitMs;
    const HttpResult started = co_await httpRequest(std::move(start));
    if (!started.response)
        co_return transportFailure(started);
    const int code = started.response->statusCode;
    if (code != 200 && code != 202)
        co_return statusFailure(code, QStringLiteral("Exception: Device returned ") +
                                          QString::number(code));
    co_return Done{};
}

QCoro::Task<DeviceResult<QJsonObject>> ScopeClient::pollCalibration() {
    HttpRequest poll;
    poll.url = deviceUrl(ipAddress_, endpoints::status);
    poll.timeLimitMs = statusReadTimeLimitMs;
    const HttpResult status = co_await httpRequest(std::move(poll));
    if (!status.response)
        co_return transportFailure(status);
    if (status.response->statusCode != 200)
        co_return statusFailure(status.response->statusCode);
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(decodeBody(*status.response).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        co_return malformed(QStringLiteral("FormatException: ") + parseError.errorString());
    co_return document.object();
}

std::unique_ptr<ToneLink> ScopeClient::makeToneLink(quint16 port) {
    // Tones go to the host the device was reached by, whatever port its HTTP answers on.
    return std::make_unique<ToneLink>(hostAndPort(ipAddress_).host, port);
}

QCoro::Task<DeviceResult<Done>> ScopeClient::probe(int timeLimitMs) {
    HttpRequest request;
    request.url = deviceUrl(ipAddress_, endpoints::status);
    request.timeLimitMs = timeLimitMs;
    const HttpResult result = co_await httpRequest(std::move(request));
    if (!result.response)
        co_return transportFailure(result);
    if (result.response->statusCode != 200)
        co_return statusFailure(result.response->statusCode);
    co_return Done{};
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
