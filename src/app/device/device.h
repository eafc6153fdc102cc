#pragma once

// One connected device with typed operations. The screens and controllers never see a URL, a
// socket or the question whether the device is simulated: they ask for a frame, a DC reading or a
// command, and get a value or a typed failure. Two implementations: the network device (HTTP, the
// raw slot upload and UDP tones, in scope_client/arbitrary_transfer/tone_link) and the simulated
// device that answers in memory.

#include "device/dc_record.h"
#include "device/instrument_values.h"
#include "device/status_record.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vesk {

class ToneLink;

// Two channels of raw converter counts (0 to 4095), 512 values each, or empty when the frame does
// not carry the channel.
struct Channels {
    std::vector<float> ch1;
    std::vector<float> ch2;
};

// Why an operation brought no value.
enum class FailureKind {
    httpStatus,   // the device answered with another status than the operation expects
    timedOut,     // no whole answer within the operation's time limit
    refused,      // nothing listens at the address
    hostNotFound, // the host name does not resolve
    closed,       // the device closed the connection before the answer was whole
    tooLarge,     // the answer is larger than the operation allows
    malformed,    // the answer cannot be read (not JSON, missing or wrong fields)
    notFrame,     // a trace answer that is not a whole frame
    unreachable,  // any other network failure
    superseded,   // a command that failed after a newer one for the same setting went out
};

struct DeviceFailure {
    FailureKind kind = FailureKind::unreachable;
    int httpStatus = 0; // for FailureKind::httpStatus
    QString detail;     // the words the log line used

    // The failure in a few plain words for the screens ("no answer within the time limit").
    QString plainReason() const;
};

// A value, or why there is none.
template <class T> class DeviceResult {
public:
    DeviceResult(T value) : content_(std::in_place_index<0>, std::move(value)) {}
    DeviceResult(DeviceFailure failure) : content_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return content_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(content_); }
    T& value() { return std::get<0>(content_); }
    const T& operator*() const { return value(); }
    T& operator*() { return value(); }
    const T* operator->() const { return &value(); }
    const DeviceFailure& failure() const { return std::get<1>(content_); }

private:
    std::variant<T, DeviceFailure> content_;
};

// The value of an operation that only succeeds or fails.
struct Done {};

// What needs newer firmware on a real device.
enum class Feature {
    arbitraryWaveforms, // firmware 2.1.0
    calibration,        // on-demand recalibration, firmware 2.2.0
    piano,              // the UDP tone endpoint, firmware 2.0.0
};

struct FeatureSupport {
    bool supported = false;
    // The firmware version read on the way (none when it could not be read or was not needed).
    std::optional<QString> firmwareVersion;
};

class Device {
public:
    // Whole-exchange limits of the operations.
    static constexpr int traceTimeLimitMs = 1000;
    static constexpr int arbitraryTimeLimitMs = 5000;
    // The status sync and DC reads have no limit of their own, but a device that stops answering
    // must not leave requests piling up behind each other for ever.
    static constexpr int safetyTimeLimitMs = 10000;
    // A control command not answered by then is taken as lost (and sent once more).
    static constexpr int controlTimeLimitMs = 3000;
    // The screens that wait for the status (device information, firmware checks) give it 3 s.
    static constexpr int statusReadTimeLimitMs = 3000;
    static constexpr int calibrateTimeLimitMs = 5000;
    static constexpr int arbitrarySamples = 256;

    virtual ~Device() = default;

    // The address the device was reached by, for messages and the title bar.
    virtual QString address() const = 0;

    // One trace frame, decoded.
    virtual QCoro::Task<DeviceResult<Channels>> fetchTrace() = 0;
    // The status record (a JSON object).
    virtual QCoro::Task<DeviceResult<QJsonObject>> fetchStatus(int timeLimitMs) = 0;
    // The "params" of the status record, read and checked.
    QCoro::Task<DeviceResult<DeviceParams>> fetchParams();
    // The firmware version of the status record (3 s); none when it cannot be read.
    QCoro::Task<std::optional<QString>> firmwareVersion();
    // The serial number of the status record (3 s): empty when the record has none, a failure
    // when the record cannot be read.
    QCoro::Task<DeviceResult<QString>> serialNumber();
    // A connection check within the time limit: done when the device answers its status request
    // at all (HTTP 200), whatever the record says, without a log line either way. By default a
    // read of the status record.
    virtual QCoro::Task<DeviceResult<Done>> probe(int timeLimitMs);
    virtual QCoro::Task<DeviceResult<DcReading>> fetchDC() = 0;

    // Control commands. Nobody needs to wait for them; a failure is logged. A command fails on a
    // network error, a status other than 2xx or no answer within controlTimeLimitMs; it is then
    // sent once more unless a newer command for the same setting went out meanwhile. What fails
    // after a newer command for its setting was sent is FailureKind::superseded: the newer
    // command's outcome is the one that tells what the setting is.
    virtual QCoro::Task<DeviceResult<Done>> setWaveform(Waveform waveform) = 0;
    virtual QCoro::Task<DeviceResult<Done>> setFrequency(double hertz) = 0;
    virtual QCoro::Task<DeviceResult<Done>> setDcLevel(double volts) = 0;
    virtual QCoro::Task<DeviceResult<Done>> setChannelSelection(ChannelSelection selection) = 0;
    virtual QCoro::Task<DeviceResult<Done>> setTimebase(Timebase timebase) = 0;
    // The gain of channel 1 or 2.
    virtual QCoro::Task<DeviceResult<Done>> setVerticalGain(int channel, GainStep step) = 0;

    // Arbitrary-waveform slots 0..3 of 256 samples. Throws std::invalid_argument for a bad slot
    // or a payload that is not 256 bytes.
    virtual QCoro::Task<DeviceResult<QByteArray>> readArbitrarySlot(int slot) = 0;
    virtual QCoro::Task<DeviceResult<Done>> writeArbitrarySlot(int slot, QByteArray samples) = 0;

    // Whether the device has what a feature needs: by default what its firmware version (3 s)
    // says of it.
    virtual QCoro::Task<FeatureSupport> supports(Feature feature);
    // Whether the device has a converter that a calibration would change.
    virtual bool hasCalibration() const = 0;
    virtual QCoro::Task<DeviceResult<Done>> startCalibration() = 0;
    // The status record while a calibration runs, as the device wrote it (its declared charset).
    virtual QCoro::Task<DeviceResult<QJsonObject>> pollCalibration() = 0;

    // The piano's tone link to this device's host at the given port (not the port of the address);
    // a device without a tone endpoint hands out a link that sends nothing.
    virtual std::unique_ptr<ToneLink> makeToneLink(quint16 port) = 0;
};

// Throw std::invalid_argument for a slot outside 0-3 and for samples that are not 256 bytes.
void checkArbitrarySlot(int slot);
void checkArbitrarySamples(const QByteArray& samples);

class SimulatedDevice;

// The device for an address, as whoever builds the screens hands it out.
using DeviceFactory = std::function<std::shared_ptr<Device>(const QString& address)>;

// The device on the network at the address, whatever the address is: a connection test tries the
// demo's name, typed into the address field, as a host name like any other.
std::shared_ptr<Device> networkDevice(const QString& address);

// The devices of one run of the program: a network device for each connection, and one simulated
// device for the demo address whose settings last until the program ends, as a real device's do
// while it stays powered.
class DeviceDirectory {
public:
    std::shared_ptr<Device> deviceFor(const QString& address);

private:
    std::shared_ptr<SimulatedDevice> simulated_;
};
// The address that names the simulated device.
QString demoDeviceAddress();

} // namespace vesk
