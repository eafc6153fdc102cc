// Per-frame costs of the device link: decoding a frame and simulating one.

#include "device/mock_data_generator.h"
#include "device/scope_client.h"
#include "scope/trace_processing.h"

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

namespace {

// Decoding and processing of one frame, as the acquisition tick does it.
void BM_DecodeAndProcessFrame(benchmark::State& state) {
    vesk::MockDataGenerator mock;
    const QByteArray frame = mock.generateTrace();
    vesk::ScopeState scope;
    for (auto _ : state) {
        const vesk::Channels c = vesk::ScopeClient::processRawData(frame);
        benchmark::DoNotOptimize(vesk::processFrame(scope, c.ch1, c.ch2, c.ch1, true));
    }
}
BENCHMARK(BM_DecodeAndProcessFrame);

} // namespace
