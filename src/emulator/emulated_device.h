#pragma once

// The device's side of every request, on the simulated instrument: the HTTP interface (trace
// frames, status and DC records, the controls, the slot read and upload, calibration), the Wi-Fi
// set-up pages and the UDP tones. No sockets here: the server hands each request in and writes the
// answer out, so that every answer can be checked on its own. A request is checked as a device
// checks it (the endpoint table of device/) and then carried out by the typed command on the
// demo's simulated device, so that the emulator and the demo change their model alike.

#include "acquisition.h"
#include "circuit.h"
#include "http_wire.h"
#include "wifi_portal.h"

#include "device/endpoints.h"
#include "device/simulated_device.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace vesk::emulator {

struct DeviceSettings {
    QString serialNumber = QStringLiteral("VESK-EMU-0001");
    QString firmwareVersion = QStringLiteral("2.2.0");
    int calibrationMs = 3000;
    WifiState wifiState = WifiState::connected;
    QString wifiNetwork = QStringLiteral("Emulator-Net");
    // The address the connected page shows as the device's own.
    QString shownAddress = QStringLiteral("127.0.0.1");
    // What CH2 sees: none, the demo's signal; otherwise the circuit's response to the generator.
    std::optional<Circuit> circuit;
    // How much later than CH1's samples CH2's are taken, in samples.
    double skewSamples = 0;
    double noiseCounts = 5; // uniform within this many either way, as in the demo
};

class EmulatedDevice {
public:
    explicit EmulatedDevice(const DeviceSettings& settings = {});

    // The answer to one request at nowMs on the caller's clock.
    WireResponse handle(const WireRequest& request, std::int64_t nowMs);
    // How long the answer to a request at nowMs waits for the device: a frame request after a
    // command waits for the acquisition the command started. The caller asks handle() then.
    int answerWaitMs(const WireRequest& request, std::int64_t nowMs) const;
    // A tone datagram ("440.00") at nowMs: the generator plays that frequency. False (and nothing
    // changes) for anything that is not a frequency the generator can play.
    bool applyTone(const QByteArray& datagram, std::int64_t nowMs);

    MockDataGenerator& generator() { return device_.generator(); }
    const MockDataGenerator& generator() const { return device_.generator(); }
    const WifiPortal& wifi() const { return wifi_; }

    static bool isTracePath(const QString& path);

private:
    WireResponse control(const ControlEndpoint& endpoint, const WireRequest& request,
                         std::int64_t nowMs);
    WireResponse arbitrary(const WireRequest& request, std::int64_t nowMs);
    QByteArray frame(std::int64_t nowMs);
    int frameIntervalMs() const;

    SimulatedDevice device_;
    WifiPortal wifi_;
    Acquisition acquisition_;
    QByteArray latestFrame_;
};

} // namespace vesk::emulator
