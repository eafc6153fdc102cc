#pragma once

// Faults on demand: what the emulator does to an answer before it leaves, decided per request
// with its own random numbers (seeded, so that a run can be repeated).

#include <cstdint>
#include <optional>
#include <random>

namespace vesk::emulator {

struct FaultPlan {
    int latencyMs = 0;
    int jitterMs = 0;                      // up to this much more, uniformly
    double failRate = 0;                   // answer 500
    double dropRate = 0;                   // close the connection without an answer
    std::optional<std::int64_t> hangAfter; // answer only this many requests, then none
    double shortFrameRate = 0;             // a trace frame cut short

    bool any() const;
};

struct FaultDecision {
    enum class Action { answer, fail, drop, hang };
    Action action = Action::answer;
    int delayMs = 0;
    // For a trace frame: the bytes it is cut to (fewer than a whole frame).
    std::optional<int> frameBytes;
};

const char* actionName(FaultDecision::Action action);

class FaultInjector {
public:
    explicit FaultInjector(FaultPlan plan, std::uint64_t seed);

    // The fate of the next request; isTrace tells whether its answer is a trace frame.
    FaultDecision next(bool isTrace);
    std::int64_t requestsSeen() const { return seen_; }
    const FaultPlan& plan() const { return plan_; }

private:
    bool chance(double rate);

    FaultPlan plan_;
    std::mt19937_64 engine_;
    std::int64_t seen_ = 0;
};

} // namespace vesk::emulator
