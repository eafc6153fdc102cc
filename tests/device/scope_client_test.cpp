#include "device/mock_data_generator.h"
#include "device/scope_client.h"

#include "fake_device.h"
#include "log_capture.h"
#include "manual_clock.h"

#include "await.h"
#include <QElapsedTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <limits>

namespace vesk {
namespace {

using test::Route;

// An address where nothing listens: a port the system gave a listener that is closed again.
QString deadAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const auto port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

class ScopeClientTest : public ::testing::Test {
protected:
    void SetUp() override { MockDataGenerator::instance() = MockDataGenerator(); }
    test::FakeHttpServer device;
    test::LogCapture log;
};

TEST_F(ScopeClientTest, StatusReadsTheObjectFromTheGivenPort) {
    device.setRoute("/api/v1/system/status",
                    {.body = R"({"serial_number":"A1","firmware_version":"2.2.0","params":{}})"});
    const auto status = test::await(ScopeClient::fetchStatus(device.address()));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ((*status)["firmware_version"].toString(), "2.2.0");
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_EQ(device.requests()[0].method, "GET");
    EXPECT_EQ(device.requests()[0].rawTarget, "/api/v1/system/status");
    EXPECT_EQ(device.requests()[0].headers.value("host"), device.address().toLatin1());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ScopeClientTest, StatusAndDcFailuresAreNoneWithTheirLogLines) {
    const struct {
        const char* name;
        Route route;
        const char* expectedLog; // nullptr: silent
    } cases[] = {
        {"404 is silent", {.status = 404, .body = "{}"}, nullptr},
        {"500 is silent", {.status = 500, .body = "oops"}, nullptr},
        {"not JSON", {.body = "<html>"}, "Status Fetch Error: invalid JSON"},
        {"not an object", {.body = "[1,2]"}, "Status Fetch Error: the reply is not a JSON object"},
        {"closed early", {.mode = Route::Mode::closeEarly}, "Status Fetch Error: "},
    };
    for (const auto& c : cases) {
        log.clear();
        device.setRoute("/api/v1/system/status", c.route);
        EXPECT_FALSE(test::await(ScopeClient::fetchStatus(device.address())).has_value()) << c.name;
        if (c.expectedLog) {
            ASSERT_EQ(log.lines().size(), 1) << c.name;
            EXPECT_TRUE(log.lines()[0].startsWith(c.expectedLog)) << log.lines()[0].toStdString();
        } else {
            EXPECT_TRUE(log.lines().isEmpty()) << c.name;
        }
    }

    log.clear();
    EXPECT_FALSE(test::await(ScopeClient::fetchDC(deadAddress())).has_value());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("DC Fetch Error: Connection refused"))
        << log.lines()[0].toStdString();

    device.setRoute("/api/v1/scope/dc",
                    {.body = R"({"ch0_true_v":1.5,"ch1_true_v":0.25,"resistance_true_r":12})"});
    const auto dc = test::await(ScopeClient::fetchDC(device.address()));
    ASSERT_TRUE(dc.has_value());
    EXPECT_EQ((*dc)["resistance_true_r"].toDouble(), 12.0);
}

TEST_F(ScopeClientTest, TraceIsLimitedToOneSecondAgainstHangingAndDrippingServers) {
    std::array<char, 1024> body{};
    device.setRoute("/api/v1/scope/trace", {.body = QByteArray(body.data(), 1024),
                                            .contentType = "application/octet-stream"});
    const HttpResponse ok = test::await(ScopeClient::fetchTrace(device.address()));
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.body.size(), 1024);

    for (const auto& route :
         {Route{.mode = Route::Mode::hang},
          Route{.mode = Route::Mode::drip, .body = QByteArray(1024, 'x'), .dripIntervalMs = 150}}) {
        device.setRoute("/api/v1/scope/trace", route);
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(test::await(ScopeClient::fetchTrace(device.address())), DeviceError);
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_LT(clock.elapsed(), 2000);
    }

    EXPECT_THROW(test::await(ScopeClient::fetchTrace(deadAddress())), DeviceError);
}

TEST_F(ScopeClientTest, UnansweredStatusGivesUpAfterTheSafetyLimit) {
    test::ManualScheduler clock;
    device.setRoute("/api/v1/system/status", {.mode = Route::Mode::hang});
    auto task = ScopeClient::fetchStatus(device.address());
    ASSERT_TRUE(device.waitForRequests(1));
    clock.advance(ScopeClient::safetyTimeLimitMs - 1);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    EXPECT_FALSE(test::await(std::move(task)).has_value());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("Status Fetch Error: ")) << log.lines()[0].toStdString();
    EXPECT_TRUE(log.lines()[0].contains("timed out"));
}

TEST_F(ScopeClientTest, ControlSendsItsQueryAndIgnoresTheReply) {
    device.setRoute("/api/v1/generator/frequency", {.status = 500});
    test::await(ScopeClient::sendControl("/api/v1/generator/frequency", {{"frequency", "1000.0"}},
                                         device.address()));
    test::await(
        ScopeClient::sendControl("/api/v1/digital_pot/ch1", {{"value", "5"}}, device.address()));
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(device.requests()[0].rawTarget, "/api/v1/generator/frequency?frequency=1000.0");
    EXPECT_EQ(device.requests()[1].rawTarget, "/api/v1/digital_pot/ch1?value=5");
    EXPECT_TRUE(log.lines().isEmpty());

    test::await(ScopeClient::sendControl("/api/v1/scope/channel", {{"value", "0"}}, deadAddress()));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(
        log.lines()[0].startsWith("Control Error (/api/v1/scope/channel): Connection refused"))
        << log.lines()[0].toStdString();
}

TEST_F(ScopeClientTest, DemoIsAnsweredAtOnceInMemory) {
    auto trace = ScopeClient::fetchTrace("demo");
    ASSERT_TRUE(trace.isReady()); // no event loop turn, so no socket could have been involved
    EXPECT_EQ(test::await(std::move(trace)).statusCode, 200);
    auto status = ScopeClient::fetchStatus("demo");
    ASSERT_TRUE(status.isReady());
    EXPECT_EQ((*test::await(std::move(status)))["serial_number"].toString(), "DEMO-MODE-123");
    auto dc = ScopeClient::fetchDC("demo");
    ASSERT_TRUE(dc.isReady());
    EXPECT_TRUE(test::await(std::move(dc))->contains("resistance_true_r"));
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(ScopeClientTest, DemoControlCommandsChangeTheSimulator) {
    const auto& mock = MockDataGenerator::instance();
    auto send = [](const char* path, QueryParams params) {
        auto task = ScopeClient::sendControl(path, std::move(params), "demo");
        EXPECT_TRUE(task.isReady());
    };
    send("/api/v1/generator/waveform", {{"value", "2"}});
    send("/api/v1/generator/frequency", {{"frequency", "12.5"}});
    send("/api/v1/scope/channel", {{"value", "1"}});
    send("/api/v1/scope/sampling_rate", {{"value", "500"}});
    send("/api/v1/digital_pot/ch1", {{"value", "200"}});
    send("/api/v1/digital_pot/ch2", {{"value", "10"}});
    send("/api/v1/generator/dc", {{"dc", "1.25"}});
    EXPECT_EQ(mock.waveformType, 2);
    EXPECT_EQ(mock.frequencyHz, 12.5);
    EXPECT_EQ(mock.scopeChannel, 1);
    EXPECT_EQ(mock.sampleRateIndex, 8);
    EXPECT_EQ(mock.ch1GainIndex, 7);
    EXPECT_EQ(mock.ch2GainIndex, 3);
    EXPECT_EQ(mock.dcVolts, 1.25);

    // Unknown codes, missing keys and other paths change nothing.
    send("/api/v1/scope/sampling_rate", {{"value", "3"}});
    send("/api/v1/digital_pot/ch1", {{"value", "7"}});
    send("/api/v1/generator/waveform", {{"frequency", "9"}});
    send("/api/v1/generator/waveform/", {{"value", "0"}});
    EXPECT_EQ(mock.sampleRateIndex, 8);
    EXPECT_EQ(mock.ch1GainIndex, 7);
    EXPECT_EQ(mock.waveformType, 2);
    EXPECT_TRUE(log.lines().isEmpty());

    // Values that are not finite numbers are refused like any other non-number.
    send("/api/v1/generator/frequency", {{"frequency", "inf"}});
    send("/api/v1/generator/dc", {{"dc", "nan"}});
    send("/api/v1/scope/channel", {{"value", "1e400"}});
    EXPECT_EQ(mock.frequencyHz, 12.5);
    EXPECT_EQ(mock.dcVolts, 1.25);
    EXPECT_EQ(log.lines(),
              QStringList({"Control Error (/api/v1/generator/frequency): not a number: inf",
                           "Control Error (/api/v1/generator/dc): not a number: nan",
                           "Control Error (/api/v1/scope/channel): not a number: 1e400"}));
}

TEST(MockDataGeneratorFrames, ANonFiniteSettingGivesAFlatFrameNotGarbage) {
    MockDataGenerator mock;
    mock.frequencyHz = std::numeric_limits<double>::infinity();
    const Channels channels = ScopeClient::processRawData(mock.generateTrace());
    ASSERT_EQ(channels.ch1.size(), 512u);
    for (float v : channels.ch1)
        EXPECT_EQ(v, 2048.0f);
}

} // namespace
} // namespace vesk
