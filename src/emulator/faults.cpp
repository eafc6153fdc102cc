#include "faults.h"

namespace vesk::emulator {

bool FaultPlan::any() const {
    return latencyMs > 0 || jitterMs > 0 || failRate > 0 || dropRate > 0 || hangAfter ||
           shortFrameRate > 0;
}

const char* actionName(FaultDecision::Action action) {
    switch (action) {
    case FaultDecision::Action::answer:
        return "answer";
    case FaultDecision::Action::fail:
        return "fail";
    case FaultDecision::Action::drop:
        return "drop";
    case FaultDecision::Action::hang:
        return "hang";
    }
    return "answer";
}

FaultInjector::FaultInjector(FaultPlan plan, std::uint64_t seed) : plan_(plan), engine_(seed) {}

bool FaultInjector::chance(double rate) {
    if (rate <= 0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_) < rate;
}

FaultDecision FaultInjector::next(bool isTrace) {
    ++seen_;
    FaultDecision decision;
    if (plan_.hangAfter && seen_ > *plan_.hangAfter) {
        decision.action = FaultDecision::Action::hang;
        return decision;
    }
    decision.delayMs = plan_.latencyMs;
    if (plan_.jitterMs > 0)
        decision.delayMs += std::uniform_int_distribution<int>(0, plan_.jitterMs)(engine_);
    // Each fault is drawn on its own; a drop wins over a failure, and both over a short frame.
    const bool drop = chance(plan_.dropRate);
    const bool fail = chance(plan_.failRate);
    const bool cut = chance(plan_.shortFrameRate);
    if (drop)
        decision.action = FaultDecision::Action::drop;
    else if (fail)
        decision.action = FaultDecision::Action::fail;
    else if (cut && isTrace)
        decision.frameBytes = std::uniform_int_distribution<int>(0, 1023)(engine_);
    return decision;
}

} // namespace vesk::emulator
