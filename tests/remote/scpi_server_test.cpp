#include "device/simulated_device.h"
#include "remote/scpi_server.h"
#include "settings/theme_manager.h"

#include "fake_device.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace vesk::scpi {
namespace {

class ScpiServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThemeManager::instance().persistenceEnabled.set(false);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }

    std::unique_ptr<QTcpSocket> client() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(
            test::spinUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }
    // Sends the line and waits for one answer line.
    static QByteArray ask(QTcpSocket& socket, const QByteArray& line) {
        socket.write(line);
        if (!test::spinUntil([&] { return socket.canReadLine(); }, 5000))
            return "(no answer)";
        return socket.readLine();
    }

    QStringList log;
    Instrument instrument{std::make_shared<SimulatedDevice>(),
                          [this](const QString& line) { log.append(line); }};
    Interpreter interpreter{instrument, QStringLiteral("1.2.3")};
    Server server{interpreter, [this](const QString& line) { log.append(line); }};
};

TEST_F(ScpiServerTest, ClientsAtOnceEachWithItsOwnErrorsAndSettings) {
    auto first = client();
    auto second = client();
    EXPECT_EQ(ask(*first, "*IDN?\r\n"), "Vesk,Vesk Scope,DEMO-MODE-123,0.9.9-DEMO/1.2.3\n");
    first->write(":NOPE\n:WAV:FORM REAL\n");
    EXPECT_EQ(ask(*second, ":SYST:ERR?\n"), "0,\"No error\"\n");
    EXPECT_EQ(ask(*second, ":WAV:FORM?\n"), "ASC\n");
    EXPECT_EQ(ask(*first, ":SYST:ERR?;:WAV:FORM?\n"), "-113,\"Undefined header\";REAL\n");
    // Both drive the same instrument.
    first->write(":TIM:SCAL 2ms\n");
    EXPECT_EQ(ask(*second, "*OPC?;:TIM:SCAL?\n"), "1;2.000000E-03\n");
}

TEST_F(ScpiServerTest, AClientThatNeverEndsItsLineHoldsNobodyUpAndIsClosedPastTheLimit) {
    auto endless = client();
    auto other = client();
    endless->write(QByteArray(1000, 'A'));
    EXPECT_TRUE(endless->waitForBytesWritten(1000));
    EXPECT_EQ(ask(*other, "*IDN?\n").left(5), "Vesk,");
    // A measurement waiting for its frame holds up only its own client.
    other->write(":MEAS:FREQ?\n");
    auto third = client();
    EXPECT_EQ(ask(*third, ":TIM:SCAL?\n"), "4.000000E-04\n");
    EXPECT_TRUE(test::spinUntil([&] { return other->canReadLine(); }, 5000));

    // Past 64 KiB without a line end the connection closes; the others go on.
    endless->write(QByteArray(LineReader::defaultLimit, 'A'));
    EXPECT_TRUE(test::spinUntil(
        [&] { return endless->state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(ask(*third, ":TIM:SCAL?\n"), "4.000000E-04\n");
    EXPECT_EQ(log.filter(QStringLiteral("longer than 65536 bytes")).size(), 1);
    EXPECT_TRUE(test::spinUntil([&] { return server.openConnections() == 2; }));
}

TEST_F(ScpiServerTest, AClientThatTakesNoAnswersIsReadNoFurther) {
    auto greedy = client();
    auto other = client();
    greedy->setReadBufferSize(1); // it reads nothing of its own accord
    // Far more answers than the server holds for one client.
    QByteArray lines;
    for (int k = 0; k < 5000; ++k)
        lines += ":WAV:DATA?\n";
    greedy->write(lines);
    ASSERT_TRUE(test::spinUntil([&] { return server.queuedBytes() >= Server::maxQueuedBytes; }));
    EXPECT_EQ(ask(*other, "*IDN?\n").left(5), "Vesk,");
    EXPECT_EQ(ask(*other, ":TIM:SCAL?\n"), "4.000000E-04\n");
    // No more than one answer past the bound.
    EXPECT_LE(server.queuedBytes(), Server::maxQueuedBytes + 16 * 1024);
    // It still gets every answer once it reads.
    greedy->setReadBufferSize(0);
    int answers = 0;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            while (greedy->canReadLine()) {
                greedy->readLine();
                ++answers;
            }
            return answers == 5000;
        },
        20000));
}

} // namespace
} // namespace vesk::scpi
