// Per-frame costs of the device link: decoding a frame and simulating one.

#include "device/mock_data_generator.h"
#include "device/scope_client.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ProcessRawDataInterleaved(benchmark::State& state) {
    vesk::MockDataGenerator mock;
    const QByteArray frame = mock.generateTrace();
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::ScopeClient::processRawData(frame));
}
BENCHMARK(BM_ProcessRawDataInterleaved);

void BM_ProcessRawDataSingleChannel(benchmark::State& state) {
    QByteArray frame(1024, '\x08');
    frame[1] = 0x18; // kind 1
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::ScopeClient::processRawData(frame));
}
BENCHMARK(BM_ProcessRawDataSingleChannel);

void BM_GenerateTrace(benchmark::State& state) {
    vesk::MockDataGenerator mock;
    for (auto _ : state)
        benchmark::DoNotOptimize(mock.generateTrace());
}
BENCHMARK(BM_GenerateTrace);

} // namespace
