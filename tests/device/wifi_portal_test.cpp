#include "device/wifi_portal.h"

#include "await.h"
#include "fake_device.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Route;

TEST(WifiPortal, RequestsAlwaysTargetItsDevice) {
    const struct {
        const char* address;
        const char* path;
        const char* url;
    } cases[] = {
        {"192.0.2.4", "/save", "http://192.0.2.4/save"},
        {"192.0.2.4", "save", "http://192.0.2.4/save"},
        {"http://192.0.2.4:8080", "/reset", "http://192.0.2.4:8080/reset"},
        {"192.0.2.4", "//other.example/save", "http://192.0.2.4//other.example/save"},
        {"192.0.2.4", "http://other.example/save", "http://192.0.2.4/http://other.example/save"},
    };
    for (const auto& c : cases) {
        const QUrl url = WifiPortal::resolve(c.address, c.path);
        EXPECT_EQ(url.toString(), c.url) << c.path;
        EXPECT_EQ(url.host(), "192.0.2.4");
    }
    const QUrl withQuery = WifiPortal::resolve("192.0.2.4", "/save",
                                               {{"ssid", "My Net&Co"}, {"password", "p+ss wörd"}});
    EXPECT_EQ(withQuery.toString(QUrl::FullyEncoded),
              "http://192.0.2.4/save?ssid=My+Net%26Co&password=p%2Bss+w%C3%B6rd");

    EXPECT_EQ(WifiPortal::pageUrl("192.0.2.4"), QUrl("http://192.0.2.4/"));
    EXPECT_EQ(WifiPortal::pageUrl("http://192.0.2.4/"), QUrl("http://192.0.2.4/"));
}

// The page and the form answer with their outcome in the device's terms: the page's text, or the
// status that refused it; a form counts as taken on 200 and on a 302 that leads nowhere.
TEST(WifiPortal, AnswersAreTypedOutcomes) {
    test::FakeHttpServer device;
    const WifiPortal portal(device.address());
    device.setRoute("/", {.body = "<p>Network: Caf\xc3\xa9</p>", .contentType = "text/html"});
    const DeviceResult<QString> page = test::await(portal.fetchPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, QString::fromUtf8("<p>Network: Café</p>"));
    device.setRoute("/", {.status = 404});
    const DeviceResult<QString> missing = test::await(portal.fetchPage());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().kind, FailureKind::httpStatus);
    EXPECT_EQ(missing.failure().httpStatus, 404);

    const struct {
        int status;
        bool taken;
    } answers[] = {{200, true}, {302, true}, {404, false}, {503, false}};
    for (const auto& a : answers) {
        device.setRoute("/join", {.status = a.status});
        device.setRoute("/forget", {.status = a.status});
        const DeviceResult<Done> joined =
            test::await(portal.joinNetwork({"join", "net", "Lab", "key", "hunter2"}));
        const DeviceResult<Done> forgotten = test::await(portal.forgetNetwork("/forget"));
        EXPECT_EQ(joined.ok(), a.taken) << a.status;
        EXPECT_EQ(forgotten.ok(), a.taken) << a.status;
        if (!a.taken) {
            EXPECT_EQ(joined.failure().kind, FailureKind::httpStatus);
            EXPECT_EQ(joined.failure().httpStatus, a.status);
        }
    }
    EXPECT_EQ(device.requestsTo("/join").back().rawTarget, "/join?net=Lab&key=hunter2");
}

// The page gets 4 s, the form and the link 5 s each, for the whole exchange.
TEST(WifiPortal, TimeLimits) {
    test::ManualScheduler clock;
    test::FakeHttpServer device;
    const WifiPortal portal(device.address());
    for (const char* path : {"/", "/save", "/reset"})
        device.setRoute(path, {.mode = Route::Mode::hang});

    auto page = portal.fetchPage();
    auto join = portal.joinNetwork({"/save", "ssid", "Lab", "password", "hunter2"});
    auto forget = portal.forgetNetwork("/reset");
    ASSERT_TRUE(device.waitForRequests(3));
    clock.advance(WifiPortal::pageTimeLimitMs - 1);
    EXPECT_FALSE(page.isReady());
    clock.advance(1);
    const DeviceResult<QString> lost = test::await(std::move(page), 3000);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.failure().kind, FailureKind::timedOut);

    clock.advance(WifiPortal::submitTimeLimitMs - WifiPortal::pageTimeLimitMs - 1);
    EXPECT_FALSE(join.isReady());
    EXPECT_FALSE(forget.isReady());
    clock.advance(1);
    for (auto* task : {&join, &forget}) {
        const DeviceResult<Done> result = test::await(std::move(*task), 3000);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.failure().kind, FailureKind::timedOut);
        EXPECT_FALSE(result.failure().detail.contains("hunter2"));
    }
}

} // namespace
} // namespace vesk
