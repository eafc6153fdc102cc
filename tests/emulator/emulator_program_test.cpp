// The program as a user starts it: its command line, where it says it listens, a request over
// the wire, and a clean stop on a signal.

#include "fake_device.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace vesk::emulator {
namespace {

const QString program = QStringLiteral(VESK_EMULATOR_PROGRAM);

struct BadCommandLine {
    const char* name;
    QStringList arguments;
    const char* says;
};

void PrintTo(const BadCommandLine& c, std::ostream* os) {
    *os << c.name;
}

class RefusedCommandLine : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(RefusedCommandLine, EndsAtOnceWithOneLineAndAnErrorCode) {
    QProcess emulator;
    emulator.start(program, GetParam().arguments + QStringList{"--no-announce"});
    // A refused command line never starts serving, so it ends at once; the limit is only there
    // to fail the test instead of hanging it.
    ASSERT_TRUE(emulator.waitForFinished(5000));
    EXPECT_NE(emulator.exitCode(), 0);
    const QString error = QString::fromLocal8Bit(emulator.readAllStandardError());
    EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().says))) << error.toStdString();
    // One clause, as other command-line tools say it: no sentence's full stop inside the line.
    EXPECT_TRUE(error.startsWith("vesk_device_emulator: ")) << error.toStdString();
    EXPECT_TRUE(error.endsWith(" (see --help)\n")) << error.toStdString();
    EXPECT_FALSE(error.contains(". (")) << error.toStdString();
    EXPECT_TRUE(emulator.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Emulator, RefusedCommandLine,
    ::testing::Values(BadCommandLine{"port_too_large", {"--port", "65536"}, "--port"},
                      BadCommandLine{"port_negative", {"--port", "-1"}, "--port"},
                      BadCommandLine{"port_text", {"--port", "http"}, "--port"},
                      BadCommandLine{"rate_above_one", {"--fail-rate", "1.5"}, "--fail-rate"},
                      BadCommandLine{"rate_text", {"--drop-rate", "often"}, "--drop-rate"},
                      BadCommandLine{"rate_nan", {"--short-frames", "nan"}, "--short-frames"},
                      BadCommandLine{"negative_latency", {"--latency", "-5"}, "--latency"},
                      BadCommandLine{"negative_jitter", {"--jitter", "-1"}, "--jitter"},
                      BadCommandLine{"unknown_option",
                                     {"--colour", "red"},
                                     "vesk_device_emulator: unknown option 'colour' (see --help)"},
                      BadCommandLine{"stray_argument", {"8080"}, "8080"},
                      BadCommandLine{"bad_address", {"--address", "localhost"}, "--address"},
                      BadCommandLine{"missing_value", {"--port"}, "port"},
                      BadCommandLine{"value_for_a_switch",
                                     {"--no-announce=yes"},
                                     "vesk_device_emulator: unexpected value after "
                                     "'--no-announce' (see --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmulatorProgram, HelpAndVersionAnswerAndEnd) {
    QProcess help;
    help.start(program, {"--help"});
    ASSERT_TRUE(help.waitForFinished(5000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    for (const char* option :
         {"--port", "--address", "--name", "--serial", "--firmware", "--no-announce", "--latency",
          "--jitter", "--fail-rate", "--drop-rate", "--hang-after", "--short-frames", "--log",
          "--udp-port", "--circuit", "--skew", "--noise"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(option))) << option;
    QProcess version;
    version.start(program, {"--version"});
    ASSERT_TRUE(version.waitForFinished(5000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_TRUE(version.readAllStandardOutput().startsWith("vesk_device_emulator "));
}

TEST(EmulatorProgram, ListensForThisComputerOnlyUnlessGivenAnAddress) {
    QProcess emulator;
    emulator.start(program, {"--port", "0", "--udp-port", "0"});
    QString said;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            said += QString::fromLocal8Bit(emulator.readAllStandardOutput());
            return said.count('\n') >= 2;
        },
        5000))
        << said.toStdString();
    static const QRegularExpression listening(
        QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
    const QRegularExpressionMatch match = listening.match(said);
    ASSERT_TRUE(match.hasMatch()) << said.toStdString();
    EXPECT_TRUE(said.contains("for this computer only (--address 0.0.0.0 opens it to the network)"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("not announced over DNS-SD: other computers cannot reach 127.0.0.1"))
        << said.toStdString();
    // Any tone port but the device's is one the program never sends to, and the start says so.
    static const QRegularExpression tones(
        QStringLiteral("\\(tones on UDP port (\\d+); warning: the program sends them to port 5005 "
                       "only, so its piano is silent here\\)"));
    const QRegularExpressionMatch toneMatch = tones.match(said);
    ASSERT_TRUE(toneMatch.hasMatch()) << said.toStdString();
    EXPECT_NE(toneMatch.captured(1), "5005");
    // Not at this computer's addresses on a network.
    const auto port = static_cast<quint16>(match.captured(1).toUInt());
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket client;
        client.connectToHost(address, port);
        ASSERT_TRUE(
            test::spinUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(client.error(), QAbstractSocket::ConnectionRefusedError)
            << address.toString().toStdString();
    }
    ::kill(static_cast<pid_t>(emulator.processId()), SIGTERM);
    ASSERT_TRUE(emulator.waitForFinished(5000));
}

TEST(EmulatorProgram, ServesWhereItSaysAndStopsCleanlyOnASignal) {
    QTemporaryDir dir;
    QProcess emulator;
    emulator.start(program, {"--address", "127.0.0.1", "--port", "0", "--udp-port", "0",
                             "--no-announce", "--log", dir.filePath("log.jsonl")});
    QString said;
    quint16 port = 0;
    static const QRegularExpression listening(QStringLiteral("connect the program to "
                                                             "127\\.0\\.0\\.1:(\\d+)"));
    ASSERT_TRUE(test::spinUntil(
        [&] {
            said += QString::fromLocal8Bit(emulator.readAllStandardOutput());
            const auto match = listening.match(said);
            port = match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
            return port != 0;
        },
        5000))
        << said.toStdString();

    // A second emulator on the same port is refused with a word.
    QProcess second;
    second.start(program, {"--address", "127.0.0.1", "--port", QString::number(port), "--udp-port",
                           "0", "--no-announce"});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen"));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    client.write("GET /save?ssid=Lab&password=hunter2 HTTP/1.1\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(test::spinUntil([&] {
        answer += client.readAll();
        return answer.endsWith("</html>");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK"));

    ::kill(static_cast<pid_t>(emulator.processId()), SIGTERM);
    ASSERT_TRUE(emulator.waitForFinished(5000));
    EXPECT_EQ(emulator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(emulator.exitCode(), 0);
    said += QString::fromLocal8Bit(emulator.readAllStandardOutput());
    EXPECT_TRUE(said.contains("stopped after 1 requests")) << said.toStdString();
    QFile log(dir.filePath("log.jsonl"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("\"path\":\"/save\""));
    EXPECT_FALSE(logged.contains("hunter2"));
    EXPECT_FALSE(said.contains("hunter2"));
}

} // namespace
} // namespace vesk::emulator
