#pragma once

// The network device: everything the program says to a device on the network, over HTTP, the raw
// slot upload (arbitrary_transfer.cpp) and UDP tones. Between operations it keeps the address and
// the number of the latest command for each setting (so that a failed command is not sent again
// once a newer one for its setting went out).

#include "device/device.h"
#include "device/http.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>

namespace vesk {

struct ControlEndpoint;

struct HostPort {
    QString host;
    int port = 80;
    bool operator==(const HostPort&) const = default;
};

class ScopeClient : public Device {
public:
    static constexpr int frameBytes = 1024;
    // A frame is 1,024 bytes; anything far beyond is not a frame.
    static constexpr qint64 traceBodyLimit = 64 * 1024;
    // The upload's reply: however slowly a device sends it, it is decided on after 15 s and
    // 64 KiB at most.
    static constexpr int uploadReplyLimitMs = 15000;
    static constexpr qsizetype uploadReplyMaxBytes = 64 * 1024;

    explicit ScopeClient(QString ipAddress) : ipAddress_(std::move(ipAddress)) {}

    QString address() const override { return ipAddress_; }

    // GET /api/v1/scope/trace within 1 s. A status other than 200 is a failure without a log
    // line; a body shorter than a frame is FailureKind::notFrame.
    QCoro::Task<DeviceResult<Channels>> fetchTrace() override;
    // GET /api/v1/system/status: the JSON object on 200. Another status fails silently; anything
    // else is logged "Status Fetch Error: ...".
    QCoro::Task<DeviceResult<QJsonObject>> fetchStatus(int timeLimitMs) override;
    // GET /api/v1/scope/dc, like fetchStatus; failures are logged "DC Fetch Error: ...".
    QCoro::Task<DeviceResult<DcReading>> fetchDC() override;

    QCoro::Task<DeviceResult<Done>> setWaveform(Waveform waveform) override;
    QCoro::Task<DeviceResult<Done>> setFrequency(double hertz) override;
    QCoro::Task<DeviceResult<Done>> setDcLevel(double volts) override;
    QCoro::Task<DeviceResult<Done>> setChannelSelection(ChannelSelection selection) override;
    QCoro::Task<DeviceResult<Done>> setTimebase(Timebase timebase) override;
    QCoro::Task<DeviceResult<Done>> setVerticalGain(int channel, GainStep step) override;

    // The slot upload over a raw TCP connection; done when the device answered 200.
    QCoro::Task<DeviceResult<Done>> writeArbitrarySlot(int slot, QByteArray samples) override;
    QCoro::Task<DeviceResult<QByteArray>> readArbitrarySlot(int slot) override;

    bool hasCalibration() const override { return true; }
    QCoro::Task<DeviceResult<Done>> startCalibration() override;
    QCoro::Task<DeviceResult<QJsonObject>> pollCalibration() override;

    std::unique_ptr<ToneLink> makeToneLink(quint16 port) override;

    // GET /api/v1/system/status: done on a 200 answer, whatever its body; no log line either way.
    QCoro::Task<DeviceResult<Done>> probe(int timeLimitMs) override;

    // GET path?params within controlTimeLimitMs, sent once; done on a 2xx answer, whatever its
    // body. Failures are logged "Control Error (path): ...".
    static QCoro::Task<DeviceResult<Done>> sendControl(QString path, QueryParams params,
                                                       QString ipAddress);
    // Decodes a trace frame. Throws std::out_of_range for a body shorter than 1024 bytes.
    static Channels processRawData(const QByteArray& body);
    static HostPort hostAndPort(const QString& ipAddress);

private:
    // One command for the setting behind the path, sent once more when it failed and is still the
    // latest for its setting.
    QCoro::Task<DeviceResult<Done>> command(QString path, QueryParams params);
    QCoro::Task<DeviceResult<Done>> command(const ControlEndpoint& endpoint, double value);

    QString ipAddress_;
    // The number of the latest command per path. Shared with the commands on their way, which
    // nobody waits for and which may outlive this object.
    std::shared_ptr<QHash<QString, std::uint64_t>> latestCommands_ =
        std::make_shared<QHash<QString, std::uint64_t>>();
};

// A failure of a request that brought no HTTP answer, in the device's terms.
DeviceFailure transportFailure(const HttpResult& result);

// The raw upload request: header and the samples in one buffer; none when the host name cannot
// be written in ASCII.
std::optional<QByteArray> arbitraryUploadRequest(const QString& host, int slot,
                                                 const QByteArray& samples);
QString arbitraryUploadPath(int slot);
// The status code in the first line of an upload reply ("HTTP/1.0" or "HTTP/1.1" and digits).
std::optional<int> parseUploadStatus(const QString& replyText);

} // namespace vesk
