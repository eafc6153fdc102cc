#pragma once

// The time base and gain step with an index the tests know is there.

#include "device/instrument_values.h"

#include <stdexcept>

namespace vesk::test {

inline Timebase timebase(int index) {
    return Timebase::fromIndex(index).value();
}
inline GainStep gainStep(int index) {
    return GainStep::fromIndex(index).value();
}

} // namespace vesk::test
