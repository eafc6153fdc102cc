#pragma once

// The signal generator as the program drives it: what it plays (waveform, frequency, DC level),
// the commands that change it, what the device reports back at each status sync, the cached
// copies of the arbitrary slots, and the way into the slot editor.

#include "device/device.h"
#include "shell/screen_context.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

struct GeneratorSettings {
    int waveform = 0;
    double frequency = 1000.0;
    double dcLevel = 0.0; // volts
};

class GeneratorController : public QObject {
    Q_OBJECT
public:
    GeneratorController(const ScreenContext& context, std::shared_ptr<Device> device,
                        QObject* parent = nullptr);

    const GeneratorSettings& settings() const { return settings_; }

    // Each stores the value and then sends it to the device; nobody waits for the command. A
    // command lost for good is told in a notice; the next status sync shows what the device plays.
    void setWaveform(int code);
    void setFrequency(double hertz);
    void setDcLevel(double volts);
    // What the device reports it plays wins over what was set since the last sync.
    void applyDeviceParams(const DeviceParams& params);

    // True when the device can run arbitrary waveforms; otherwise explains itself.
    QCoro::Task<bool> checkArbSupported();
    // Opens the slot editor with the cached copy of the slot; a successful save there replaces
    // the cached copy.
    void openArbitraryEditor(int slot);
    std::optional<std::vector<int>> cachedSlot(int slot) const;

    // The screen that shows the generator went away: gates that are still waiting explain
    // nothing more.
    void close() { open_ = false; }

signals:
    void changed();

private:
    // The notice for a command lost for good; `text` holds %1 for the reason.
    void watch(QCoro::Task<DeviceResult<Done>> command, QString text);

    ScreenContext context_;
    std::shared_ptr<Device> device_;
    GeneratorSettings settings_;
    std::map<int, std::vector<int>> slotCache_;
    bool open_ = true;
};

} // namespace vesk
