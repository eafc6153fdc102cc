/*
 * Runs the Wi-Fi dialog's state against a fake HTTP server and a fake presenter, without any
 * widgets. A page is first loaded from the server or taken from the built-in samples; the form or
 * reset link found in it then decides where submitWifiSetup and submitReset send their requests.
 * Outcomes are read from the view, the presenter's notices, the finished signal and the requests
 * the server received.
 */
#include "connection/wifi_setup_dialog_state.h"

#include "await.h"
#include "fake_device.h"
#include "fake_presenter.h"
#include "log_capture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Route;

class WifiDialogTest : public ::testing::Test {
protected:
    test::FakeHttpServer device;
    test::FakePresenter presenter;
    test::LogCapture log;
    // Comes after the server and the presenter because it is built from both, and is destroyed
    // before them.
    WifiSetupDialogState state{device.address(), presenter};

    void loadPage(const QByteArray& html) {
        // The route has to be in place before the fetch, which asks for the root page.
        device.setRoute("/", {.body = html, .contentType = "text/html"});
        test::await(state.fetchDeviceWifiStatus());
    }
};

TEST_F(WifiDialogTest, LoadsAndClassifiesThePage) {
    // Nothing has been fetched yet: loading is the view the state starts in.
    EXPECT_EQ(state.view(), WifiSetupDialogState::View::loading);
    loadPage("<h1>Status: Not Connected</h1><p>Trying to reach: Attic</p>");
    EXPECT_EQ(state.view(), WifiSetupDialogState::View::notConnected);
    EXPECT_EQ(state.page().networkName, "Attic");
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_EQ(device.requests()[0].rawTarget, "/");

    device.setRoute("/", {.status = 404});
    test::await(state.fetchDeviceWifiStatus());
    EXPECT_EQ(state.view(), WifiSetupDialogState::View::error);
    EXPECT_EQ(state.errorMessage(), "Cannot connect to device page at " + device.address() + ".");

    // A sample page also replaces the error view left by the failed fetch.
    state.loadMockCase(2);
    EXPECT_EQ(state.view(), WifiSetupDialogState::View::connected);
}

TEST_F(WifiDialogTest, SubmitSendsTheNetworkFirstAndClosesOnSuccess) {
    loadPage("<form action='/connect'><input name='wifi_name'><input type='password' name='pwd'>");
    QSignalSpy finished(&state, &WifiSetupDialogState::finished);
    device.setRoute("/connect", {.body = "ok"});
    state.ssidText = "  Lab Net ";
    state.passwordText = "s3cret pass";
    test::await(state.submitWifiSetup());
    const auto sent = device.requestsTo("/connect");
    ASSERT_EQ(sent.size(), 1u);
    // The path and the field names come from the loaded form. The network name has lost its outer
    // blanks, and the blank inside it is sent as a plus.
    EXPECT_EQ(sent[0].rawTarget, "/connect?wifi_name=Lab+Net&pwd=s3cret+pass");
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(presenter.notices, QStringList{"Credentials saved. Device is rebooting..."});
    EXPECT_FALSE(state.isSubmitting());
}

TEST_F(WifiDialogTest, BlankNetworkNameSendsNothing) {
    state.loadMockCase(1);
    state.ssidText = "   ";
    test::await(state.submitWifiSetup());
    EXPECT_EQ(presenter.notices, QStringList{"SSID cannot be empty."});
    // The sample was loaded without the server, so a single request here could only come from the
    // submit.
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(WifiDialogTest, RedirectsAreFollowedAndFailuresNeverShowThePassword) {
    state.loadMockCase(1);
    state.ssidText = "Net";
    state.passwordText = "hunter2";
    QSignalSpy finished(&state, &WifiSetupDialogState::finished);

    // 302 to a page that answers 200: success.
    const QByteArray location = "http://" + device.address().toLatin1() + "/done";
    // The sample form posts to /save, so each route set for /save below decides the outcome of the
    // next submit.
    device.setRoute("/save", {.status = 302, .extraHeaders = {{"Location", location}}});
    device.setRoute("/done", {.body = "saved"});
    test::await(state.submitWifiSetup());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(device.requestsTo("/done").size(), 1u);

    // 302 to a device that is already restarting: failure.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Once the probe is closed nothing listens there, so
    // following the redirect is refused.
    probe.listen(QHostAddress::LocalHost, 0);
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(probe.serverPort()) + "/done";
    probe.close();
    device.setRoute("/save", {.status = 302, .extraHeaders = {{"Location", dead}}});
    // Notices pile up in the presenter; clearing them leaves just those of the next submit.
    presenter.notices.clear();
    test::await(state.submitWifiSetup());
    ASSERT_EQ(presenter.notices.size(), 1);
    EXPECT_TRUE(presenter.notices[0].startsWith("Failed to submit Wi-Fi settings: "));

    // A status other than success is reported with its code, and the dialog stays open.
    device.setRoute("/save", {.status = 404});
    presenter.notices.clear();
    test::await(state.submitWifiSetup());
    EXPECT_EQ(presenter.notices,
              QStringList{"Failed to submit Wi-Fi settings: Server returned code: 404"});
    // Still the one signal from the first redirect: neither failure has closed the dialog.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(state.isSubmitting());

    // A connection failure: the description names the failure only.
    device.setRoute("/save", {.mode = Route::Mode::closeEarly});
    presenter.notices.clear();
    test::await(state.submitWifiSetup());
    ASSERT_EQ(presenter.notices.size(), 1);
    // Both the user's notices and the log are searched. The path is looked for as well, since the
    // password travels in the query behind it and a printed URL would reveal both.
    for (const QString& text : presenter.notices + log.lines()) {
        EXPECT_FALSE(text.contains("hunter2")) << text.toStdString();
        EXPECT_FALSE(text.contains("/save")) << text.toStdString();
    }
}

TEST_F(WifiDialogTest, ResetUsesThePagesLinkOnTheSameDevice) {
    loadPage("<p>Network: Lab</p><a href='http://other.example/forget'>Forget</a>");
    device.setRoute("/http://other.example/forget", {.body = "ok"});
    QSignalSpy finished(&state, &WifiSetupDialogState::finished);
    test::await(state.submitReset());
    // The page's full link is treated as a path on the device, hence the slash in front of it. The
    // last request is checked because the first one loaded the page.
    EXPECT_EQ(device.requests().back().rawTarget, "/http://other.example/forget");
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(presenter.notices, QStringList{"Wi-Fi network forgotten. Device is resetting..."});
}

TEST_F(WifiDialogTest, AClosedDialogIsLeftAloneByLateReplies) {
    device.setRoute("/", {.body = "<p>Network: Lab</p>", .delayMs = 200});
    auto loading = state.fetchDeviceWifiStatus();
    // Closed while the reply is still 200 ms away, so the answer reaches a state that is no longer
    // in use.
    state.close();
    test::await(std::move(loading));
    // A reply that was acted on would have ended the loading; the flag still being set shows that
    // the state was not touched.
    EXPECT_TRUE(state.isLoading());
}

} // namespace
} // namespace vesk
