// Decoding of the device's 1,024-byte trace frame (ScopeClient::processRawData): no I/O, so that
// it can be tested and fuzzed on its own.

#include "device/scope_client.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace vesk {

namespace {

// Where output i of the stretch falls between two input samples. The frame always stretches 256
// samples, so the positions are computed once (in double precision, as the stretch defines them)
// instead of one division and one floor per output value and frame.
struct StretchStep {
    int lo;
    int hi;
    double fraction;
};

template <int N> const std::array<StretchStep, 512>& stretchSteps() {
    static const auto steps = [] {
        std::array<StretchStep, 512> table{};
        for (int i = 0; i < 512; ++i) {
            const double pos = static_cast<double>(i) * (N - 1) / 511.0;
            const int lo = static_cast<int>(std::floor(pos));
            table[static_cast<std::size_t>(i)] = {lo, std::clamp(lo + 1, 0, N - 1), pos - lo};
        }
        return table;
    }();
    return steps;
}

// Stretches N samples to 512 by linear interpolation; the first and last values stay exact.
template <std::size_t N>
void linearInterpolate(const std::array<float, N>& y, std::vector<float>& out) {
    out.resize(512);
    const auto& steps = stretchSteps<static_cast<int>(N)>();
    for (std::size_t i = 0; i < 512; ++i) {
        const StretchStep& step = steps[i];
        const double ylo = y[static_cast<std::size_t>(step.lo)];
        const double yhi = y[static_cast<std::size_t>(step.hi)];
        out[i] = static_cast<float>(ylo + (yhi - ylo) * step.fraction);
    }
}

} // namespace

Channels ScopeClient::processRawData(const QByteArray& body) {
    if (body.size() < frameBytes)
        throw std::out_of_range("RangeError: trace frame of " + std::to_string(body.size()) +
                                " bytes is shorter than " + std::to_string(frameBytes));
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.constData());
    auto word = [bytes](int k) {
        return static_cast<unsigned>(bytes[2 * k]) | (static_cast<unsigned>(bytes[2 * k + 1]) << 8);
    };
    const unsigned first = word(0);
    const unsigned kind = first >> 12;
    Channels out;
    switch (kind) {
    case 0: {
        std::array<float, 256> a{};
        std::array<float, 256> b{};
        a[0] = static_cast<float>(first & 0x0FFF);
        b[0] = static_cast<float>(word(1));
        for (int k = 1; k < 256; ++k) {
            a[static_cast<std::size_t>(k)] = static_cast<float>(word(2 * k));
            b[static_cast<std::size_t>(k)] = static_cast<float>(word(2 * k + 1));
        }
        linearInterpolate(a, out.ch1);
        linearInterpolate(b, out.ch2);
        break;
    }
    case 1:
    case 2: {
        std::vector<float> w(512);
        w[0] = static_cast<float>(first & 0x0FFF);
        for (int k = 1; k < 512; ++k)
            w[static_cast<std::size_t>(k)] = static_cast<float>(word(k));
        (kind == 1 ? out.ch1 : out.ch2) = std::move(w);
        break;
    }
    default:
        break; // unused kinds carry no channel
    }
    return out;
}

} // namespace vesk
