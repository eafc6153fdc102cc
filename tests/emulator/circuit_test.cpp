// The circuits between the emulated generator and CH2, their command line, and what a frequency
// response measured on the frames the emulator serves reads through each of them.

#include "circuit.h"
#include "emulated_device.h"
#include "emulator_options.h"

#include "device/scope_client.h"
#include "device/scope_tables.h"
#include "response/response_point.h"
#include "signal/ranging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::emulator {
namespace {

using Kind = Circuit::Kind;

struct OptionCase {
    const char* name;
    QStringList arguments;
    std::optional<Circuit> circuit;
    double skew = 0;
    double noise = 5;
    const char* error = nullptr; // the one line a refused command line says
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class CircuitOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CircuitOptions, ReadAsTheCircuitOrRefusedWithTheReason) {
    const OptionCase& c = GetParam();
    const CommandLine line =
        parseCommandLine(QStringList{"vesk_device_emulator"} + c.arguments, "1.0");
    if (c.error) {
        EXPECT_FALSE(line.options);
        EXPECT_EQ(line.exitCode, 2);
        EXPECT_EQ(line.text.toStdString(), c.error);
        return;
    }
    ASSERT_TRUE(line.options) << line.text.toStdString();
    EXPECT_EQ(line.options->device.circuit, c.circuit);
    EXPECT_EQ(line.options->device.skewSamples, c.skew);
    EXPECT_EQ(line.options->device.noiseCounts, c.noise);
}

const char* const mustBe = "--circuit must be thru, rc-lowpass:FC, rc-highpass:FC or "
                           "rlc-bandpass:F0:Q, not \"%1\"";

std::string mustBeNot(const char* text) {
    return QString::fromLatin1(mustBe).arg(text).toStdString();
}

// The refused cases keep their message alive for the whole run.
const std::string lowpassAlone = mustBeNot("rc-lowpass");
const std::string noSuchKind = mustBeNot("lowpass:1000");
const std::string thruWithValue = mustBeNot("thru:5");
const std::string bandpassWithoutQ = mustBeNot("rlc-bandpass:1000");

INSTANTIATE_TEST_SUITE_P(
    Emulator, CircuitOptions,
    ::testing::Values(
        OptionCase{"none", {}, std::nullopt}, OptionCase{"thru", {"--circuit", "thru"}, Circuit{}},
        OptionCase{"lowpass", {"--circuit", "rc-lowpass:1000"}, Circuit{Kind::rcLowpass, 1000}},
        OptionCase{"highpass", {"--circuit=rc-highpass:2.5e3"}, Circuit{Kind::rcHighpass, 2500}},
        OptionCase{
            "bandpass", {"--circuit", "rlc-bandpass:1000:5"}, Circuit{Kind::rlcBandpass, 1000, 5}},
        OptionCase{"skew_and_noise", {"--skew", "-1.5", "--noise", "0"}, std::nullopt, -1.5, 0},
        OptionCase{"no_such_kind", {"--circuit", "lowpass:1000"}, {}, 0, 5, noSuchKind.c_str()},
        OptionCase{"lowpass_alone", {"--circuit", "rc-lowpass"}, {}, 0, 5, lowpassAlone.c_str()},
        OptionCase{"thru_with_value", {"--circuit", "thru:5"}, {}, 0, 5, thruWithValue.c_str()},
        OptionCase{"bandpass_without_q",
                   {"--circuit", "rlc-bandpass:1000"},
                   {},
                   0,
                   5,
                   bandpassWithoutQ.c_str()},
        OptionCase{"zero_corner",
                   {"--circuit", "rc-lowpass:0"},
                   {},
                   0,
                   5,
                   "--circuit rc-lowpass needs a frequency in hertz from 0.01 to 10000000, not "
                   "\"0\""},
        OptionCase{"text_corner",
                   {"--circuit", "rc-highpass:abc"},
                   {},
                   0,
                   5,
                   "--circuit rc-highpass needs a frequency in hertz from 0.01 to 10000000, not "
                   "\"abc\""},
        OptionCase{"nan_centre",
                   {"--circuit", "rlc-bandpass:nan:5"},
                   {},
                   0,
                   5,
                   "--circuit rlc-bandpass needs a frequency in hertz from 0.01 to 10000000, "
                   "not \"nan\""},
        OptionCase{"zero_q",
                   {"--circuit", "rlc-bandpass:1000:0"},
                   {},
                   0,
                   5,
                   "--circuit rlc-bandpass needs a Q from 0.1 to 1000, not \"0\""},
        OptionCase{"skew_too_large",
                   {"--skew", "300"},
                   {},
                   0,
                   5,
                   "--skew must be a number of samples from -256 to 256, not \"300\""},
        OptionCase{"negative_noise",
                   {"--noise", "-1"},
                   {},
                   0,
                   5,
                   "--noise must be a number of counts from 0 to 1000, not \"-1\""},
        OptionCase{"infinite_noise",
                   {"--noise", "inf"},
                   {},
                   0,
                   5,
                   "--noise must be a number of counts from 0 to 1000, not \"inf\""}),
    [](const auto& info) { return std::string(info.param.name); });

WireRequest get(const QByteArray& target) {
    RequestReader reader;
    reader.feed("GET " + target + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(reader.next(), RequestReader::State::request) << target.constData();
    return reader.request();
}

struct ResponseCase {
    const char* name;
    std::optional<Circuit> circuit;
    double skewSamples;
    double hertz;
    double gainDb;
    double phaseDeg; // without the skew's share
};

void PrintTo(const ResponseCase& c, std::ostream* os) {
    *os << c.name;
}

class CircuitResponse : public ::testing::TestWithParam<ResponseCase> {};

// Measured as a sweep measures a point: the sine fit of a frame at the time base the sweep
// would choose, CH2 against CH1.
TEST_P(CircuitResponse, FramesServedReadTheCircuitsGainAndPhase) {
    const ResponseCase& c = GetParam();
    DeviceSettings settings;
    settings.circuit = c.circuit;
    settings.skewSamples = c.skewSamples;
    EmulatedDevice device(settings);
    const int timebase = timebaseFor(c.hertz).timebaseIndex;
    device.handle(get("/api/v1/generator/frequency?frequency=" + QByteArray::number(c.hertz)), 0);
    device.handle(get("/api/v1/scope/sampling_rate?value=" +
                      QByteArray::number(samplingRateCodes[static_cast<std::size_t>(timebase)])),
                  0);
    const WireResponse frame = device.handle(get("/api/v1/scope/trace"), 10000);
    const auto samples = receivedTwoChannelSamples(ScopeClient::processRawData(frame.body));
    ASSERT_TRUE(samples);
    FrameSettings how;
    how.frequencyHz = c.hertz;
    how.timebaseIndex = timebase;
    const FrameMeasurement m = measureFrame(*samples, how);

    const double skewDeg = 360 * c.hertz * c.skewSamples * twoChannelSampleSeconds(timebase);
    EXPECT_NEAR(20 * std::log10(std::abs(m.ratio)), c.gainDb, 0.1);
    EXPECT_NEAR(
        std::remainder(std::arg(m.ratio) * 180 / std::numbers::pi - c.phaseDeg - skewDeg, 360), 0,
        1);
    EXPECT_FALSE(m.flags.any()) << flagNames(m.flags).size();
}

INSTANTIATE_TEST_SUITE_P(
    Emulator, CircuitResponse,
    ::testing::Values(
        ResponseCase{"thru", Circuit{}, 0, 300, 0, 0},
        ResponseCase{"lowpass_at_its_corner", Circuit{Kind::rcLowpass, 1000}, 0, 1000, -3.0103,
                     -45},
        ResponseCase{"lowpass_above", Circuit{Kind::rcLowpass, 1000}, 0, 3000, -10, -71.565},
        ResponseCase{"highpass_at_its_corner", Circuit{Kind::rcHighpass, 1000}, 0, 1000, -3.0103,
                     45},
        ResponseCase{"bandpass_at_its_centre", Circuit{Kind::rlcBandpass, 1000, 5}, 0, 1000, 0, 0},
        ResponseCase{"bandpass_beside", Circuit{Kind::rlcBandpass, 1000, 5}, 0, 1100, -2.813,
                     -43.67},
        ResponseCase{"thru_skewed", Circuit{}, 2, 1000, 0, 0},
        ResponseCase{"demo", std::nullopt, 0, 1000, -6.0206, 90},
        ResponseCase{"demo_skewed", std::nullopt, -1.5, 50, -6.0206, 90}),
    [](const auto& info) { return std::string(info.param.name); });

// A waveform that is no sine goes through by its harmonics: a square wave through a low-pass
// charges and discharges as the exponential of its time constant, DC passes a low-pass and not a
// high-pass.
TEST(Circuit, OtherWaveformsGoThroughByTheirHarmonics) {
    const double hertz = 1000;
    DeviceSettings settings;
    settings.circuit = Circuit{Kind::rcLowpass, hertz};
    EmulatedDevice device(settings);
    MockDataGenerator& generator = device.generator();
    generator.waveformType = 2; // square
    generator.frequencyHz = hertz;
    std::vector<double> angles(256);
    for (int i = 0; i < 256; ++i)
        angles[static_cast<std::size_t>(i)] = 2 * std::numbers::pi * (i + 0.3) / 256 - 7;
    std::vector<double> volts(256);
    generator.ch2Response(generator, angles, volts);

    // In periods: the time constant is 1 / (2 pi), the output starts each half a from its end.
    const double tau = 1 / (2 * std::numbers::pi);
    const double a = std::tanh(0.25 / tau);
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const double t =
            std::fmod(std::fmod(angles[i], 2 * std::numbers::pi) + 2 * std::numbers::pi,
                      2 * std::numbers::pi) /
            (2 * std::numbers::pi);
        const double exact =
            t < 0.5 ? 1 - (1 + a) * std::exp(-t / tau) : -1 + (1 + a) * std::exp(-(t - 0.5) / tau);
        EXPECT_NEAR(volts[i], exact, 0.003) << t;
    }

    generator.waveformType = 3;
    generator.dcVolts = 2;
    generator.ch2Response(generator, angles, volts);
    EXPECT_DOUBLE_EQ(volts[10], 2);
    settings.circuit = Circuit{Kind::rcHighpass, hertz};
    EmulatedDevice blocking(settings);
    blocking.generator().waveformType = 3;
    blocking.generator().dcVolts = 2;
    blocking.generator().ch2Response(blocking.generator(), angles, volts);
    EXPECT_DOUBLE_EQ(volts[10], 0);
}

TEST(Circuit, TheNoiseIsAsLargeAsAsked) {
    auto swing = [](double noiseCounts) {
        DeviceSettings settings;
        settings.noiseCounts = noiseCounts;
        EmulatedDevice device(settings);
        device.generator().waveformType = 3; // a flat 0 V
        const Channels frame =
            ScopeClient::processRawData(device.handle(get("/api/v1/scope/trace"), 0).body);
        const auto [lo, hi] = std::minmax_element(frame.ch1.begin(), frame.ch1.end());
        return std::pair{*lo - 2048, *hi - 2048};
    };
    EXPECT_EQ(swing(0), std::pair(0.0F, 0.0F));
    const auto [lo, hi] = swing(40);
    EXPECT_GE(lo, -40);
    EXPECT_LE(hi, 40);
    EXPECT_GT(hi - lo, 60); // 256 samples come near both ends
}

} // namespace
} // namespace vesk::emulator
