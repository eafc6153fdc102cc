#include "emulator_options.h"

#include <QCommandLineParser>
#include <QHostAddress>

#include <cmath>

namespace vesk::emulator {

namespace {

const char* const summary =
    "A virtual Vesk Scope on the network: the instrument's HTTP interface, the raw arbitrary-slot "
    "upload, UDP tones, calibration, the Wi-Fi set-up pages and a DNS-SD announcement, answering "
    "from the same simulated signal as the program's demo. Faults on demand make it slow, "
    "failing or silent.";

struct Failure {
    QString message;
};

// Qt words its errors as sentences ("Unknown option 'x'."); the program's one line reads like any
// command-line tool's: "vesk_device_emulator: unknown option 'x' (see --help)".
QString asClause(QString sentence) {
    sentence = sentence.trimmed();
    if (sentence.endsWith(QLatin1Char('.')))
        sentence.chop(1);
    if (!sentence.isEmpty())
        sentence[0] = sentence[0].toLower();
    return sentence;
}

int wholeIn(const QCommandLineParser& parser, const QString& name, int low, int high) {
    bool ok = false;
    const QString text = parser.value(name);
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        throw Failure{QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                          .arg(name)
                          .arg(low)
                          .arg(high)
                          .arg(text)};
    return static_cast<int>(value);
}

double rate(const QCommandLineParser& parser, const QString& name) {
    bool ok = false;
    const QString text = parser.value(name);
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 1)
        throw Failure{
            QStringLiteral("--%1 must be a number from 0 to 1, not \"%2\"").arg(name, text)};
    return value;
}

double numberIn(const QCommandLineParser& parser, const QString& name, const char* unit, int low,
                int high) {
    bool ok = false;
    const QString text = parser.value(name);
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        throw Failure{QStringLiteral("--%1 must be a number of %2 from %3 to %4, not \"%5\"")
                          .arg(name, QString::fromLatin1(unit))
                          .arg(low)
                          .arg(high)
                          .arg(text)};
    return value;
}

QString text(const QCommandLineParser& parser, const QString& name, int maxLength) {
    const QString value = parser.value(name).trimmed();
    if (value.isEmpty() || value.size() > maxLength)
        throw Failure{
            QStringLiteral("--%1 needs a text of 1 to %2 characters").arg(name).arg(maxLength)};
    return value;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments, const QString& version) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(summary));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Show the version and exit."));
    auto valued = [](const char* name, const char* description, const char* valueName,
                     const char* defaultValue = nullptr) {
        QCommandLineOption option(QString::fromLatin1(name), QString::fromLatin1(description),
                                  QString::fromLatin1(valueName));
        if (defaultValue)
            option.setDefaultValue(QString::fromLatin1(defaultValue));
        return option;
    };
    parser.addOptions({
        help,
        versionOption,
        valued("port",
               "HTTP port (default 8080; 0 picks a free one). A device uses 80, which "
               "needs privileges.",
               "port", "8080"),
        valued("address",
               "Address to listen on (default 127.0.0.1: this computer only). 0.0.0.0 opens it "
               "to the network on every IPv4 interface, and announces it over DNS-SD.",
               "address", "127.0.0.1"),
        valued("udp-port", "UDP port for piano tones (default 5005, as on the device).", "port",
               "5005"),
        valued("name", "DNS-SD instance name (default \"Vesk-Scope XXXXXXXX\" from the serial).",
               "name"),
        valued("serial", "Serial number in the status record (default VESK-EMU-0001).", "serial",
               "VESK-EMU-0001"),
        valued("firmware", "Firmware version in the status record (default 2.2.0).", "version",
               "2.2.0"),
        QCommandLineOption(QStringLiteral("no-announce"),
                           QStringLiteral("Do not announce the device over DNS-SD (it is announced "
                                          "only when it listens on an address other computers "
                                          "can reach).")),
        valued("calibration-ms", "How long a calibration runs (default 3000).", "ms", "3000"),
        valued("wifi-state",
               "Wi-Fi page to start with: setup, connected or not-connected "
               "(default connected).",
               "state", "connected"),
        valued("wifi-network", "Network the Wi-Fi page names (default Emulator-Net).", "ssid",
               "Emulator-Net"),
        valued("latency", "Hold every answer back this long.", "ms", "0"),
        valued("jitter", "Hold every answer back up to this much longer, at random.", "ms", "0"),
        valued("fail-rate", "Share of requests answered with HTTP 500 (0 to 1).", "p", "0"),
        valued("drop-rate", "Share of requests whose connection closes without an answer.", "p",
               "0"),
        valued("hang-after", "Answer only this many requests, then none (connections stay open).",
               "n"),
        valued("short-frames", "Share of trace frames cut short (0 to 1).", "p", "0"),
        valued("seed", "Seed of the faults' random numbers, to repeat a run.", "n"),
        valued("read-timeout",
               "Drop a request that has not arrived whole within this time "
               "(default 10000, at most 30000).",
               "ms", "10000"),
        valued("log", "Append one JSON line per request and tone to this file.", "file"),
        valued("circuit",
               "Put a circuit between the generator and CH2: thru, rc-lowpass:FC, "
               "rc-highpass:FC or rlc-bandpass:F0:Q (frequencies in Hz). CH1 stays the "
               "generator's signal. Without it CH2 shows the generator at half amplitude, a "
               "quarter period ahead, as in the demo.",
               "circuit"),
        valued("skew", "Take CH2's samples this many samples later than CH1's (default 0).",
               "samples", "0"),
        valued("noise",
               "Noise on every sample, uniform within this many counts either way "
               "(default 5; 0 for none).",
               "counts", "5"),
    });

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.text = asClause(parser.errorText());
        result.exitCode = 2;
        return result;
    }
    if (parser.isSet(help)) {
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.text = QStringLiteral("vesk_device_emulator ") + version;
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.text =
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        result.exitCode = 2;
        return result;
    }

    try {
        EmulatorOptions options;
        options.port = wholeIn(parser, QStringLiteral("port"), 0, 65535);
        options.udpPort = wholeIn(parser, QStringLiteral("udp-port"), 0, 65535);
        options.address = parser.value(QStringLiteral("address")).trimmed();
        if (QHostAddress probe; !probe.setAddress(options.address))
            throw Failure{QStringLiteral("--address must be a numeric IP address, not \"%1\"")
                              .arg(options.address)};
        if (parser.isSet(QStringLiteral("name")))
            options.name = text(parser, QStringLiteral("name"), 63);
        options.announce = !parser.isSet(QStringLiteral("no-announce"));
        options.device.serialNumber = text(parser, QStringLiteral("serial"), 64);
        options.device.firmwareVersion = text(parser, QStringLiteral("firmware"), 64);
        options.device.calibrationMs = wholeIn(parser, QStringLiteral("calibration-ms"), 1, 600000);
        const QString wifi = parser.value(QStringLiteral("wifi-state"));
        if (wifi == QLatin1String("setup"))
            options.device.wifiState = WifiState::setup;
        else if (wifi == QLatin1String("connected"))
            options.device.wifiState = WifiState::connected;
        else if (wifi == QLatin1String("not-connected"))
            options.device.wifiState = WifiState::notConnected;
        else
            throw Failure{QStringLiteral("--wifi-state must be setup, connected or "
                                         "not-connected, not \"%1\"")
                              .arg(wifi)};
        options.device.wifiNetwork = text(parser, QStringLiteral("wifi-network"), 32);
        options.faults.latencyMs = wholeIn(parser, QStringLiteral("latency"), 0, 600000);
        options.faults.jitterMs = wholeIn(parser, QStringLiteral("jitter"), 0, 600000);
        options.faults.failRate = rate(parser, QStringLiteral("fail-rate"));
        options.faults.dropRate = rate(parser, QStringLiteral("drop-rate"));
        options.faults.shortFrameRate = rate(parser, QStringLiteral("short-frames"));
        if (parser.isSet(QStringLiteral("hang-after")))
            options.faults.hangAfter =
                wholeIn(parser, QStringLiteral("hang-after"), 0, 2'000'000'000);
        if (parser.isSet(QStringLiteral("seed")))
            options.seed = static_cast<std::uint64_t>(
                wholeIn(parser, QStringLiteral("seed"), 0, 2'000'000'000));
        options.readTimeoutMs = wholeIn(parser, QStringLiteral("read-timeout"), 100, 30000);
        if (parser.isSet(QStringLiteral("log")))
            options.logPath = text(parser, QStringLiteral("log"), 4096);
        if (parser.isSet(QStringLiteral("circuit"))) {
            const auto circuit = parseCircuit(parser.value(QStringLiteral("circuit")));
            if (const auto* why = std::get_if<QString>(&circuit))
                throw Failure{*why};
            options.device.circuit = std::get<Circuit>(circuit);
        }
        options.device.skewSamples = numberIn(parser, QStringLiteral("skew"), "samples", -256, 256);
        options.device.noiseCounts = numberIn(parser, QStringLiteral("noise"), "counts", 0, 1000);
        result.options = options;
    } catch (const Failure& failure) {
        result.text = failure.message;
        result.exitCode = 2;
    }
    return result;
}

} // namespace vesk::emulator
