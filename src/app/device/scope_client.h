#pragma once

// Everything the program says to the device: stateless operations that take the device address.
// The address "demo" is answered in memory by the simulator and never opens a socket.

#include "device/http.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <vector>

namespace vesk {

// A failed trace request (time limit, connection failure); the only device error passed upwards.
class DeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Two channels of raw converter counts (0 to 4095), 512 values each, or empty when the frame does
// not carry the channel.
struct Channels {
    std::vector<float> ch1;
    std::vector<float> ch2;
};

struct HostPort {
    QString host;
    int port = 80;
    bool operator==(const HostPort&) const = default;
};

class ScopeClient {
public:
    static constexpr const char* demoAddress = "demo";
    static constexpr int traceTimeLimitMs = 1000;
    static constexpr int arbitraryTimeLimitMs = 5000;
    // The status sync, DC reads and control commands have no limit of their own, but a device that
    // stops answering must not leave requests piling up behind each other for ever.
    static constexpr int safetyTimeLimitMs = 10000;
    static constexpr int frameBytes = 1024;
    // A frame is 1,024 bytes; anything far beyond is not a frame.
    static constexpr qint64 traceBodyLimit = 64 * 1024;
    static constexpr int arbitrarySamples = 256;
    // The upload's reply: however slowly a device sends it, it is decided on after 15 s and
    // 64 KiB at most.
    static constexpr int uploadReplyLimitMs = 15000;
    static constexpr qsizetype uploadReplyMaxBytes = 64 * 1024;

    static bool isDemo(const QString& ipAddress) { return ipAddress == QLatin1String(demoAddress); }

    // GET /api/v1/system/status: the JSON object on 200; none on another status (silently) or on a
    // failure (logged "Status Fetch Error: ...").
    // The screens that wait for the answer (device information, firmware checks) give it 3 s.
    static QCoro::Task<std::optional<QJsonObject>> fetchStatus(QString ipAddress,
                                                               int timeLimitMs = safetyTimeLimitMs);
    // GET /api/v1/scope/dc, like fetchStatus; failures are logged "DC Fetch Error: ...".
    static QCoro::Task<std::optional<QJsonObject>> fetchDC(QString ipAddress);
    // GET /api/v1/scope/trace within 1 s. Throws DeviceError on a time-out or connection failure.
    static QCoro::Task<HttpResponse> fetchTrace(QString ipAddress);
    // GET path?params; the reply is ignored. Failures are logged "Control Error (path): ...".
    static QCoro::Task<> sendControl(QString path, QueryParams params, QString ipAddress);

    // Decodes a trace frame. Throws std::out_of_range for a body shorter than 1024 bytes.
    static Channels processRawData(const QByteArray& body);

    // Writes an arbitrary-waveform slot over a raw TCP connection; true when the device answered
    // 200. Throws std::invalid_argument for a slot outside 0-3 or a payload that is not 256 bytes.
    static QCoro::Task<bool> uploadArbitraryWaveform(int slot, QByteArray samples,
                                                     QString ipAddress);
    // Reads a slot: its 256 bytes, or none. Throws std::invalid_argument for a bad slot.
    static QCoro::Task<std::optional<QByteArray>> fetchArbitraryWaveform(int slot,
                                                                         QString ipAddress);

    static HostPort hostAndPort(const QString& ipAddress);
};

// The raw upload request: header and the samples in one buffer; none when the host name cannot
// be written in ASCII.
std::optional<QByteArray> arbitraryUploadRequest(const QString& host, int slot,
                                                 const QByteArray& samples);
QString arbitraryUploadPath(int slot);
// The status code in the first line of an upload reply ("HTTP/1.0" or "HTTP/1.1" and digits).
std::optional<int> parseUploadStatus(const QString& replyText);

} // namespace vesk
