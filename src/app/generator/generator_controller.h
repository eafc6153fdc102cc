#pragma once

// The signal generator as the program drives it: what it plays (waveform, frequency, DC level),
// the commands that change it, what the device reports back at each status sync, the cached
// copies of the arbitrary slots, and the way into the slot editor.

#include "common/command_answer.h"
#include "device/device.h"
#include "generator/generator_settings.h"
#include "shell/screen_context.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class GeneratorController : public QObject {
    Q_OBJECT
public:
    GeneratorController(const ScreenContext& context, std::shared_ptr<Device> device,
                        QObject* parent = nullptr);

    // What the generator takes.
    static constexpr double minFrequency = generatorMinFrequency;
    static constexpr double maxFrequency = generatorMaxFrequency;
    static constexpr double minDcLevel = 0.0;
    static constexpr double maxDcLevel = 5.0;

    const GeneratorSettings& settings() const { return settings_; }

    // Each stores the value and then sends it to the device; nobody waits for the command. A
    // command lost for good is told in a notice; the next status sync shows what the device plays.
    // A value outside what the generator takes is refused: nothing is stored or sent.
    void setWaveform(Waveform waveform);
    CommandAnswer setFrequency(double hertz);
    CommandAnswer setDcLevel(double volts);
    // Plays the arbitrary waveform of slot 0 to 3.
    CommandAnswer playArbitrarySlot(int slot);
    // What the device reports it plays wins over what was set since the last sync.
    void applyDeviceParams(const DeviceParams& params);
    // Settings and cached slots kept elsewhere (an opened session), shown without being sent.
    void showKept(const GeneratorSettings& settings,
                  const std::map<int, std::vector<int>>& cachedSlots);

    // True when the device can run arbitrary waveforms; otherwise explains itself.
    QCoro::Task<bool> checkArbSupported();
    // Opens the slot editor (slot 0 to 3) with the cached copy of the slot; a successful save
    // there replaces the cached copy.
    CommandAnswer openArbitraryEditor(int slot);
    std::optional<std::vector<int>> cachedSlot(int slot) const;

    // The screen that shows the generator went away: gates that are still waiting explain
    // nothing more.
    void close() { open_ = false; }

    // Commands sent and not yet answered (or given up on).
    int commandsInFlight() const { return inFlight_; }

signals:
    void changed();
    // The last command in flight was answered: a caller without a window waits for this to know
    // that what it set reached the device (a command lost for good was told as a notice).
    void commandsSettled();

private:
    // The notice for a command lost for good; `text` holds %1 for the reason.
    void watch(QCoro::Task<DeviceResult<Done>> command, QString text);

    ScreenContext context_;
    std::shared_ptr<Device> device_;
    GeneratorSettings settings_;
    std::map<int, std::vector<int>> slotCache_;
    bool open_ = true;
    int inFlight_ = 0;
};

} // namespace vesk
