// Remote control as a client sees it, over one connection to the command server (as `vesk_cli scpi`
// runs it) against the device emulator: commands a second, and the time from a measurement query
// after a setting to its answer. Both programs are started on free ports for the run.

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Reads the process's output until a line matches; the first capture, or empty.
QString waitForLine(QProcess& process, const QRegularExpression& pattern) {
    for (int k = 0; k < 100; ++k) {
        while (process.canReadLine()) {
            const auto match = pattern.match(QString::fromUtf8(process.readLine()));
            if (match.hasMatch())
                return match.captured(1);
        }
        process.waitForReadyRead(100);
    }
    return {};
}

struct Programs {
    QProcess emulator, server;
    QTcpSocket client;

    Programs() {
        emulator.start(QStringLiteral(VESK_EMULATOR_PROGRAM),
                       {"--port", "0", "--udp-port", "0", "--no-announce"});
        const QString devicePort =
            waitForLine(emulator, QRegularExpression("listening on http://127.0.0.1:(\\d+)/"));
        server.setReadChannel(QProcess::StandardError);
        server.start(QStringLiteral(VESK_SCPI_PROGRAM),
                     {"--device", "127.0.0.1:" + devicePort, "--listen", "127.0.0.1:0"});
        const QString port =
            waitForLine(server, QRegularExpression("listening on 127.0.0.1:(\\d+)"));
        client.connectToHost(QStringLiteral("127.0.0.1"), port.toUShort());
        if (devicePort.isEmpty() || port.isEmpty() || !client.waitForConnected(5000))
            std::fprintf(stderr, "scpi_bench: the emulator or the server did not start\n");
    }
    ~Programs() {
        client.abort();
        for (QProcess* process : {&server, &emulator}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    QByteArray ask(const QByteArray& line) {
        client.write(line);
        while (!client.canReadLine())
            if (!client.waitForReadyRead(15000))
                return {};
        return client.readLine();
    }
};

Programs& programs() {
    static Programs started;
    return started;
}

void BM_IdentityQueriesOverOneConnection(benchmark::State& state) {
    Programs& p = programs();
    p.ask("*IDN?\n"); // the first reads the device's status
    for (auto _ : state)
        benchmark::DoNotOptimize(p.ask("*IDN?\n"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentityQueriesOverOneConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A setting and then the measurement, which waits for the device to take it and for a frame
// asked for after that: the time the query costs a script that changes something first.
void BM_FrequencyAfterASetting(benchmark::State& state) {
    Programs& p = programs();
    p.ask(":TIM:SCAL 400us;*OPC?\n");
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(p.ask(":TIM:SCAL 400us;:MEAS:FREQ?\n"));
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["max_ms"] = milliseconds.back();
}
BENCHMARK(BM_FrequencyAfterASetting)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

// The same query with nothing changed before it: answered from the frame held.
void BM_FrequencyOfTheHeldFrame(benchmark::State& state) {
    Programs& p = programs();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.ask(":MEAS:FREQ?\n"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrequencyOfTheHeldFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
