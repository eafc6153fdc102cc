// The emulator and the demo are one simulated instrument: a request the emulator takes over the
// wire leaves its model exactly as the typed command leaves the demo's.

#include "device_server.h"
#include "emulated_device.h"
#include "request_log.h"

#include "device/endpoints.h"
#include "device/http.h"
#include "device/simulated_device.h"

#include "await.h"
#include "fake_device.h"
#include "log_capture.h"
#include "steps.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace vesk::emulator {
namespace {

struct Case {
    const char* name;
    HttpRequest::Method method;
    QByteArray target;
    std::function<QCoro::Task<DeviceResult<Done>>(Device&)> command;
    QByteArray body{};
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

QByteArray ramp() {
    QByteArray samples(256, '\0');
    for (int i = 0; i < 256; ++i)
        samples[i] = static_cast<char>(i);
    return samples;
}

// What a command can change: the settings as the status record reports them, and the slots.
std::string model(const MockDataGenerator& generator) {
    QJsonObject model = generator.getSystemStatus()["params"].toObject();
    for (std::size_t slot = 0; slot < generator.arbitrarySlots.size(); ++slot)
        model.insert(QStringLiteral("slot%1").arg(slot),
                     QString::fromLatin1(generator.arbitrarySlots[slot].toHex()));
    return QJsonDocument(model).toJson(QJsonDocument::Compact).toStdString();
}

class RequestAsCommand : public ::testing::TestWithParam<Case> {};

TEST_P(RequestAsCommand, LeavesTheModelAsTheTypedCommandLeavesTheDemos) {
    const Case& c = GetParam();
    test::LogCapture quiet; // the simulated device's upload line
    EmulatedDevice emulated;
    RequestLog log;
    FaultInjector faults({}, 7);
    DeviceServer server(emulated, faults, log);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    HttpRequest request;
    request.method = c.method;
    request.url = QUrl::fromEncoded(
        "http://127.0.0.1:" + QByteArray::number(server.port()) + c.target, QUrl::StrictMode);
    request.body = c.body;
    request.contentType = c.body.isEmpty() ? QByteArray() : "application/octet-stream";
    request.timeLimitMs = 3000;
    const HttpResult answer = test::await(httpRequest(request));
    ASSERT_TRUE(answer.response) << answer.error.toStdString();
    ASSERT_EQ(answer.response->statusCode, 200) << answer.response->body.constData();

    SimulatedDevice demo;
    const std::string untouched = model(demo.generator());
    ASSERT_TRUE(test::await(c.command(demo)));
    EXPECT_NE(model(demo.generator()), untouched) << "a case that changes nothing shows nothing";
    EXPECT_EQ(model(emulated.generator()), model(demo.generator()));
}

using Method = HttpRequest::Method;

const std::vector<Case> cases{
    Case{"triangle", Method::get, "/api/v1/generator/waveform?value=1",
         [](Device& d) { return d.setWaveform(Waveform::triangle); }},
    Case{"dc_waveform", Method::get, "/api/v1/generator/waveform?value=3",
         [](Device& d) { return d.setWaveform(Waveform::dc); }},
    Case{"slot_3", Method::get, "/api/v1/generator/waveform?value=7",
         [](Device& d) { return d.setWaveform(Waveform::arbitrary3); }},
    Case{"lowest_frequency", Method::get, "/api/v1/generator/frequency?frequency=0.1",
         [](Device& d) { return d.setFrequency(0.1); }},
    Case{"frequency", Method::get, "/api/v1/generator/frequency?frequency=1234.5",
         [](Device& d) { return d.setFrequency(1234.5); }},
    Case{"frequency_with_exponent", Method::get, "/api/v1/generator/frequency?frequency=2e3",
         [](Device& d) { return d.setFrequency(2000); }},
    Case{"highest_frequency", Method::get, "/api/v1/generator/frequency?frequency=20000.0",
         [](Device& d) { return d.setFrequency(20000); }},
    Case{"dc_level", Method::get, "/api/v1/generator/dc?dc=1.25",
         [](Device& d) { return d.setDcLevel(1.25); }},
    Case{"highest_dc_level", Method::get, "/api/v1/generator/dc?dc=5.00",
         [](Device& d) { return d.setDcLevel(5); }},
    // A device keeps two decimals of the level, whoever sent more.
    Case{"dc_level_with_three_decimals", Method::get, "/api/v1/generator/dc?dc=1.237",
         [](Device& d) { return d.setDcLevel(1.237); }},
    Case{"ch1_only", Method::get, "/api/v1/scope/channel?value=1",
         [](Device& d) { return d.setChannelSelection(ChannelSelection::ch1); }},
    Case{"ch2_only", Method::get, "/api/v1/scope/channel?value=2",
         [](Device& d) { return d.setChannelSelection(ChannelSelection::ch2); }},
    Case{"fastest_time_base", Method::get, "/api/v1/scope/sampling_rate?value=1",
         [](Device& d) { return d.setTimebase(test::timebase(0)); }},
    Case{"slowest_time_base", Method::get, "/api/v1/scope/sampling_rate?value=500",
         [](Device& d) { return d.setTimebase(test::timebase(8)); }},
    Case{"ch1_lowest_gain", Method::get, "/api/v1/digital_pot/ch1?value=1",
         [](Device& d) { return d.setVerticalGain(1, test::gainStep(0)); }},
    Case{"ch1_highest_gain", Method::get, "/api/v1/digital_pot/ch1?value=200",
         [](Device& d) { return d.setVerticalGain(1, test::gainStep(7)); }},
    Case{"ch2_gain", Method::get, "/api/v1/digital_pot/ch2?value=10",
         [](Device& d) { return d.setVerticalGain(2, test::gainStep(3)); }},
    Case{"slot_upload", Method::post, "/api/v1/generator/arbitrary?slot=2",
         [](Device& d) { return d.writeArbitrarySlot(2, ramp()); }, ramp()}};

INSTANTIATE_TEST_SUITE_P(Emulator, RequestAsCommand, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A control command added to the device's table gets its case above.
TEST(RequestAsCommand, EveryControlCommandHasACase) {
    for (const ControlEndpoint& endpoint : controlEndpoints()) {
        const QByteArray prefix = QByteArray(endpoint.path.data()) + '?';
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const Case& c) {
            return c.target.startsWith(prefix);
        })) << endpoint.path.data();
    }
}

} // namespace
} // namespace vesk::emulator
