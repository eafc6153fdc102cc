#include "device_server.h"
#include "emulated_device.h"
#include "request_log.h"
#include "tone_receiver.h"

#include "device/scope_client.h"
#include "device/scope_tables.h"
#include "device/tone_link.h"

#include "fake_device.h"
#include "manual_clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vesk::emulator {
namespace {

// A client that writes raw bytes and collects whatever comes back.
struct RawClient {
    explicit RawClient(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(
            test::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    QByteArray readUntil(const std::function<bool(const QByteArray&)>& enough, int ms = 3000) {
        test::spinUntil(
            [&] {
                received += socket.readAll();
                return enough(received);
            },
            ms);
        return received;
    }
    bool closedByServer(int ms = 3000) {
        return test::spinUntil(
            [&] {
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            ms);
    }
    QTcpSocket socket;
    QByteArray received;
};

// A client as simple ones are written (and as the emulator's users run them): it sends its whole
// request, and reads the answer only once that succeeded. Non-blocking, so that the server runs on
// the same thread meanwhile.
struct SendAllThenRead {
    explicit SendAllThenRead(quint16 port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~SendAllThenRead() { ::close(fd); }
    bool answerWaiting() {
        pollfd poll{fd, POLLIN, 0};
        return ::poll(&poll, 1, 0) == 1;
    }
    // The error that ended the sending, 0 when everything went out.
    int send(const QByteArray& bytes) {
        qsizetype sent = 0;
        int error = 0;
        test::spinUntil(
            [&] {
                // In pieces, as a client writes a long request.
                const auto piece = std::min<qsizetype>(bytes.size() - sent, 16 * 1024);
                const auto n = ::send(fd, bytes.constData() + sent, piece, MSG_NOSIGNAL);
                if (n > 0)
                    sent += n;
                else if (errno != EAGAIN && errno != EWOULDBLOCK)
                    error = errno;
                return error != 0 || sent == bytes.size();
            },
            10000);
        return error;
    }
    // Everything until the server closed.
    QByteArray readToEnd() {
        QByteArray received;
        test::spinUntil(
            [&] {
                char buffer[4096];
                const auto n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n > 0)
                    received.append(buffer, n);
                return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            },
            10000);
        return received;
    }
    int fd = -1;
};

int answers(const QByteArray& bytes) {
    return static_cast<int>(bytes.count("HTTP/1.1 "));
}

class DeviceServerTest : public ::testing::Test {
protected:
    // Made on demand, so that a test can install its manual clock first.
    DeviceServer& start(FaultPlan plan = {}) {
        server.reset();
        faults = std::make_unique<FaultInjector>(plan, 7);
        server = std::make_unique<DeviceServer>(device, *faults, log);
        EXPECT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        return *server;
    }
    quint16 port() const { return server->port(); }

    EmulatedDevice device;
    RequestLog log;
    std::unique_ptr<FaultInjector> faults;
    std::unique_ptr<DeviceServer> server;
};

TEST_F(DeviceServerTest, AKeptConnectionAnswersRequestsInTheirOrder) {
    start();
    RawClient client(port());
    client.send("GET /api/v1/generator/frequency?frequency=250 HTTP/1.1\r\n\r\n"
                "GET /api/v1/scope/trace HTTP/1.1\r\n\r\n"
                "GET /api/v1/system/status HTTP/1.1\r\n\r\n");
    const QByteArray got =
        client.readUntil([](const QByteArray& b) { return answers(b) == 3 && b.endsWith("}"); });
    ASSERT_EQ(answers(got), 3) << got.left(300).constData();
    EXPECT_TRUE(got.contains("Content-Type: application/octet-stream\r\nContent-Length: 1024\r\n"));
    EXPECT_TRUE(got.contains("\"frequency_hz\":250"));
    EXPECT_EQ(client.socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(DeviceServerTest, TheProgramsHandMadeUploadIsAnsweredAndClosed) {
    start();
    QByteArray samples(256, '\0');
    for (int i = 0; i < 256; ++i)
        samples[i] = static_cast<char>(i);
    const auto upload = arbitraryUploadRequest(QStringLiteral("127.0.0.1"), 2, samples);
    ASSERT_TRUE(upload);
    // In two pieces, as a slow network would deliver it.
    RawClient client(port());
    client.send(upload->left(40));
    test::spinUntil([] { return false; }, 50);
    client.send(upload->mid(40));
    ASSERT_TRUE(client.closedByServer());
    EXPECT_EQ(parseUploadStatus(QString::fromLatin1(client.received)), 200);
    EXPECT_EQ(device.generator().arbitrarySlots[2], samples);

    RawClient wrongSlot(port());
    QByteArray toSlot9 = *upload;
    wrongSlot.send(toSlot9.replace("slot=2", "slot=9"));
    ASSERT_TRUE(wrongSlot.closedByServer());
    EXPECT_EQ(parseUploadStatus(QString::fromLatin1(wrongSlot.received)), 400);
}

TEST_F(DeviceServerTest, BadRequestsAreRefusedAndTheServerKeepsServing) {
    start();
    for (const QByteArray& bad :
         {QByteArray("GARBAGE\r\n\r\n"),
          QByteArray("POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n"),
          QByteArray("POST /x HTTP/1.1\r\nContent-Length: 999999\r\n\r\n")}) {
        RawClient client(port());
        client.send(bad);
        ASSERT_TRUE(client.closedByServer()) << bad.constData();
        EXPECT_TRUE(client.received.startsWith("HTTP/1.1 4")) << client.received.constData();
    }
    RawClient after(port());
    after.send("GET /api/v1/scope/dc HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(after.readUntil([](const QByteArray& b) { return b.endsWith("}"); })
                    .startsWith("HTTP/1.1 200 OK"));
}

TEST_F(DeviceServerTest, ARequestThatStopsHalfWayIsDroppedAfterTheReadLimit) {
    test::ManualScheduler clock;
    start().setReadLimitMs(10000);
    RawClient stalled(port());
    stalled.send("GET /api/v1/scope/tr");
    ASSERT_TRUE(test::spinUntil([&] { return server->openConnections() == 1; }));
    test::spinUntil([] { return false; }, 50); // the bytes arrive
    clock.advance(9999);
    test::spinUntil([] { return false; }, 50);
    EXPECT_EQ(stalled.socket.state(), QAbstractSocket::ConnectedState);
    clock.advance(1);
    EXPECT_TRUE(stalled.closedByServer());
    EXPECT_TRUE(stalled.received.isEmpty());
}

TEST_F(DeviceServerTest, TheReadLimitStartsAgainWithEveryRequestThatArrivedWhole) {
    test::ManualScheduler clock;
    start().setReadLimitMs(10000);
    // A client that pipelines: there is always a request half-way in the server's buffer.
    RawClient busy(port());
    busy.send("GET /api/v1/scope/trace HTTP/1.1\r\n\r\nGET /api/v1/scope/tr");
    ASSERT_TRUE(test::spinUntil([&] { return faults->requestsSeen() == 1; }));
    clock.advance(6000);
    busy.send("ace HTTP/1.1\r\n\r\nGET /api/v1/scope/tr");
    ASSERT_TRUE(test::spinUntil([&] { return faults->requestsSeen() == 2; }));
    clock.advance(6000); // 12 s of a busy connection, 6 s into the third request
    EXPECT_EQ(server->openConnections(), 1u);
    clock.advance(4000); // the third request has not arrived whole within the limit
    EXPECT_TRUE(busy.closedByServer());
    EXPECT_EQ(answers(busy.received), 2);
}

TEST_F(DeviceServerTest, AClientThatTakesNoAnswersIsHeldBackWhileOthersAreServed) {
    start();
    constexpr int requests = 5000; // 5 MB of frames for 185 kB of requests
    RawClient flood(port());
    // The client's socket takes no more than this off the wire while the test waits: without a
    // bound it would read every answer into its own buffer whenever the event loop runs, and
    // whether the server ever has answers waiting would depend on timing.
    flood.socket.setReadBufferSize(64 * 1024);
    flood.send(QByteArray("GET /api/v1/scope/trace HTTP/1.1\r\n\r\n").repeated(requests));
    qint64 mostQueued = 0;
    auto queued = [&] {
        mostQueued = std::max(mostQueued, server->queuedBytes());
        return mostQueued;
    };
    QObject::connect(server.get(), &DeviceServer::requestDone, [&] { queued(); });
    ASSERT_TRUE(test::spinUntil([&] { return queued() >= DeviceServer::maxQueuedBytes; }, 10000));
    EXPECT_LT(server->requestsAnswered(), requests);

    RawClient other(port());
    other.send("GET /api/v1/scope/dc HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(other.readUntil([](const QByteArray& b) { return b.endsWith("}"); })
                    .startsWith("HTTP/1.1 200 OK"));

    // Taking the answers lets the rest through, all of them and in order.
    flood.readUntil(
        [&](const QByteArray& b) {
            queued();
            return answers(b) == requests;
        },
        30000);
    EXPECT_EQ(answers(flood.received), requests);
    EXPECT_EQ(flood.received.count("Content-Length: 1024\r\n"), requests);
    EXPECT_EQ(flood.socket.state(), QAbstractSocket::ConnectedState);
    // At most one answer more than the bound was ever waiting for the client.
    EXPECT_LE(mostQueued, DeviceServer::maxQueuedBytes + 2048);
}

struct ClosingAnswer {
    const char* name;
    QByteArray request;
    QByteArray statusLine;
};

void PrintTo(const ClosingAnswer& c, std::ostream* os) {
    *os << c.name;
}

class AnswerBeforeClosing : public ::testing::TestWithParam<ClosingAnswer> {
protected:
    EmulatedDevice device;
    RequestLog log;
    FaultInjector faults{{}, 7};
    DeviceServer server{device, faults, log};
};

// The client is still sending when the server answers and closes, and reads only once it has
// sent everything: the answer must not be lost to a reset.
TEST_P(AnswerBeforeClosing, ReachesAClientThatIsStillSending) {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    SendAllThenRead client(server.port());
    ASSERT_EQ(client.send(GetParam().request), 0);
    ASSERT_TRUE(test::spinUntil([&] { return client.answerWaiting(); }));
    // The rest of the request goes out after the server answered.
    EXPECT_EQ(client.send(QByteArray(256 * 1024, 'a')), 0) << "the server reset the connection";
    const QByteArray received = client.readToEnd();
    EXPECT_TRUE(received.startsWith(GetParam().statusLine)) << received.left(100).constData();
    ::shutdown(client.fd, SHUT_WR);
    EXPECT_TRUE(test::spinUntil([&] { return server.openConnections() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Server, AnswerBeforeClosing,
    ::testing::Values(ClosingAnswer{"endless_header",
                                    "GET / HTTP/1.1\r\nX-Long: " + QByteArray(9000, 'a'),
                                    "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
                      ClosingAnswer{"oversized_body",
                                    "POST /x HTTP/1.1\r\nContent-Length: 999999\r\n\r\n",
                                    "HTTP/1.1 413 Payload Too Large\r\n"},
                      ClosingAnswer{"connection_close",
                                    "GET /api/v1/scope/dc HTTP/1.1\r\nConnection: close\r\n\r\n",
                                    "HTTP/1.1 200 OK\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceServerTest, FaultsFailDropShortenAndWithholdAnswers) {
    FaultPlan plan;
    plan.failRate = 1;
    start(plan);
    RawClient failing(port());
    failing.send("GET /api/v1/system/status HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(failing.readUntil([](const QByteArray& b) { return b.endsWith("\n"); })
                    .startsWith("HTTP/1.1 500"));

    plan = {};
    plan.dropRate = 1;
    start(plan);
    RawClient dropped(port());
    dropped.send("GET /api/v1/system/status HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(dropped.closedByServer());
    EXPECT_TRUE(dropped.received.isEmpty());

    plan = {};
    plan.shortFrameRate = 1;
    start(plan);
    RawClient shortened(port());
    shortened.send("GET /api/v1/scope/trace HTTP/1.1\r\n\r\nGET /api/v1/scope/dc HTTP/1.1\r\n\r\n");
    const QByteArray got =
        shortened.readUntil([](const QByteArray& b) { return answers(b) == 2 && b.endsWith("}"); });
    const qsizetype length = got.indexOf("Content-Length: ");
    ASSERT_GE(length, 0);
    EXPECT_LT(got.mid(length + 16, got.indexOf("\r\n", length) - length - 16).toInt(), 1024);
    EXPECT_EQ(answers(got), 2); // only frames are cut; the DC record is whole

    plan = {};
    plan.hangAfter = 2;
    start(plan);
    RawClient hanging(port());
    hanging.send("GET /api/v1/scope/dc HTTP/1.1\r\n\r\nGET /api/v1/scope/dc HTTP/1.1\r\n\r\n"
                 "GET /api/v1/scope/dc HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answers(hanging.readUntil([](const QByteArray& b) { return answers(b) > 2; }, 500)),
              2);
    EXPECT_EQ(hanging.socket.state(), QAbstractSocket::ConnectedState);
    RawClient later(port());
    later.send("GET /api/v1/scope/dc HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answers(later.readUntil([](const QByteArray& b) { return !b.isEmpty(); }, 300)), 0);
}

TEST_F(DeviceServerTest, LatencyHoldsTheAnswerBackOnTheClock) {
    test::ManualScheduler clock;
    FaultPlan plan;
    plan.latencyMs = 50;
    start(plan);
    RawClient client(port());
    client.send("GET /api/v1/scope/dc HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(test::spinUntil([&] { return faults->requestsSeen() == 1; }));
    clock.advance(49);
    EXPECT_TRUE(client.readUntil([](const QByteArray& b) { return !b.isEmpty(); }, 100).isEmpty());
    clock.advance(1);
    EXPECT_TRUE(client.readUntil([](const QByteArray& b) { return b.endsWith("}"); })
                    .startsWith("HTTP/1.1 200"));
}

TEST_F(DeviceServerTest, FramesComeAtTheAcquisitionPaceAndAfterACommandAFreshOne) {
    test::ManualScheduler clock;
    start();
    RawClient client(port());
    // The body of the answer to one request, or none when none came.
    auto exchange = [&](const QByteArray& target, bool answered = true) {
        client.received.clear();
        client.send("GET " + target + " HTTP/1.1\r\n\r\n");
        const QByteArray got = client.readUntil(
            [](const QByteArray& b) {
                const qsizetype body = b.indexOf("\r\n\r\n");
                return body >= 0 && b.size() - body - 4 >= (b.contains("octet") ? 1024 : 1);
            },
            answered ? 3000 : 100);
        return got.mid(got.indexOf("\r\n\r\n") + 4);
    };
    const QByteArray first = exchange("/api/v1/scope/trace");
    ASSERT_EQ(first.size(), 1024);
    clock.advance(99); // at the fastest time bases a frame takes 100 ms
    EXPECT_EQ(exchange("/api/v1/scope/trace"), first);
    clock.advance(1);
    const QByteArray second = exchange("/api/v1/scope/trace");
    EXPECT_NE(second, first);

    // 10 ms/div takes 512 ms a frame. The frame under way when the commands came is never
    // served: the next request waits for one taken after them (DC at 0 V, a flat line).
    exchange("/api/v1/scope/sampling_rate?value=" + QByteArray::number(samplingRateCodes[8]));
    clock.advance(200);
    exchange("/api/v1/generator/waveform?value=3");
    client.received.clear();
    client.send("GET /api/v1/scope/trace HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(test::spinUntil([&] { return faults->requestsSeen() == 5; }));
    clock.advance(511);
    EXPECT_TRUE(client.readUntil([](const QByteArray& b) { return !b.isEmpty(); }, 100).isEmpty());
    clock.advance(1);
    const QByteArray fresh =
        client.readUntil([](const QByteArray& b) { return b.size() > 1024 + 60; }).right(1024);
    const Channels flat = ScopeClient::processRawData(fresh);
    ASSERT_EQ(flat.ch1.size(), 512u);
    EXPECT_LT(*std::max_element(flat.ch1.begin(), flat.ch1.end()), 2048 + 6);
    clock.advance(511);
    EXPECT_EQ(exchange("/api/v1/scope/trace"), fresh);
    clock.advance(1);
    EXPECT_NE(exchange("/api/v1/scope/trace"), fresh);
}

TEST(FaultInjector, RatesAndDelaysStayWithinTheirBounds) {
    FaultPlan plan;
    plan.latencyMs = 50;
    plan.jitterMs = 50;
    plan.failRate = 0.05;
    plan.dropRate = 0.05;
    plan.shortFrameRate = 0.2;
    FaultInjector faults(plan, 12345);
    constexpr int n = 20000;
    int failed = 0, dropped = 0, cut = 0;
    double delaySum = 0;
    for (int i = 0; i < n; ++i) {
        const FaultDecision d = faults.next(true);
        ASSERT_GE(d.delayMs, 50);
        ASSERT_LE(d.delayMs, 100);
        delaySum += d.delayMs;
        failed += d.action == FaultDecision::Action::fail;
        dropped += d.action == FaultDecision::Action::drop;
        if (d.frameBytes) {
            ++cut;
            ASSERT_LT(*d.frameBytes, 1024);
        }
    }
    // Five standard deviations of each count: a correct injector fails this about once in
    // three million runs.
    auto within = [](int count, double p) {
        const double mean = n * p, sd = std::sqrt(n * p * (1 - p));
        return std::abs(count - mean) < 5 * sd;
    };
    EXPECT_TRUE(within(dropped, 0.05)) << dropped;
    EXPECT_TRUE(within(failed, 0.95 * 0.05)) << failed; // a drop wins over a failure
    EXPECT_TRUE(within(cut, 0.9025 * 0.2)) << cut;
    EXPECT_NEAR(delaySum / n, 75, 1.0);

    // The same seed repeats the run; a plan without faults changes nothing.
    FaultInjector a(plan, 99), b(plan, 99);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.next(true).delayMs, b.next(true).delayMs);
    FaultInjector none({}, 1);
    for (int i = 0; i < 100; ++i) {
        const FaultDecision d = none.next(true);
        ASSERT_EQ(d.action, FaultDecision::Action::answer);
        ASSERT_EQ(d.delayMs, 0);
        ASSERT_FALSE(d.frameBytes);
    }
}

TEST_F(DeviceServerTest, TheLogHasALinePerRequestAndNoPassword) {
    QTemporaryDir dir;
    ASSERT_TRUE(log.open(dir.filePath("log.jsonl"), nullptr));
    start();
    RawClient client(port());
    client.send("GET /save?ssid=Lab&password=hunter2 HTTP/1.1\r\n\r\n"
                "GET /api/v1/nothing HTTP/1.1\r\n\r\n");
    client.readUntil([](const QByteArray& b) { return answers(b) == 2; });
    QFile file(dir.filePath("log.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(first["path"].toString(), "/save");
    EXPECT_EQ(first["query"].toString(), "ssid=Lab&password=***");
    EXPECT_EQ(first["status"].toInt(), 200);
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["status"].toInt(), 404);
    EXPECT_FALSE(lines.join().contains("hunter2"));
}

TEST(ToneReceiver, ThePianosDatagramsSetTheGeneratorFrequency) {
    EmulatedDevice device;
    RequestLog log;
    ToneReceiver tones(device, log);
    ASSERT_TRUE(tones.bind(QHostAddress::LocalHost, 0));
    ToneLink link(QStringLiteral("127.0.0.1"), tones.port());
    link.open();
    int received = 0;
    QObject::connect(&tones, &ToneReceiver::toneReceived, [&](bool) { ++received; });
    link.send(523.25);
    ASSERT_TRUE(test::spinUntil([&] { return received == 1; }));
    EXPECT_EQ(device.generator().frequencyHz, 523.25);
    link.sendRest();
    ASSERT_TRUE(test::spinUntil([&] { return received == 2; }));
    EXPECT_EQ(device.generator().frequencyHz, 1.0);
}

} // namespace
} // namespace vesk::emulator
