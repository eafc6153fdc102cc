#pragma once

// A simulated device for controller tests: it records the generator commands it gets (with the
// manual clock's time), answers the firmware gates as told, and can hold its DC answers back until
// the test releases them, in any order.

#include "common/clock.h"
#include "common/latch.h"
#include "device/simulated_device.h"

#include "fake_device.h"

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vesk::test {

class ScriptedDevice : public SimulatedDevice {
public:
    struct Sent {
        std::int64_t atMs;
        double value;
    };
    std::vector<Sent> frequencies, dcLevels;
    std::vector<Waveform> waveforms;
    bool arbSupported = true;
    // Status records read so far (the demo's firmware gates must not need one).
    int statusReads = 0;

    // While set, every DC request waits for answerDc().
    bool holdDc = false;
    DcReading dcAnswer{1.5, 2.5, 100};

    QCoro::Task<DeviceResult<Done>> setWaveform(Waveform waveform) override {
        waveforms.push_back(waveform);
        return SimulatedDevice::setWaveform(waveform);
    }
    QCoro::Task<DeviceResult<Done>> setFrequency(double hertz) override {
        frequencies.push_back({Scheduler::current().nowMs(), hertz});
        return SimulatedDevice::setFrequency(hertz);
    }
    QCoro::Task<DeviceResult<Done>> setDcLevel(double volts) override {
        dcLevels.push_back({Scheduler::current().nowMs(), volts});
        return SimulatedDevice::setDcLevel(volts);
    }
    QCoro::Task<DeviceResult<QJsonObject>> fetchStatus(int timeLimitMs) override {
        ++statusReads;
        return SimulatedDevice::fetchStatus(timeLimitMs);
    }
    QCoro::Task<FeatureSupport> supports(Feature feature) override {
        if (feature == Feature::arbitraryWaveforms && !arbSupported)
            co_return FeatureSupport{false, QStringLiteral("2.0.0")};
        auto asking = SimulatedDevice::supports(feature);
        co_return co_await std::move(asking);
    }

    QCoro::Task<DeviceResult<DcReading>> fetchDC() override {
        if (!holdDc)
            co_return dcAnswer;
        auto pending = std::make_shared<Pending>();
        held_.push_back(pending);
        co_await pending->latch.wait();
        pending->resumed = true;
        co_return *pending->answer;
    }
    // DC requests asked for so far while held (answered or not).
    std::size_t heldDcRequests() const { return held_.size(); }
    // Answers a held request; returns once the one who asked has it.
    void answerDc(std::size_t request, DeviceResult<DcReading> answer) {
        const auto pending = held_.at(request);
        pending->answer = std::move(answer);
        pending->latch.fire();
        spinUntil([&] { return pending->resumed; });
    }

    // Answers every held request not answered yet: a request left waiting at the end of a test
    // would keep its coroutines alive for good.
    void answerHeldDc(const DeviceResult<DcReading>& answer) {
        for (std::size_t i = 0; i < held_.size(); ++i)
            if (!held_[i]->answer)
                answerDc(i, answer);
    }

private:
    struct Pending {
        Latch latch;
        std::optional<DeviceResult<DcReading>> answer;
        bool resumed = false;
    };
    std::deque<std::shared_ptr<Pending>> held_;
};

} // namespace vesk::test
