// Times the recorded GPU radix sort (submit to completion; keys and payload already on the GPU)
// and std::stable_sort of the same (key, payload) pairs on one thread, at 1M and 4M pairs.
// Prints keys per second for both, the bytes the sort's buffers imply per key, the effective
// bandwidth, and last `RESULT gpu_sort_vs_stable_sort_1M R` (GPU over std::stable_sort).

#include "Engine/Gpu/Graphics.h"
#include "Engine/Gpu/SystemInfo.h"
#include "Runtime/Shaders/RadixSortProgram.h"
#include "Runtime/Sorting/OrvexSortPass.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Orvex::OrvexSortPass;

std::vector<uint32_t> RandomKeys(uint32_t n) {
    std::mt19937 rng(1234 + n);
    std::vector<uint32_t> keys(n);
    for (uint32_t& k : keys) k = rng();
    return keys;
}

// Seconds per sort, by (name, n), from the benchmark runs.
std::map<std::pair<std::string, uint32_t>, double> g_seconds;

void GpuSort(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    static Engine::ComputeProgram program(Orvex::Shaders::RadixSort());
    static OrvexSortPass pass(program);
    if (!pass.Valid()) {
        state.SkipWithError("the sort program is not valid on this device");
        return;
    }
    const std::vector<uint32_t> keys = RandomKeys(n);
    std::vector<uint32_t> payload(n);
    for (uint32_t i = 0; i < n; ++i) payload[i] = i;

    Engine::GraphicsBuffer keyBuffer(Engine::GraphicsBuffer::Target::Structured, n, 4, "keys");
    Engine::GraphicsBuffer payloadBuffer(Engine::GraphicsBuffer::Target::Structured, n, 4, "payload");
    OrvexSortPass::SupportResources resources = OrvexSortPass::SupportResources::Load(n);
    OrvexSortPass::Args args;
    args.Count = n;
    args.InputKeys = keyBuffer;
    args.InputValues = payloadBuffer;
    args.Resources = resources;
    Engine::CommandBuffer cmd("radix sort");
    pass.Dispatch(cmd, args);

    double total = 0;
    for (auto _ : state) {
        // Unsorted input for every sort; the upload is not timed.
        keyBuffer.SetData(keys);
        payloadBuffer.SetData(payload);
        const auto start = Clock::now();
        Engine::Graphics::ExecuteCommandBuffer(cmd);
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
    }
    const std::vector<uint32_t> sorted = keyBuffer.GetData<uint32_t>();
    if (!std::is_sorted(sorted.begin(), sorted.end()))
        state.SkipWithError("the GPU sort did not sort");
    state.counters["keys/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    g_seconds[{"gpu", n}] = total / double(state.iterations());
    resources.Dispose();
}

void StableSort(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    const std::vector<uint32_t> keys = RandomKeys(n);
    std::vector<std::pair<uint32_t, uint32_t>> input(n);
    for (uint32_t i = 0; i < n; ++i) input[i] = {keys[i], i};
    std::vector<std::pair<uint32_t, uint32_t>> pairs;

    double total = 0;
    for (auto _ : state) {
        pairs = input;
        const auto start = Clock::now();
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(pairs.data());
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["keys/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    g_seconds[{"stable_sort", n}] = total / double(state.iterations());
}

// Bytes the sort's buffers take through memory per key. Per pass: the upsweep reads the key (4);
// the downsweep reads it twice (8: a counting walk, then the moving walk), reads the payload (4)
// and writes key and payload (8); the pass histogram's 256 counts per partition are written by
// the upsweep, read and rewritten by the scan and read by the downsweep (4 x 4 x 256 / 3840).
double BytesPerKey() {
    const double histogram = 4.0 * 4.0 * 256.0 / double(OrvexSortPass::k_deviceRadixSortPartitionSize);
    return OrvexSortPass::k_deviceRadixSortPasses * (4.0 + 8.0 + 4.0 + 8.0 + histogram);
}

} // namespace

BENCHMARK(GpuSort)->Arg(1'000'000)->Arg(4'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(StableSort)->Arg(1'000'000)->Arg(4'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("device: %s (%s)\n", Engine::SystemInfo::GraphicsDeviceName().c_str(),
                Engine::SystemInfo::GraphicsDeviceTypeName().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (uint32_t n : {1'000'000u, 4'000'000u}) {
        auto gpu = g_seconds.find({"gpu", n});
        auto cpu = g_seconds.find({"stable_sort", n});
        if (gpu == g_seconds.end() || cpu == g_seconds.end())
            continue;
        const double gpuRate = n / gpu->second;
        const double cpuRate = n / cpu->second;
        std::printf("n=%u  gpu sort %.3g keys/s (%.2f ms)  std::stable_sort %.3g keys/s (%.2f ms)  ratio %.2f\n", n,
                    gpuRate, gpu->second * 1e3, cpuRate, cpu->second * 1e3, gpuRate / cpuRate);
        std::printf("n=%u  bytes moved per key %.1f  effective bandwidth %.2f GB/s\n", n, BytesPerKey(),
                    BytesPerKey() * gpuRate / 1e9);
    }
    auto gpu = g_seconds.find({"gpu", 1'000'000u});
    auto cpu = g_seconds.find({"stable_sort", 1'000'000u});
    if (gpu == g_seconds.end() || cpu == g_seconds.end()) {
        std::printf("RESULT gpu_sort_vs_stable_sort_1M missing\n");
        return 1;
    }
    std::printf("RESULT gpu_sort_vs_stable_sort_1M %.3f\n", cpu->second / gpu->second);
    return 0;
}
