#include "connection/wifi_page.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(WifiPage, SetupPagesYieldTheirFormAndFieldNames) {
    const struct {
        const char* html;
        const char* action;
        const char* ssid;
        const char* password;
    } cases[] = {
        {"<form action='/connect'><input name='wifi_name'><input type='password' "
         "name='pwd'></form>",
         "/connect", "wifi_name", "pwd"},
        {"<form><input name=\"SSID\"><input name=\"password\"></form>", "/save", "SSID",
         "password"},
        {"<form action=\"/join\"><input placeholder='Password' name='x'></form>", "/join", "ssid",
         "password"},
        {"<form action=\"save.cgi\"><input name=\"network\"><input NAME=\"PassPhrase\" "
         "type=\"PASSWORD\"></form>",
         "save.cgi", "network", "PassPhrase"},
    };
    // A form without an action gets /save, and fields that are not recognised get the names ssid
    // and password: in the third case the name x is used for neither. Quotes may be single or
    // double, and attribute names and types may be in any case.
    for (const auto& c : cases) {
        WifiPageInfo info;
        info.isConnected = false; // a set-up page leaves it as it was
        parseWifiPage(c.html, "192.0.2.4", info);
        EXPECT_TRUE(info.isSetupPage) << c.html;
        EXPECT_FALSE(info.isConnected);
        EXPECT_EQ(info.formAction, c.action) << c.html;
        EXPECT_EQ(info.ssidFieldName, c.ssid) << c.html;
        EXPECT_EQ(info.passwordFieldName, c.password) << c.html;
    }
}

TEST(WifiPage, StatusPagesYieldNetworkAddressAndResetLink) {
    const struct {
        const char* html;
        bool connected;
        const char* network;
        const char* ip;
        const char* reset;
    } cases[] = {
        {"<p>Network: Lab WiFi </p><p>IP Address: 10.1.2.3</p><a href=\"/reset\">x</a>", true,
         "Lab WiFi", "10.1.2.3", "/reset"},
        {"<p>SSID: <b>Attic</b></p>", true, "Attic", "192.0.2.4", "/api/reset_wifi"},
        {"<h1>Status: NOT CONNECTED</h1><p>Trying to reach: Garage</p>"
         "<form action='/forget_network'></form>",
         false, "Garage", "192.0.2.4", "/forget_network"},
        {"<h1>All good</h1><p>Address 172.16.0.9</p>", true, "Unknown Network", "172.16.0.9",
         "/api/reset_wifi"},
        {"<p>wi-fi :  Home-2G\n</p><a href='/clear'>c</a>", true, "Home-2G", "192.0.2.4", "/clear"},
    };
    // What the page leaves out is filled in: the address passed to the parser for the device's IP,
    // Unknown Network for the name and /api/reset_wifi for the reset path. A page counts as
    // connected unless it says otherwise, so even "All good" does. The reset path may come from a
    // link or from a form's action.
    for (const auto& c : cases) {
        WifiPageInfo info;
        parseWifiPage(c.html, "192.0.2.4", info);
        EXPECT_FALSE(info.isSetupPage) << c.html;
        EXPECT_EQ(info.isConnected, c.connected) << c.html;
        EXPECT_EQ(info.networkName, c.network) << c.html;
        EXPECT_EQ(info.deviceIp, c.ip) << c.html;
        EXPECT_EQ(info.resetPath, c.reset) << c.html;
    }
}

TEST(WifiPage, SamplePagesSelectTheThreeViews) {
    WifiPageInfo setup, connected, waiting;
    parseWifiPage(wifiSamplePage(1), "192.0.2.4", setup);
    parseWifiPage(wifiSamplePage(2), "192.0.2.4", connected);
    parseWifiPage(wifiSamplePage(3), "192.0.2.4", waiting);
    EXPECT_TRUE(setup.isSetupPage);
    EXPECT_EQ(setup.formAction, "/save");
    EXPECT_FALSE(connected.isSetupPage);
    EXPECT_TRUE(connected.isConnected);
    EXPECT_EQ(connected.resetPath, "/reset");
    EXPECT_FALSE(waiting.isConnected);
    // Unknown Network is the parser's fallback, so this sample has to name the network it is
    // waiting for.
    EXPECT_NE(waiting.networkName, "Unknown Network");
}

} // namespace
} // namespace vesk
