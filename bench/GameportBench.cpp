// SPDX-License-Identifier: GPL-3.0-or-later
// One gameport polling pass against the bare work it cannot avoid: the same
// port read and counter read in a plain loop, measured in the same run and
// printed as a ratio.
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include "platform/PortIo.h"
#include "platform/testing/TestHost.h"
#include "ports/Gameport.h"

namespace {
constexpr uint16_t kAddress = 513;

// A simulated gameport whose four axes end after 2, 3, 4 and 5 ms of reads.
void SetUpPort(TestHost& host) {
    host.bus.gameport.address = kAddress;
    host.bus.gameport.readCostNs = 1000;
    const int64_t ends[4] = {2000000, 3000000, 4000000, 5000000};
    for (int k = 0; k < 4; ++k) host.bus.gameport.axisNs[k] = ends[k];
}

// Passes of one measurement on that port.
int64_t PassesPerMeasurement() {
    TestHost host;
    SetUpPort(host);
    GameportMeasurement m;
    MeasureGameport(host, kAddress, 100000000, false, m);
    return int64_t(host.bus.ReadCount(kAddress)) - 1;  // less the read before the trigger
}

void BM_GameportPollingPasses(benchmark::State& state) {
    TestHost host;
    SetUpPort(host);
    GameportMeasurement m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeasureGameport(host, kAddress, 100000000, false, m));
        host.bus.ClearLog();
    }
    state.SetItemsProcessed(state.iterations() * PassesPerMeasurement());
}
BENCHMARK(BM_GameportPollingPasses);

void BM_BarePortAndCounterReads(benchmark::State& state) {
    TestHost host;
    SetUpPort(host);
    PortIo& io = host.Ports();
    const int64_t passes = PassesPerMeasurement();
    for (auto _ : state) {
        io.WritePort(kAddress, 0xF0);  // the same trigger, so the port answers the same
        for (int64_t i = 0; i < passes; ++i) {
            benchmark::DoNotOptimize(io.ReadPort(kAddress));
            benchmark::DoNotOptimize(host.QueryCounter());
        }
        host.bus.ClearLog();
    }
    state.SetItemsProcessed(state.iterations() * passes);
}
BENCHMARK(BM_BarePortAndCounterReads);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"BM_GameportPollingPasses", "BM_BarePortAndCounterReads",
                           "Gameport polling pass / bare port and counter read (target at most 1.2)"}});
}
