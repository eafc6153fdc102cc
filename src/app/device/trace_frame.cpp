// Decoding of the device's 1,024-byte trace frame (ScopeClient::processRawData): no I/O, so that
// it can be tested and fuzzed on its own.

#include "device/trace_frame.h"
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

// Inverts the stretch of N samples to 512. Input sample k + 1 is solved from the output, between
// inputs k and k + 1, that lies nearest to k + 1: it weighs the new sample with a fraction of at
// least one half (outputs are 255/511 of an input apart), so rounding in the 32-bit output is not
// magnified. The device sends whole counts, so rounding gives each sample back exactly and no error
// is carried from one sample to the next.
template <std::size_t N>
void unstretch(const std::vector<float>& stretched, std::array<float, N>& out) {
    const auto& steps = stretchSteps<static_cast<int>(N)>();
    static const auto nearest = [&steps] {
        std::array<int, N> index{};
        std::array<double, N> best{};
        for (int i = 0; i < 512; ++i) {
            const StretchStep& step = steps[static_cast<std::size_t>(i)];
            const auto hi = static_cast<std::size_t>(step.lo + 1);
            if (hi < N && step.fraction > best[hi]) {
                best[hi] = step.fraction;
                index[hi] = i;
            }
        }
        return index;
    }();
    out[0] = stretched[0];
    for (std::size_t k = 1; k < N; ++k) {
        const auto i = static_cast<std::size_t>(nearest[k]);
        const double f = steps[i].fraction;
        const double value = (stretched[i] - static_cast<double>(out[k - 1]) * (1 - f)) / f;
        out[k] = static_cast<float>(std::round(value));
    }
}

} // namespace

std::optional<TwoChannelSamples> receivedTwoChannelSamples(const Channels& channels) {
    if (channels.ch1.size() != 512 || channels.ch2.size() != 512)
        return std::nullopt;
    TwoChannelSamples samples;
    unstretch(channels.ch1, samples.ch1);
    unstretch(channels.ch2, samples.ch2);
    return samples;
}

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
