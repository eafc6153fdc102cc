#include "device/scope_client.h"
#include "device/simulated_device.h"

#include "fake_device.h"
#include "log_capture.h"
#include "manual_clock.h"

#include "await.h"
#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::FakeTcpListener;

// Each byte value occurs once and in order, so a lost, repeated or swapped sample changes the
// comparison. The values include zero, CR and LF, which would break any handling of the body as
// text or as a C string.
QByteArray ramp() {
    QByteArray samples(256, '\0');
    for (int i = 0; i < 256; ++i)
        samples[i] = static_cast<char>(i);
    return samples;
}

TEST(ArbitraryUpload, SendsExactlyTheRequestBytesInOneWrite) {
    FakeTcpListener device;
    test::LogCapture log;
    EXPECT_TRUE(test::await(ScopeClient(device.address()).writeArbitrarySlot(2, ramp())));
    // The request is compared as one byte string, so the order of the headers, the CRLF endings
    // and the blank line before the samples are all fixed. Adding or moving a header means
    // changing this text.
    const QByteArray header = "POST /api/v1/generator/arbitrary?slot=2 HTTP/1.1\r\n"
                              "Host: 127.0.0.1\r\n"
                              "Content-Type: application/octet-stream\r\n"
                              "Content-Length: 256\r\n"
                              "Connection: close\r\n"
                              "\r\n";
    EXPECT_EQ(device.received(), header + ramp());

    const QString target = QStringLiteral("127.0.0.1:%1").arg(device.port());
    // This has to be an ASSERT because the lines are indexed below; on a mismatch the whole log is
    // printed.
    ASSERT_EQ(log.lines().size(), 5) << log.lines().join("\n").toStdString();
    EXPECT_EQ(log.lines()[0], "[ArbUpload] slot=2 target=" + target +
                                  " path=/api/v1/generator/arbitrary?slot=2 bytes=256");
    // The system picks the local port, so only the text on either side of it can be checked.
    EXPECT_TRUE(log.lines()[1].startsWith("[ArbUpload] Connected. Local port "));
    EXPECT_TRUE(log.lines()[1].endsWith(" -> remote " + target));
    // The header above is 149 bytes long, so the expected line reads 405 bytes (149 header + 256
    // body).
    EXPECT_EQ(log.lines()[2], QStringLiteral("[ArbUpload] Sending %1 bytes (%2 header + 256 body) "
                                             "in one write")
                                  .arg(header.size() + 256)
                                  .arg(header.size()));
    EXPECT_EQ(log.lines()[3],
              "[ArbUpload] Raw response:\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    EXPECT_EQ(log.lines()[4], "[ArbUpload] Parsed status code: 200");
}

// Success needs exactly 200: a 201 is parsed but still fails. A reply without an HTTP/1 status
// line logs null and fails, and bytes that are not valid UTF-8 after the code do not spoil a 200.
TEST(ArbitraryUpload, OnlyAnHttp1StatusOf200Succeeds) {
    const struct {
        QByteArray reply;
        bool ok;
        const char* parsed;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n", true, "200"},
        {"HTTP/1.1 201 Created\r\n\r\n", false, "201"},
        {"HTTP/2 200\r\n\r\n", false, "null"},
        {"garbage", false, "null"},
        {"", false, "null"},
        {"HTTP/1.1 200 \xff\xfe OK", true, "200"},
    };
    for (const auto& c : cases) {
        FakeTcpListener device;
        device.reply = c.reply;
        test::LogCapture log;
        EXPECT_EQ(test::await(ScopeClient(device.address()).writeArbitrarySlot(0, ramp())).ok(),
                  c.ok)
            << c.reply.toStdString();
        // value(0) gives an empty string when the line is missing, so that case fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(log.linesStartingWith("[ArbUpload] Parsed status code: ").value(0),
                  QStringLiteral("[ArbUpload] Parsed status code: ") + c.parsed);
    }
}

TEST(ArbitraryUpload, ADeviceThatKeepsTheConnectionOpenFailsAfterFiveQuietSeconds) {
    test::ManualScheduler clock;
    FakeTcpListener device;
    device.mode = FakeTcpListener::Mode::replyAndKeepOpen;
    test::LogCapture log;
    // The temporary client is destroyed at the end of this statement while the upload is still
    // running, so the task cannot depend on the client object staying alive.
    auto task = ScopeClient(device.address()).writeArbitrarySlot(1, ramp());
    // The reply has to be out before the clock moves, because the five seconds are counted as
    // silence after it.
    ASSERT_TRUE(device.waitForReply());
    // 4999 ms of silence leaves the upload pending and one more millisecond ends it, which pins
    // the limit at 5000 ms.
    clock.advance(4999);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    EXPECT_FALSE(test::await(std::move(task)));
    const auto errors = log.linesStartingWith("[ArbUpload] Error (slot 1, 127.0.0.1:");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith("no reply data for 5 s"));
    EXPECT_EQ(log.linesStartingWith("[ArbUpload] Stack: ").size(), 1);
}

// A device that keeps sending (a byte now and then, or far too much) is decided on the status line
// that arrived, after 15 s or 64 KiB at most.
TEST(ArbitraryUpload, AReplyThatNeverEndsIsDecidedOnWhatArrived) {
    test::ManualScheduler clock;
    {
        FakeTcpListener device;
        device.mode = FakeTcpListener::Mode::replyAndKeepOpen;
        device.reply = "HTTP/1.1 200 OK\r\n";
        test::LogCapture log;
        auto task = ScopeClient(device.address()).writeArbitrarySlot(1, ramp());
        ASSERT_TRUE(device.waitForReply());
        // Each gap of 4000 ms stays under the five-second silence limit, and the byte sent after
        // it starts a new quiet stretch. Three gaps make 12,000 ms, and the 2999 ms that follow
        // are also too short for that limit, so only the limit on the whole read can end this
        // upload.
        for (int i = 0; i < 3; ++i) {
            clock.advance(4000);
            device.sendMore("x");
        }
        clock.advance(2999); // 14.999 s after the read began
        EXPECT_FALSE(task.isReady());
        clock.advance(1);
        // The 200 in the status line counts here although the reply never ended, unlike an upload
        // that ends through silence.
        EXPECT_TRUE(test::await(std::move(task)));
        EXPECT_EQ(log.linesStartingWith("[ArbUpload] Reply still open after 15 s").size(), 1);
        EXPECT_EQ(log.linesStartingWith("[ArbUpload] Parsed status code: 200").size(), 1);
    }
    {
        FakeTcpListener device;
        device.mode = FakeTcpListener::Mode::replyAndKeepOpen;
        // The 19-byte status line and 70,000 more bytes exceed 65,536, so the size limit ends the
        // read without the clock being moved.
        device.reply = "HTTP/1.1 503 Busy\r\n" + QByteArray(70000, 'x');
        test::LogCapture log;
        auto task = ScopeClient(device.address()).writeArbitrarySlot(1, ramp());
        ASSERT_TRUE(device.waitForReply());
        EXPECT_FALSE(test::await(std::move(task)));
        EXPECT_EQ(log.linesStartingWith("[ArbUpload] Reply longer than 65536 bytes").size(), 1);
        EXPECT_EQ(log.linesStartingWith("[ArbUpload] Parsed status code: 503").size(), 1);
    }
}

TEST(ArbitraryUpload, RequestBytesAndStatusLines) {
    // A byte of 0x80 would become two bytes if the samples passed through UTF-8, and the body
    // would no longer match its Content-Length.
    const QByteArray samples(256, '\x80');
    const auto request = arbitraryUploadRequest("scope.local", 3, samples);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(*request, "POST /api/v1/generator/arbitrary?slot=3 HTTP/1.1\r\n"
                        "Host: scope.local\r\n"
                        "Content-Type: application/octet-stream\r\n"
                        "Content-Length: 256\r\n"
                        "Connection: close\r\n"
                        "\r\n" +
                            samples);
    // A host name with a letter outside ASCII gives no request at all rather than an altered Host
    // header.
    EXPECT_FALSE(arbitraryUploadRequest(QString::fromUtf8("sc\u00f6pe.local"), 0, samples));

    // Extra spaces before the code are accepted and the text after it may be absent, but the code
    // must come directly after an HTTP/1 version: "HTTP/1.1 OK 200" yields nothing.
    const struct {
        const char* reply;
        std::optional<int> status;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK", 200},
        {"HTTP/1.0   404 Not Found", 404},
        {"HTTP/1.1 200", 200},
        {"HTTP/2 200", std::nullopt},
        {"\r\nHTTP/1.1 200 OK", std::nullopt}, // the status must be in the first line
        {"HTTP/1.1 OK 200", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseUploadStatus(QString::fromLatin1(c.reply)), c.status) << c.reply;
}

TEST(ArbitraryUpload, ConnectionFailuresAnswerFalse) {
    test::LogCapture log;
    const test::RefusingPort refusing;
    const QString dead = refusing.address();
    EXPECT_FALSE(test::await(ScopeClient(dead).writeArbitrarySlot(3, ramp())));
    const auto errors = log.linesStartingWith("[ArbUpload] Error (slot 3, " + dead + "): ");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("refused")) << errors[0].toStdString();

    FakeTcpListener closing;
    closing.mode = FakeTcpListener::Mode::closeWithoutReply;
    EXPECT_FALSE(test::await(ScopeClient(closing.address()).writeArbitrarySlot(0, ramp())));

    log.clear();
    EXPECT_FALSE(test::await(ScopeClient("").writeArbitrarySlot(0, ramp())));
    EXPECT_EQ(log.lines(), QStringList{"[ArbUpload] No ipAddress provided -- can't upload."});
}

TEST(ArbitraryUpload, BadArgumentsFailBeforeAnythingElse) {
    test::LogCapture log;
    SimulatedDevice demo;
    ScopeClient network("127.0.0.1:9");
    // Slot 1 is read first because the wrong-sized uploads below aim at it; reading it again at
    // the end shows that they changed nothing.
    const QByteArray before = *test::await(demo.readArbitrarySlot(1));
    const struct {
        int slot;
        int size;
        const char* message;
    } cases[] = {{4, 256, "slot must be 0-3"},
                 {-1, 256, "slot must be 0-3"},
                 {1, 255, "samples must be exactly 256 bytes"},
                 {1, 257, "samples must be exactly 256 bytes"}};
    for (const auto& c : cases) {
        // Both implementations are called through the base class and must report the same message
        // for the same bad argument.
        for (Device* device : {static_cast<Device*>(&demo), static_cast<Device*>(&network)}) {
            // The message matters as well as the type, hence the catch block. The call and the
            // await are both inside the try, so the exception may come from either.
            try {
                test::await(device->writeArbitrarySlot(c.slot, QByteArray(c.size, 'x')));
                ADD_FAILURE() << "no argument error for slot " << c.slot << " size " << c.size;
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
    EXPECT_THROW(test::await(demo.readArbitrarySlot(4)), std::invalid_argument);
    EXPECT_THROW(test::await(network.readArbitrarySlot(4)), std::invalid_argument);
    EXPECT_TRUE(log.lines().isEmpty()); // no connection was tried
    EXPECT_EQ(*test::await(demo.readArbitrarySlot(1)), before);
}

TEST(ArbitraryFetch, AcceptsExactly256BytesWithStatus200) {
    test::FakeHttpServer device;
    test::LogCapture log;
    // The route is registered by path alone; the slot number shows up only in the raw target of
    // the request.
    device.setRoute("/api/v1/generator/arbitrary",
                    {.body = ramp(), .contentType = "application/octet-stream"});
    EXPECT_EQ(*test::await(ScopeClient(device.address()).readArbitrarySlot(1)), ramp());
    EXPECT_EQ(device.requests()[0].rawTarget, "/api/v1/generator/arbitrary?slot=1");

    // One byte too few and one too many are both refused despite status 200, and the log gives the
    // length received.
    for (int size : {255, 257}) {
        device.setRoute("/api/v1/generator/arbitrary", {.body = QByteArray(size, 'a')});
        log.clear();
        EXPECT_FALSE(test::await(ScopeClient(device.address()).readArbitrarySlot(2)));
        EXPECT_EQ(log.lines(),
                  QStringList{
                      QStringLiteral("[ArbFetch] Unexpected response for slot 2: status=200 len=%1")
                          .arg(size)});
    }
    // The body has the right length here, so the status alone causes the refusal.
    device.setRoute("/api/v1/generator/arbitrary", {.status = 404, .body = QByteArray(256, 'a')});
    log.clear();
    EXPECT_FALSE(test::await(ScopeClient(device.address()).readArbitrarySlot(0)));
    EXPECT_EQ(log.lines(),
              QStringList{"[ArbFetch] Unexpected response for slot 0: status=404 len=256"});

    device.setRoute("/api/v1/generator/arbitrary", {.mode = test::Route::Mode::closeEarly});
    log.clear();
    EXPECT_FALSE(test::await(ScopeClient(device.address()).readArbitrarySlot(3)));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("[ArbFetch] Error (slot 3): "));
    EXPECT_FALSE(test::await(ScopeClient("").readArbitrarySlot(0)));
}

TEST(ArbitraryDemo, SlotsStartAtMidLevelAndKeepUploads) {
    test::LogCapture log;
    SimulatedDevice demo;
    EXPECT_EQ(*test::await(demo.readArbitrarySlot(0)), QByteArray(256, char(128)));
    EXPECT_TRUE(test::await(demo.writeArbitrarySlot(2, ramp())));
    EXPECT_EQ(*test::await(demo.readArbitrarySlot(2)), ramp());
    // Only the upload writes to the log; the two reads leave no line.
    EXPECT_EQ(log.lines(), QStringList{"[ArbUpload][demo] Accepted upload for slot 2 (256 bytes)"});
}

TEST(HostAndPort, SplitsOnlyAHostWithOneNumericPort) {
    const struct {
        const char* address;
        const char* host;
        int port;
    } cases[] = {
        {"192.0.2.5:8080", "192.0.2.5", 8080},        {"192.0.2.5", "192.0.2.5", 80},
        {"http://192.0.2.5", "192.0.2.5", 80},        {"https://192.0.2.5:81", "192.0.2.5", 81},
        {"HTTP://192.0.2.5", "HTTP://192.0.2.5", 80}, {"fe80::1", "fe80::1", 80},
        {"scope.local:abc", "scope.local:abc", 80},   {"vesk-1a2b.local", "vesk-1a2b.local", 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScopeClient::hostAndPort(c.address), (HostPort{c.host, c.port})) << c.address;
}

} // namespace
} // namespace vesk
