#include "connection/connection_screen_state.h"
#include "connection/wifi_setup_dialog_state.h"
#include "device/http.h"
#include "device/scope_client.h"
#include "scope/scope_screen_state.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"
#include "fake_services.h"
#include "log_capture.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Route;

// Qt reports some statuses as errors of its own (400 and 418 as a protocol error, 407 as a proxy
// error); every reply with a status is an answer all the same, for every caller.
TEST(HttpAnswers, EveryStatusIsAnAnswerForEveryCaller) {
    test::ManualScheduler clock;
    test::FakeServices services;
    for (int status : {400, 404, 407, 418, 500, 503}) {
        SCOPED_TRACE(status);
        test::FakeHttpServer device;
        test::LogCapture log;
        test::FakeContext ctx;
        const QByteArray body = "refused";
        device.setRoute("/api/v1/system/status", {.status = status, .body = body});
        device.setRoute("/api/v1/scope/trace", {.status = status, .body = body});
        device.setRoute("/forget", {.status = status, .body = body});

        HttpRequest request;
        request.url = deviceUrl(device.address(), "/api/v1/scope/trace");
        const HttpResult raw = test::await(httpRequest(request));
        ASSERT_TRUE(raw.response.has_value()) << raw.error.toStdString();
        EXPECT_EQ(raw.response->statusCode, status);
        EXPECT_EQ(raw.response->body, body);

        ConnectionScreenState connection(ctx.context);
        connection.open();
        connection.setAddressText(device.address());
        test::await(connection.connectTo(std::nullopt, std::nullopt));
        EXPECT_EQ(
            connection.errorMessage(),
            QString("Device found at %1 but returned status %2").arg(device.address()).arg(status));
        connection.close();

        // The trace poll drops the answer without a word.
        ScopeScreenState scope(ctx.context, std::make_shared<ScopeClient>(device.address()));
        scope.open();
        test::await(scope.fetchDataAndUpdate());
        EXPECT_TRUE(scope.state().ch1Trace.empty());
        scope.close();

        WifiSetupDialogState wifi(device.address(), ctx.presenter);
        device.setRoute("/", {.body = "<p>Network: Lab</p><a href='/forget'>Forget</a>",
                              .contentType = "text/html"});
        test::await(wifi.fetchDeviceWifiStatus());
        test::await(wifi.submitReset());
        EXPECT_EQ(
            ctx.presenter.notices,
            QStringList{QString("Failed to reset Wi-Fi: Server returned code: %1").arg(status)});
        EXPECT_TRUE(log.linesStartingWith("Fetch Error").isEmpty());
    }
}

// A reply body over its limit ends the request as a failure, whatever the status, and is never
// read into memory past the limit.
TEST(HttpAnswers, BodiesOverTheirLimitAreRefused) {
    test::FakeServices services;
    test::FakeHttpServer device;
    test::LogCapture log;
    device.setRoute("/big", {.body = QByteArray(defaultBodyLimit + 1, 'x')});
    HttpRequest request;
    request.url = deviceUrl(device.address(), "/big");
    HttpResult result = test::await(httpRequest(request));
    EXPECT_FALSE(result.response.has_value());
    EXPECT_EQ(result.error.toStdString(),
              QString("Reply larger than %1 bytes").arg(defaultBodyLimit).toStdString());

    // A smaller limit applies to a trace: a frame is 1,024 bytes.
    device.setRoute("/api/v1/scope/trace",
                    {.body = QByteArray(ScopeClient::traceBodyLimit + 1, 'x'),
                     .contentType = "application/octet-stream"});
    ScopeClient client(device.address());
    const auto huge = test::await(client.fetchTrace());
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.failure().kind, FailureKind::tooLarge);
    device.setRoute("/api/v1/scope/trace",
                    {.body = QByteArray(1024, '\0'), .contentType = "application/octet-stream"});
    EXPECT_TRUE(test::await(client.fetchTrace()));

    // A dripping body is cut off at its limit too, without waiting for the rest.
    device.setRoute("/drip",
                    {.mode = Route::Mode::drip, .body = QByteArray(400, 'x'), .dripIntervalMs = 1});
    request.url = deviceUrl(device.address(), "/drip");
    request.maxBodyBytes = 50;
    result = test::await(httpRequest(request));
    EXPECT_FALSE(result.response.has_value());
    EXPECT_EQ(result.error.toStdString(), "Reply larger than 50 bytes");
}

} // namespace
} // namespace vesk
