#include "http_wire.h"

#include <gtest/gtest.h>

namespace vesk::emulator {
namespace {

struct BadRequest {
    const char* name;
    QByteArray bytes;
    int status;
};

void PrintTo(const BadRequest& c, std::ostream* os) {
    *os << c.name;
}

class RejectedRequest : public ::testing::TestWithParam<BadRequest> {};

TEST_P(RejectedRequest, GetsItsStatusAndNothingMoreIsRead) {
    RequestReader reader;
    reader.feed(GetParam().bytes);
    ASSERT_EQ(reader.next(), RequestReader::State::error);
    EXPECT_EQ(reader.error().status, GetParam().status);
    EXPECT_FALSE(reader.error().reason.isEmpty());
    // Whatever follows the bad bytes is not taken for a request.
    reader.feed("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(reader.next(), RequestReader::State::error);
}

INSTANTIATE_TEST_SUITE_P(
    Wire, RejectedRequest,
    ::testing::Values(
        BadRequest{"garbage", "GARBAGE\r\n\r\n", 400},
        BadRequest{"two words", "GET /\r\n\r\n", 400},
        BadRequest{"no slash", "GET api HTTP/1.1\r\n\r\n", 400},
        BadRequest{"other protocol", "GET / SPDY/3\r\n\r\n", 400},
        BadRequest{"bare newline", "GET / HTTP/1.1\nHost: x\n\n", 400},
        BadRequest{"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", 400},
        BadRequest{"negative length", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        BadRequest{"text length", "POST / HTTP/1.1\r\nContent-Length: ten\r\n\r\n", 400},
        BadRequest{"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
                   400},
        BadRequest{"two lengths",
                   "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nabcde", 400},
        BadRequest{"second length unreadable",
                   "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-length: x\r\n\r\nabc", 400},
        BadRequest{"oversized body", "POST / HTTP/1.1\r\nContent-Length: 4097\r\n\r\n", 413},
        BadRequest{"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        BadRequest{"endless header", "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a'), 431}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(RequestReader, ReadsRequestsAsTheyArriveAndOneAfterAnother) {
    RequestReader reader;
    // The same length twice is one length.
    const QByteArray upload = "POST /api/v1/generator/arbitrary?slot=2 HTTP/1.1\r\nHost: h\r\n"
                              "Content-Length: 4\r\nConnection: close\r\n"
                              "Content-Length: 4\r\n\r\nabcd";
    const QByteArray twoGets = "GET /a?x=1 HTTP/1.1\r\n\r\nGET /b HTTP/1.0\r\n\r\n";
    // Byte by byte: nothing is a request before its last body byte.
    for (qsizetype i = 0; i + 1 < upload.size(); ++i) {
        reader.feed(upload.mid(i, 1));
        ASSERT_EQ(reader.next(), RequestReader::State::needMore) << i;
        EXPECT_TRUE(reader.partial());
    }
    reader.feed(upload.right(1) + twoGets);
    ASSERT_EQ(reader.next(), RequestReader::State::request);
    EXPECT_EQ(reader.request().method, "POST");
    EXPECT_EQ(reader.request().path, "/api/v1/generator/arbitrary");
    EXPECT_EQ(reader.request().param("slot"), "2");
    EXPECT_EQ(reader.request().body, "abcd");
    EXPECT_FALSE(reader.request().keepAlive());

    ASSERT_EQ(reader.next(), RequestReader::State::request);
    EXPECT_EQ(reader.request().path, "/a");
    EXPECT_TRUE(reader.request().keepAlive()); // HTTP/1.1 keeps the connection by default
    ASSERT_EQ(reader.next(), RequestReader::State::request);
    EXPECT_FALSE(reader.request().keepAlive()); // HTTP/1.0 does not
    EXPECT_EQ(reader.next(), RequestReader::State::needMore);
    EXPECT_FALSE(reader.partial());
}

TEST(RequestReader, ParametersAreReadAsAFormSendsThem) {
    RequestReader reader;
    reader.feed("GET /save?ssid=My+Net%2B5G&password=a%26b%3Dc&empty=&flag HTTP/1.1\r\n\r\n");
    ASSERT_EQ(reader.next(), RequestReader::State::request);
    const WireRequest& request = reader.request();
    EXPECT_EQ(request.param("ssid"), "My Net+5G");
    EXPECT_EQ(request.param("password"), "a&b=c");
    EXPECT_EQ(request.param("empty"), "");
    EXPECT_EQ(request.param("flag"), "");
    EXPECT_EQ(request.param("missing"), std::nullopt);
}

TEST(HttpWire, AnswersCarryLengthTypeAndConnection) {
    const WireResponse response{200, "application/octet-stream", QByteArray(3, '\0'), {}};
    EXPECT_EQ(serializeResponse(response, true),
              QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                         "Content-Length: 3\r\nConnection: keep-alive\r\n\r\n") +
                  QByteArray(3, '\0'));
    EXPECT_TRUE(serializeResponse(textResponse(404, "no"), false)
                    .startsWith("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain"));
    EXPECT_TRUE(serializeResponse(textResponse(404, "no"), false).contains("Connection: close"));
}

} // namespace
} // namespace vesk::emulator
