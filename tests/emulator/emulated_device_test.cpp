#include "emulated_device.h"

#include "connection/wifi_page.h"
#include "device/scope_client.h"
#include "device/status_record.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vesk::emulator {
namespace {

WireRequest parse(const QByteArray& method, const QByteArray& target, const QByteArray& body = {}) {
    RequestReader reader;
    reader.feed(method + ' ' + target + " HTTP/1.1\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(reader.next(), RequestReader::State::request) << target.constData();
    return reader.request();
}

QJsonObject jsonOf(const WireResponse& response) {
    return QJsonDocument::fromJson(response.body).object();
}

// Everything a request could change, as the device reports it.
QByteArray observable(EmulatedDevice& device) {
    QJsonObject status = jsonOf(device.handle(parse("GET", "/api/v1/system/status"), 0));
    status.insert("slots",
                  QString::fromLatin1(
                      (device.generator().arbitrarySlots[0] + device.generator().arbitrarySlots[1] +
                       device.generator().arbitrarySlots[2] + device.generator().arbitrarySlots[3])
                          .toHex()));
    status.insert("wifi", static_cast<int>(device.wifi().state()));
    status.insert("network", device.wifi().network());
    return QJsonDocument(status).toJson(QJsonDocument::Compact);
}

struct Exchange {
    const char* method;
    const char* target;
    int status;
    const char* contentType;
    bool changes; // whether the device's state changes
};

void PrintTo(const Exchange& e, std::ostream* os) {
    *os << e.method << ' ' << e.target;
}

class Endpoint : public ::testing::TestWithParam<Exchange> {};

TEST_P(Endpoint, AnswersWithItsStatusAndTypeAndChangesOnlyWhatItShould) {
    const Exchange& e = GetParam();
    EmulatedDevice device;
    const QByteArray before = observable(device);
    const WireResponse response = device.handle(parse(e.method, e.target), 0);
    EXPECT_EQ(response.status, e.status) << response.body.constData();
    EXPECT_TRUE(response.contentType.startsWith(e.contentType)) << response.contentType.data();
    if (response.status >= 400) {
        EXPECT_FALSE(response.body.trimmed().isEmpty()); // a short reason
    }
    EXPECT_EQ(observable(device) != before, e.changes);
}

constexpr const char* json = "application/json";
constexpr const char* binary = "application/octet-stream";
constexpr const char* text = "text/plain";
constexpr const char* html = "text/html";

INSTANTIATE_TEST_SUITE_P(
    EmulatedDevice, Endpoint,
    ::testing::Values(
        Exchange{"GET", "/api/v1/scope/trace", 200, binary, false},
        Exchange{"GET", "/api/v1/system/status", 200, json, false},
        Exchange{"GET", "/api/v1/scope/dc", 200, json, false},
        Exchange{"GET", "/api/v1/generator/arbitrary?slot=3", 200, binary, false},
        Exchange{"GET", "/", 200, html, false},
        Exchange{"GET", "/api/v1/generator/waveform?value=2", 200, json, true},
        Exchange{"GET", "/api/v1/generator/waveform?value=7", 200, json, true},
        Exchange{"GET", "/api/v1/generator/frequency?frequency=440.0", 200, json, true},
        Exchange{"GET", "/api/v1/generator/frequency?frequency=1e-7", 400, text, false},
        Exchange{"GET", "/api/v1/generator/dc?dc=2.50", 200, json, true},
        Exchange{"GET", "/api/v1/scope/channel?value=2", 200, json, true},
        Exchange{"GET", "/api/v1/scope/sampling_rate?value=500", 200, json, true},
        Exchange{"GET", "/api/v1/digital_pot/ch1?value=200", 200, json, true},
        Exchange{"GET", "/api/v1/digital_pot/ch2?value=1", 200, json, true},
        Exchange{"GET", "/reset", 200, html, true},
        // Bad input changes nothing.
        Exchange{"GET", "/api/v1/nothing", 404, text, false},
        Exchange{"GET", "/favicon.ico", 404, text, false},
        Exchange{"DELETE", "/api/v1/system/status", 405, text, false},
        Exchange{"POST", "/api/v1/scope/trace", 405, text, false},
        Exchange{"GET", "/api/v1/system/calibrate", 405, text, false},
        Exchange{"POST", "/api/v1/generator/waveform?value=1", 405, text, false},
        Exchange{"GET", "/api/v1/generator/waveform", 400, text, false},
        Exchange{"GET", "/api/v1/generator/waveform?val=1", 400, text, false},
        Exchange{"GET", "/api/v1/generator/waveform?value=8", 400, text, false},
        Exchange{"GET", "/api/v1/generator/waveform?value=-1", 400, text, false},
        Exchange{"GET", "/api/v1/generator/waveform?value=1.5", 400, text, false},
        Exchange{"GET", "/api/v1/generator/frequency?frequency=abc", 400, text, false},
        Exchange{"GET", "/api/v1/generator/frequency?frequency=nan", 400, text, false},
        Exchange{"GET", "/api/v1/generator/frequency?frequency=inf", 400, text, false},
        Exchange{"GET", "/api/v1/generator/frequency?frequency=-440", 400, text, false},
        Exchange{"GET", "/api/v1/generator/frequency?frequency=20000.1", 400, text, false},
        Exchange{"GET", "/api/v1/generator/frequency?frequency=", 400, text, false},
        Exchange{"GET", "/api/v1/generator/dc?dc=5.01", 400, text, false},
        Exchange{"GET", "/api/v1/generator/dc?dc=-0.1", 400, text, false},
        Exchange{"GET", "/api/v1/scope/channel?value=3", 400, text, false},
        Exchange{"GET", "/api/v1/scope/sampling_rate?value=3", 400, text, false},
        Exchange{"GET", "/api/v1/digital_pot/ch1?value=7", 400, text, false},
        Exchange{"GET", "/api/v1/digital_pot/ch3?value=5", 404, text, false},
        Exchange{"GET", "/api/v1/generator/arbitrary?slot=4", 400, text, false},
        Exchange{"GET", "/api/v1/generator/arbitrary?slot=-1", 400, text, false},
        Exchange{"GET", "/api/v1/generator/arbitrary", 400, text, false},
        Exchange{"POST", "/api/v1/generator/arbitrary?slot=1", 400, text, false},
        Exchange{"GET", "/save?password=x", 400, text, false},
        Exchange{"GET", "/save?ssid=Net", 400, text, false},
        Exchange{"POST", "/save?ssid=Net&password=x", 405, text, false}));

TEST(EmulatedDevice, AControlShowsInTheNextStatusAndFrame) {
    EmulatedDevice device;
    auto params = [&] {
        const QJsonObject status = jsonOf(device.handle(parse("GET", "/api/v1/system/status"), 0));
        return readDeviceParams(status["params"].toObject());
    };
    auto frame = [&] {
        return ScopeClient::processRawData(
            device.handle(parse("GET", "/api/v1/scope/trace"), 0).body);
    };
    auto spread = [](const std::vector<float>& v) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return *hi - *lo;
    };
    EXPECT_GT(spread(frame().ch1), 1000); // a 1 V sine at 1 V/div

    device.handle(parse("GET", "/api/v1/generator/waveform?value=3"), 0);
    device.handle(parse("GET", "/api/v1/generator/dc?dc=2.5"), 0);
    device.handle(parse("GET", "/api/v1/generator/frequency?frequency=1234.5"), 0);
    device.handle(parse("GET", "/api/v1/scope/sampling_rate?value=100"), 0);
    device.handle(parse("GET", "/api/v1/digital_pot/ch2?value=10"), 0);
    const DeviceParams p = params();
    EXPECT_EQ(p.waveform, 3);
    EXPECT_DOUBLE_EQ(*p.dcVolts(), 2.5);
    EXPECT_EQ(p.frequency, 1234.5);
    EXPECT_EQ(p.samplingRate, 100);
    EXPECT_EQ(DeviceParams::gainIndex(p.ch2Pga), 3);
    // A DC level of 2.5 V at 1 V/div: a flat line about 1,550 counts above the zero line.
    const Channels dc = frame();
    EXPECT_LT(spread(dc.ch1), 12);
    EXPECT_NEAR(dc.ch1[100], 2048 + 2.5 * 5 / MockDataGenerator::voltsPerCountAtUnitGain, 6);
}

TEST(EmulatedDevice, AnUploadedSlotReadsBackAndIsWhatTheGeneratorPlays) {
    EmulatedDevice device;
    // Slot 1 holds a square: the first half high, the second low.
    const QByteArray square = QByteArray(128, char(255)) + QByteArray(128, char(1));
    ASSERT_EQ(device.handle(parse("POST", "/api/v1/generator/arbitrary?slot=1", square), 0).status,
              200);
    EXPECT_EQ(device.handle(parse("GET", "/api/v1/generator/arbitrary?slot=1"), 0).body, square);
    EXPECT_EQ(device.handle(parse("GET", "/api/v1/generator/arbitrary?slot=0"), 0).body,
              QByteArray(256, char(128)));
    // A payload that is not a slot leaves it as it was.
    EXPECT_EQ(
        device.handle(parse("POST", "/api/v1/generator/arbitrary?slot=1", square.left(255)), 0)
            .status,
        400);
    EXPECT_EQ(device.generator().arbitrarySlots[1], square);

    device.handle(parse("GET", "/api/v1/generator/waveform?value=5"), 0);
    const Channels played =
        ScopeClient::processRawData(device.handle(parse("GET", "/api/v1/scope/trace"), 0).body);
    const auto [lo, hi] = std::minmax_element(played.ch1.begin(), played.ch1.end());
    const double full = 5 / MockDataGenerator::voltsPerCountAtUnitGain; // 1 V in counts
    EXPECT_NEAR(*hi, 2048 + full * 127 / 128, 8);
    EXPECT_NEAR(*lo, 2048 - full * 127 / 128, 8);
}

TEST(EmulatedDevice, CalibrationRunsForItsTimeAndEveryStatusSaysSo) {
    DeviceSettings settings;
    settings.calibrationMs = 3000;
    EmulatedDevice device(settings);
    auto calibrating = [&](std::int64_t now) {
        const QJsonObject status =
            jsonOf(device.handle(parse("GET", "/api/v1/system/status"), now));
        EXPECT_TRUE(status["calibration_in_progress"].isBool());
        return status["calibration_in_progress"].toBool();
    };
    EXPECT_FALSE(calibrating(1000));
    EXPECT_EQ(device.handle(parse("POST", "/api/v1/system/calibrate"), 1000).status, 202);
    EXPECT_TRUE(calibrating(1000));
    // A second request joins the running one instead of starting over.
    EXPECT_EQ(device.handle(parse("POST", "/api/v1/system/calibrate"), 3000).status, 202);
    EXPECT_TRUE(calibrating(3999));
    EXPECT_FALSE(calibrating(4000));
}

TEST(EmulatedDevice, ATonePlaysItsFrequencyAndAnythingElseChangesNothing) {
    EmulatedDevice device;
    EXPECT_TRUE(device.applyTone("440.00", 0));
    EXPECT_EQ(device.generator().frequencyHz, 440.0);
    EXPECT_TRUE(device.applyTone("1.00", 0)); // the rest
    EXPECT_EQ(device.generator().frequencyHz, 1.0);
    for (const char* bad : {"", "abc", "nan", "inf", "-5", "0", "99999", "440.00x"})
        EXPECT_FALSE(device.applyTone(bad, 0)) << bad;
    EXPECT_EQ(device.generator().frequencyHz, 1.0);
}

TEST(EmulatedDevice, WifiPagesFollowTheSubmissionsAndTheProgramReadsThem) {
    DeviceSettings settings;
    settings.wifiState = WifiState::setup;
    EmulatedDevice device(settings);
    const QString setup = QString::fromUtf8(device.handle(parse("GET", "/"), 0).body);
    WifiPageInfo info;
    parseWifiPage(setup, "127.0.0.1:8080", info);
    EXPECT_TRUE(info.isSetupPage);
    EXPECT_EQ(info.formAction, "/save");
    EXPECT_EQ(info.ssidFieldName, "ssid");
    EXPECT_EQ(info.passwordFieldName, "password");

    EXPECT_EQ(device.handle(parse("GET", "/save?ssid=Lab+WiFi&password=hunter2"), 0).status, 200);
    const QString connected = QString::fromUtf8(device.handle(parse("GET", "/"), 0).body);
    EXPECT_FALSE(connected.contains("hunter2"));
    parseWifiPage(connected, "127.0.0.1:8080", info);
    EXPECT_FALSE(info.isSetupPage);
    EXPECT_TRUE(info.isConnected);
    EXPECT_EQ(info.networkName, "Lab WiFi");
    EXPECT_EQ(info.deviceIp, "127.0.0.1");
    EXPECT_EQ(info.resetPath, "/reset");

    EXPECT_EQ(device.handle(parse("GET", "/reset"), 0).status, 200);
    EXPECT_EQ(device.wifi().state(), WifiState::setup);

    settings.wifiState = WifiState::notConnected;
    EmulatedDevice trying(settings);
    parseWifiPage(QString::fromUtf8(trying.handle(parse("GET", "/"), 0).body), "x", info);
    EXPECT_FALSE(info.isSetupPage);
    EXPECT_FALSE(info.isConnected);
    EXPECT_EQ(info.networkName, "Emulator-Net");
}

} // namespace
} // namespace vesk::emulator
