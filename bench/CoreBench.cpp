// SPDX-License-Identifier: GPL-3.0-or-later
// Costs that grow with use, each against the bare work it cannot avoid,
// measured in the same run and printed as a ratio: list lines of a long
// recording against a plain vector of strings, the simulated I/O cycle
// against making its three bit texts alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/CMainDialog.h"
#include "bench/RatioReporter.h"
#include "platform/testing/TestHost.h"
#include "res/ResourceIds.h"
#include "tests/MainProbe.h"

namespace {
constexpr int kLines = 1000000;
constexpr const char* kLine = "00000000\t0000\t00000000";

void BM_ListAppendMillionLines(benchmark::State& state) {
    TestHost host("/tmp/");
    CMainDialog dlg(host);
    for (auto _ : state) {
        dlg.ListReset(IDC_PROTOCOL_LIST);
        for (int i = 0; i < kLines; ++i) dlg.ListAdd(IDC_PROTOCOL_LIST, kLine);
        benchmark::DoNotOptimize(dlg.ListCount(IDC_PROTOCOL_LIST));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ListAppendMillionLines)->Unit(benchmark::kMillisecond);

void BM_VectorAppendMillionLines(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string> lines;
        for (int i = 0; i < kLines; ++i) lines.emplace_back(kLine);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_VectorAppendMillionLines)->Unit(benchmark::kMillisecond);

// A main dialog on simulated ports, both chosen, without a pause.
struct SimulatedDialog {
    TestHost host{"/tmp/"};
    CMainDialog dlg{host};
    SimulatedDialog() {
        host.Open(dlg);
        dlg.Click(IDC_SIMULATE);
        dlg.SelectItem(IDC_LPT_ADDRESS, 1);
        dlg.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        probe::SetPauseMs(dlg, 0);
    }
};

void BM_SimulatedIoCycle(benchmark::State& state) {
    SimulatedDialog s;
    uint8_t v = 0;
    for (auto _ : state) {
        probe::SetOutputs(s.dlg, v++, 0);
        probe::RunCycleAsTick(s.dlg);
    }
}
BENCHMARK(BM_SimulatedIoCycle);

// What a simulated cycle cannot avoid: the echo of A1 into E1 and the three
// bit texts the panels show.
void BM_BareBitTexts(benchmark::State& state) {
    std::string a1(8, '0'), a3(4, '0'), e1(8, '0');
    uint8_t v = 0;
    for (auto _ : state) {
        const uint8_t reg1 = v++, reg3 = 0, regE = reg1;
        for (int i = 0; i < 8; ++i) a1[i] = char('0' + ((reg1 >> i) & 1));
        for (int i = 0; i < 4; ++i) a3[i] = char('0' + ((reg3 >> i) & 1));
        for (int i = 0; i < 8; ++i) e1[i] = char('0' + ((regE >> i) & 1));
        benchmark::DoNotOptimize(a1.data());
        benchmark::DoNotOptimize(a3.data());
        benchmark::DoNotOptimize(e1.data());
    }
}
BENCHMARK(BM_BareBitTexts);
}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(
        argc, argv,
        {{"BM_ListAppendMillionLines", "BM_VectorAppendMillionLines", "List lines / plain vector of strings"},
         {"BM_SimulatedIoCycle", "BM_BareBitTexts", "Simulated I/O cycle / its three bit texts alone"}});
}
