#include "device/mock_data_generator.h"
#include "device/scope_client.h"
#include "device/scope_tables.h"
#include "device/simulated_device.h"

#include "fake_device.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "steps.h"

#include "await.h"
#include <QElapsedTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace vesk {
namespace {

using test::Route;

// An address where nothing listens: a port the system gave a listener that is closed again.
QString deadAddress() {
    // The port is read while the probe still listens, because it is no longer available after
    // close(). A connection to it is then refused at once, so the tests using this address do not
    // wait for a time limit.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const auto port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Members are constructed in the order declared, so the server must stay above the client, whose
// initializer asks it for its address. The log capture also exists before the client does.
class ScopeClientTest : public ::testing::Test {
protected:
    test::FakeHttpServer device;
    test::LogCapture log;
    ScopeClient client{device.address()};
};

TEST_F(ScopeClientTest, StatusReadsTheObjectFromTheGivenPort) {
    device.setRoute("/api/v1/system/status",
                    {.body = R"({"serial_number":"A1","firmware_version":"2.2.0","params":{}})"});
    const auto status = test::await(client.fetchStatus(Device::safetyTimeLimitMs));
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["firmware_version"].toString(), "2.2.0");
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_EQ(device.requests()[0].method, "GET");
    EXPECT_EQ(device.requests()[0].rawTarget, "/api/v1/system/status");
    EXPECT_EQ(device.requests()[0].headers.value("host"), device.address().toLatin1());
    // A successful read writes nothing to the log.
    EXPECT_TRUE(log.lines().isEmpty());
}

// The connection check asks only whether the device answers: any 200 will do, whatever the record
// says, and nothing is logged either way (the connection screen tells the outcome itself).
TEST_F(ScopeClientTest, TheConnectionCheckTakesAny200Silently) {
    const struct {
        Route route;
        std::optional<int> refusedWith;
    } cases[] = {
        {{.body = "<html>"}, std::nullopt},
        {{.status = 500, .body = "{}"}, 500},
    };
    for (const auto& c : cases) {
        device.setRoute("/api/v1/system/status", c.route);
        const DeviceResult<Done> answer = test::await(client.probe(Device::statusReadTimeLimitMs));
        EXPECT_EQ(answer.ok(), !c.refusedWith);
        if (c.refusedWith) {
            EXPECT_EQ(answer.failure().httpStatus, *c.refusedWith);
        }
    }
    EXPECT_EQ(device.requestsTo("/api/v1/system/status").size(), 2u);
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
        EXPECT_FALSE(test::await(client.fetchStatus(Device::safetyTimeLimitMs))) << c.name;
        if (c.expectedLog) {
            ASSERT_EQ(log.lines().size(), 1) << c.name;
            EXPECT_TRUE(log.lines()[0].startsWith(c.expectedLog)) << log.lines()[0].toStdString();
        } else {
            EXPECT_TRUE(log.lines().isEmpty()) << c.name;
        }
    }

    log.clear();
    EXPECT_FALSE(test::await(ScopeClient(deadAddress()).fetchDC()));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("DC Fetch Error: Connection refused"))
        << log.lines()[0].toStdString();

    device.setRoute("/api/v1/scope/dc",
                    {.body = R"({"ch0_true_v":1.5,"ch1_true_v":0.25,"resistance_true_r":12})"});
    const auto dc = test::await(client.fetchDC());
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->resistance, 12.0);

    // A record needs all three numbers: one without a resistance is no reading, never 0 ohms.
    const char* broken[] = {
        R"({"ch0_true_v":1.5,"ch1_true_v":0.25})",
        R"({"ch0_true_v": 9, "ch1_true_v": 9, "resistance_true_r": "0"})",
        R"({"ch0_true_v": 9, "ch1_true_v": null, "resistance_true_r": 0})",
    };
    for (const char* body : broken) {
        log.clear();
        device.setRoute("/api/v1/scope/dc", {.body = body});
        const auto partial = test::await(client.fetchDC());
        ASSERT_FALSE(partial) << body;
        EXPECT_EQ(partial.failure().kind, FailureKind::malformed) << body;
        EXPECT_EQ(log.linesStartingWith("DC fetch exception: ").size(), 1) << body;
    }
}

TEST_F(ScopeClientTest, TraceIsLimitedToOneSecondAgainstHangingAndDrippingServers) {
    // A frame of 1024 zero bytes is long enough to decode, and gives 512 points for CH1.
    std::array<char, 1024> body{};
    device.setRoute("/api/v1/scope/trace", {.body = QByteArray(body.data(), 1024),
                                            .contentType = "application/octet-stream"});
    const auto ok = test::await(client.fetchTrace());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->ch1.size(), 512u);

    // The hanging server never answers. The dripping one sends something every 150 ms, so a limit
    // on silence alone would not stop it; the second has to cover the whole request.
    for (const auto& route :
         {Route{.mode = Route::Mode::hang},
          Route{.mode = Route::Mode::drip, .body = QByteArray(1024, 'x'), .dripIntervalMs = 150}}) {
        device.setRoute("/api/v1/scope/trace", route);
        // This test runs in real time without a manual clock, so the bounds around one second are
        // wide enough for timer jitter and a busy machine.
        QElapsedTimer clock;
        clock.start();
        const auto late = test::await(client.fetchTrace());
        ASSERT_FALSE(late);
        EXPECT_EQ(late.failure().kind, FailureKind::timedOut);
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

// What went wrong reaches the screens as a kind, not as words to sort.
TEST_F(ScopeClientTest, TraceFailuresAreTyped) {
    // The sizes sit just outside what is accepted: 1022 bytes is one 16-bit word less than a
    // frame, and traceBodyLimit + 1 is the smallest body over the limit.
    const struct {
        const char* name;
        Route route;
        FailureKind kind;
        const char* plain;
    } cases[] = {
        {"500", {.status = 500, .body = "oops"}, FailureKind::httpStatus, "HTTP status 500"},
        {"short", {.body = QByteArray(1022, 'x')}, FailureKind::notFrame, "frame too short"},
        {"huge",
         {.body = QByteArray(ScopeClient::traceBodyLimit + 1, 'x')},
         FailureKind::tooLarge,
         "reply too large"},
        {"closed",
         {.mode = Route::Mode::closeEarly},
         FailureKind::closed,
         "connection closed by the device"},
    };
    for (const auto& c : cases) {
        device.setRoute("/api/v1/scope/trace", c.route);
        const auto result = test::await(client.fetchTrace());
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.failure().kind, c.kind) << c.name;
        EXPECT_EQ(result.failure().plainReason(), c.plain) << c.name;
    }
    const auto refused = test::await(ScopeClient(deadAddress()).fetchTrace());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind, FailureKind::refused);
    EXPECT_EQ(refused.failure().plainReason(), "connection refused");
}

// The connection check gives up at the limit it is given (the connection screen gives 3 s).
TEST_F(ScopeClientTest, AnUnansweredConnectionCheckEndsAtItsLimit) {
    test::ManualScheduler clock;
    device.setRoute("/api/v1/system/status", {.mode = Route::Mode::hang});
    auto task = client.probe(Device::statusReadTimeLimitMs);
    ASSERT_TRUE(device.waitForRequests(1));
    clock.advance(Device::statusReadTimeLimitMs - 1);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    const DeviceResult<Done> answer = test::await(std::move(task));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.failure().kind, FailureKind::timedOut);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ScopeClientTest, UnansweredStatusGivesUpAfterTheSafetyLimit) {
    // The manual clock must exist before the request is made, so that the time limit is measured
    // by it and not by real time.
    test::ManualScheduler clock;
    device.setRoute("/api/v1/system/status", {.mode = Route::Mode::hang});
    auto task = client.fetchStatus(Device::safetyTimeLimitMs);
    // The server must have received the request before time moves, so that what runs out is the
    // wait for an answer.
    ASSERT_TRUE(device.waitForRequests(1));
    clock.advance(Device::safetyTimeLimitMs - 1);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    EXPECT_FALSE(test::await(std::move(task)));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("Status Fetch Error: ")) << log.lines()[0].toStdString();
    EXPECT_TRUE(log.lines()[0].contains("timed out"));
}

TEST_F(ScopeClientTest, ControlSendsItsQueryOnceAndNeedsA2xxAnswer) {
    device.setRoute("/api/v1/generator/frequency", {.status = 500});
    device.setRoute("/api/v1/digital_pot/ch1", {.status = 204});
    const auto refused = test::await(ScopeClient::sendControl(
        "/api/v1/generator/frequency", {{"frequency", "1000.0"}}, device.address()));
    EXPECT_TRUE(test::await(
        ScopeClient::sendControl("/api/v1/digital_pot/ch1", {{"value", "5"}}, device.address())));
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(device.requests()[0].rawTarget, "/api/v1/generator/frequency?frequency=1000.0");
    EXPECT_EQ(device.requests()[1].rawTarget, "/api/v1/digital_pot/ch1?value=5");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().plainReason(), "HTTP status 500");
    EXPECT_EQ(log.lines(),
              QStringList{"Control Error (/api/v1/generator/frequency): HTTP status 500"});

    log.clear();
    test::await(ScopeClient::sendControl("/api/v1/scope/channel", {{"value", "0"}}, deadAddress()));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(
        log.lines()[0].startsWith("Control Error (/api/v1/scope/channel): Connection refused"))
        << log.lines()[0].toStdString();
}

// A command fails on another status than 2xx, a network error or no answer within 3 s; it is then
// sent once more, and what fails twice is a failure of its kind, with a log line for each send.
TEST_F(ScopeClientTest, AFailedCommandIsSentOnceMore) {
    test::ManualScheduler clock;
    test::ReplyCounter replies{device};
    const QString pot = QStringLiteral("/api/v1/digital_pot/ch1");
    const struct {
        const char* name;
        Route route;
        std::optional<FailureKind> failure; // none: done
        const char* logged;
    } cases[] = {
        {"200", {.body = "{}"}, std::nullopt, ""},
        {"204", {.status = 204}, std::nullopt, ""},
        {"302 without a place", {.status = 302}, FailureKind::httpStatus, "HTTP status 302"},
        {"404", {.status = 404}, FailureKind::httpStatus, "HTTP status 404"},
        {"500", {.status = 500}, FailureKind::httpStatus, "HTTP status 500"},
        // Qt itself sends a GET once more when a kept-alive connection closes without an answer.
        {"closed", {.mode = Route::Mode::closeEarly}, FailureKind::closed, "closed"},
        {"hangs", {.mode = Route::Mode::hang}, FailureKind::timedOut, "timed out after 3000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.setRoute(pot, c.route);
        log.clear();
        const std::size_t before = device.requestsTo(pot).size();
        const std::size_t sends = c.failure ? 2 : 1;
        auto sending = client.setVerticalGain(1, test::gainStep(2));
        if (c.route.mode == Route::Mode::hang) {
            ASSERT_TRUE(
                test::spinUntil([&] { return device.requestsTo(pot).size() == before + 1; }));
            clock.advance(Device::controlTimeLimitMs - 1);
            EXPECT_FALSE(sending.isReady());
            EXPECT_EQ(device.requestsTo(pot).size(), before + 1);
            clock.advance(1); // lost: sent again
            ASSERT_TRUE(
                test::spinUntil([&] { return device.requestsTo(pot).size() == before + 2; }));
            clock.advance(Device::controlTimeLimitMs);
        }
        const DeviceResult<Done> result = test::await(std::move(sending));
        ASSERT_TRUE(replies.waitUntilIdle());
        EXPECT_EQ(result.ok(), !c.failure);
        if (c.failure) {
            EXPECT_EQ(result.failure().kind, *c.failure);
        }
        if (c.route.mode == Route::Mode::closeEarly) {
            EXPECT_GE(device.requestsTo(pot).size(), before + sends);
        } else {
            EXPECT_EQ(device.requestsTo(pot).size(), before + sends);
        }
        for (const auto& r : device.requestsTo(pot))
            EXPECT_EQ(r.rawTarget, "/api/v1/digital_pot/ch1?value=5");
        ASSERT_EQ(log.lines().size(), c.failure ? 2 : 0);
        for (const auto& line : log.lines()) {
            EXPECT_TRUE(line.startsWith("Control Error (/api/v1/digital_pot/ch1): "));
            EXPECT_TRUE(line.contains(c.logged)) << line.toStdString();
        }
    }

    // Lost once, taken the second time.
    device.setRoute(pot, {.mode = Route::Mode::hang});
    const std::size_t before = device.requestsTo(pot).size();
    auto sending = client.setVerticalGain(1, test::gainStep(3));
    ASSERT_TRUE(test::spinUntil([&] { return device.requestsTo(pot).size() == before + 1; }));
    device.setRoute(pot, {.body = "{}"});
    clock.advance(Device::controlTimeLimitMs);
    EXPECT_TRUE(test::await(std::move(sending)));
    EXPECT_EQ(device.requestsTo(pot).size(), before + 2);
}

// A failed command is not sent again once a newer one for the same setting went out: it would undo
// the newer one. Commands for other settings do not count.
TEST_F(ScopeClientTest, OnlyTheLatestCommandForASettingIsSentAgain) {
    test::ManualScheduler clock;
    test::ReplyCounter replies{device};
    const QString ch1 = QStringLiteral("/api/v1/digital_pot/ch1");
    const QString ch2 = QStringLiteral("/api/v1/digital_pot/ch2");
    device.setRoute(ch1, {.mode = Route::Mode::hang});
    device.setRoute(ch2, {.mode = Route::Mode::hang});
    device.setRoute("/api/v1/scope/channel", {.status = 500});
    auto overtaken = client.setVerticalGain(1, test::gainStep(2));
    auto other = client.setVerticalGain(2, test::gainStep(2));
    auto dropped = client.setChannelSelection(ChannelSelection::ch1);
    ASSERT_TRUE(device.waitForRequests(2));
    device.setRoute(ch1, {.body = "{}"});
    device.setRoute(ch2, {.body = "{}"});
    EXPECT_TRUE(test::await(client.setVerticalGain(1, test::gainStep(3))));
    // The channel selection failed twice meanwhile, with nothing newer for it.
    const DeviceResult<Done> failed = test::await(std::move(dropped));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().kind, FailureKind::httpStatus);

    clock.advance(Device::controlTimeLimitMs);
    const DeviceResult<Done> late = test::await(std::move(overtaken));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.failure().kind, FailureKind::superseded);
    EXPECT_TRUE(test::await(std::move(other)));
    ASSERT_TRUE(replies.waitUntilIdle());
    QStringList sent;
    for (const auto& r : device.requests())
        if (r.path != "/api/v1/scope/channel")
            sent << r.rawTarget;
    sent.sort();
    EXPECT_EQ(sent,
              QStringList({"/api/v1/digital_pot/ch1?value=10", "/api/v1/digital_pot/ch1?value=5",
                           "/api/v1/digital_pot/ch2?value=5", "/api/v1/digital_pot/ch2?value=5"}));
    EXPECT_EQ(device.requestsTo("/api/v1/scope/channel").size(), 2u);
}

// The typed commands put on the wire exactly what the device reads.
TEST_F(ScopeClientTest, CommandsSendTheDevicesQueries) {
    test::await(client.setWaveform(Waveform::arbitrary2));
    test::await(client.setFrequency(1000));
    test::await(client.setFrequency(0.3));
    test::await(client.setDcLevel(1.234));
    test::await(client.setChannelSelection(ChannelSelection::ch2));
    test::await(client.setTimebase(test::timebase(8)));
    test::await(client.setVerticalGain(1, test::gainStep(2)));
    test::await(client.setVerticalGain(2, test::gainStep(7)));
    QStringList sent;
    for (const auto& r : device.requests())
        sent << r.rawTarget;
    EXPECT_EQ(
        sent,
        QStringList({"/api/v1/generator/waveform?value=6",
                     "/api/v1/generator/frequency?frequency=1000.0",
                     "/api/v1/generator/frequency?frequency=0.3", "/api/v1/generator/dc?dc=1.23",
                     "/api/v1/scope/channel?value=2", "/api/v1/scope/sampling_rate?value=500",
                     "/api/v1/digital_pot/ch1?value=5", "/api/v1/digital_pot/ch2?value=200"}));
}

// Every value of each setting goes out as the code the device knows it by, on the wire and in the
// demo's simulator alike; the status record's codes read back as the same values.
TEST_F(ScopeClientTest, EachTypedCommandWritesTheDevicesCode) {
    const int rateCodes[] = {1, 2, 5, 10, 20, 50, 100, 200, 500};
    const int potValues[] = {1, 2, 5, 10, 20, 50, 100, 200};
    const std::pair<Waveform, int> waveforms[] = {
        {Waveform::sine, 0},       {Waveform::triangle, 1},   {Waveform::square, 2},
        {Waveform::dc, 3},         {Waveform::arbitrary0, 4}, {Waveform::arbitrary1, 5},
        {Waveform::arbitrary2, 6}, {Waveform::arbitrary3, 7}};
    const std::pair<ChannelSelection, int> selections[] = {
        {ChannelSelection::both, 0}, {ChannelSelection::ch1, 1}, {ChannelSelection::ch2, 2}};
    ASSERT_EQ(std::size(rateCodes), static_cast<std::size_t>(Timebase::count));
    ASSERT_EQ(std::size(potValues), static_cast<std::size_t>(GainStep::count));

    SimulatedDevice demo;
    const auto demoStatus = [&] {
        return (*test::await(demo.fetchStatus(1000)))["params"].toObject();
    };
    const auto sentLast = [&] { return device.requests().back().rawTarget; };
    for (int i = 0; i < Timebase::count; ++i) {
        SCOPED_TRACE(i);
        const Timebase timebase = test::timebase(i);
        ASSERT_TRUE(test::await(client.setTimebase(timebase)));
        EXPECT_EQ(sentLast(),
                  QStringLiteral("/api/v1/scope/sampling_rate?value=%1").arg(rateCodes[i]));
        test::await(demo.setTimebase(timebase));
        EXPECT_EQ(demoStatus()["sampling_rate"].toInt(), rateCodes[i]);
        DeviceParams read;
        read.samplingRate = rateCodes[i];
        EXPECT_EQ(read.timebase(), timebase);
    }
    for (int channel : {1, 2}) {
        for (int i = 0; i < GainStep::count; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(test::await(client.setVerticalGain(channel, test::gainStep(i))));
            EXPECT_EQ(
                sentLast(),
                QStringLiteral("/api/v1/digital_pot/ch%1?value=%2").arg(channel).arg(potValues[i]));
            test::await(demo.setVerticalGain(channel, test::gainStep(i)));
            EXPECT_EQ(channel == 1 ? demo.generator().ch1GainIndex : demo.generator().ch2GainIndex,
                      i);
            EXPECT_EQ(DeviceParams::gainStep(i * 16), test::gainStep(i));
        }
    }
    for (const auto& [waveform, code] : waveforms) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(test::await(client.setWaveform(waveform)));
        EXPECT_EQ(sentLast(), QStringLiteral("/api/v1/generator/waveform?value=%1").arg(code));
        test::await(demo.setWaveform(waveform));
        EXPECT_EQ(demoStatus()["waveform_type"].toInt(), code);
        DeviceParams read;
        read.waveform = code;
        EXPECT_EQ(read.playedWaveform(), waveform);
    }
    for (const auto& [selection, code] : selections) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(test::await(client.setChannelSelection(selection)));
        EXPECT_EQ(sentLast(), QStringLiteral("/api/v1/scope/channel?value=%1").arg(code));
        test::await(demo.setChannelSelection(selection));
        EXPECT_EQ(demoStatus()["scope_channel"].toInt(), code);
        DeviceParams read;
        read.channel = code;
        EXPECT_EQ(read.channelSelection(), selection);
    }

    // Codes that stand for no setting read as none, so that the status leaves the setting alone.
    DeviceParams unknown;
    unknown.samplingRate = 3;
    unknown.waveform = 8;
    unknown.channel = 3;
    EXPECT_FALSE(unknown.timebase());
    EXPECT_FALSE(unknown.playedWaveform());
    EXPECT_FALSE(unknown.channelSelection());
    EXPECT_FALSE(DeviceParams::gainStep(8 * 16));
}

TEST(SimulatedDevice, AnswersAtOnceInMemory) {
    SimulatedDevice demo;
    auto trace = demo.fetchTrace();
    // This is checked before await, which could otherwise hide a task that was still pending.
    ASSERT_TRUE(trace.isReady()); // no event loop turn, so no socket could have been involved
    EXPECT_EQ(test::await(std::move(trace))->ch1.size(), 512u);
    auto status = demo.fetchStatus(Device::safetyTimeLimitMs);
    ASSERT_TRUE(status.isReady());
    EXPECT_EQ((*test::await(std::move(status)))["serial_number"].toString(), "DEMO-MODE-123");
    auto dc = demo.fetchDC();
    ASSERT_TRUE(dc.isReady());
    EXPECT_TRUE(test::await(std::move(dc)));
}

TEST(SimulatedDevice, CommandsChangeTheSimulator) {
    test::LogCapture log;
    SimulatedDevice demo;
    const MockDataGenerator& mock = demo.generator();
    test::await(demo.setWaveform(Waveform::square));
    test::await(demo.setFrequency(12.5));
    test::await(demo.setChannelSelection(ChannelSelection::ch1));
    test::await(demo.setTimebase(test::timebase(8)));
    test::await(demo.setVerticalGain(1, test::gainStep(7)));
    test::await(demo.setVerticalGain(2, test::gainStep(3)));
    test::await(demo.setDcLevel(1.254));
    EXPECT_EQ(mock.waveformType, 2);
    EXPECT_EQ(mock.frequencyHz, 12.5);
    EXPECT_EQ(mock.scopeChannel, 1);
    EXPECT_EQ(mock.sampleRateIndex, 8);
    EXPECT_EQ(mock.ch1GainIndex, 7);
    EXPECT_EQ(mock.ch2GainIndex, 3);
    EXPECT_EQ(mock.dcVolts, 1.25); // with the two decimals a device gets

    // Codes the simulator does not know change nothing.
    demo.generator().setSamplingRate(3);
    demo.generator().setVerticalScale(1, 7);
    EXPECT_EQ(mock.sampleRateIndex, 8);
    EXPECT_EQ(mock.ch1GainIndex, 7);
    EXPECT_TRUE(log.lines().isEmpty());

    // Values that are not finite numbers are refused.
    EXPECT_FALSE(test::await(demo.setFrequency(std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(test::await(demo.setDcLevel(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(mock.frequencyHz, 12.5);
    EXPECT_EQ(mock.dcVolts, 1.25);
    EXPECT_EQ(log.lines().size(), 2);
}

TEST(MockDataGeneratorFrames, ANonFiniteSettingGivesAFlatFrameNotGarbage) {
    MockDataGenerator mock;
    // Writing the field directly bypasses the check in setFrequency, so the generator itself meets
    // the infinity. The sine of an infinite angle is NaN, and converting NaN to an integer is
    // undefined in C++, so the frame has to fall back to the middle count. The comparison with
    // 2048 is exact, as this fallback carries no noise.
    mock.frequencyHz = std::numeric_limits<double>::infinity();
    const Channels channels = ScopeClient::processRawData(mock.generateTrace());
    ASSERT_EQ(channels.ch1.size(), 512u);
    for (float v : channels.ch1)
        EXPECT_EQ(v, 2048.0f);
}

} // namespace
} // namespace vesk
