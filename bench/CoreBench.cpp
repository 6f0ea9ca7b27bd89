// Costs that grow with use: list lines of a long recording, the I/O cycle.
#include <benchmark/benchmark.h>

#include "app/CMainDialog.h"
#include "platform/testing/TestHost.h"
#include "res/ResourceIds.h"

static void BM_ListAppendMillionLines(benchmark::State& state) {
    TestHost host("/tmp/");
    CMainDialog dlg(host);
    for (auto _ : state) {
        dlg.ListReset(IDC_PROTOCOL_LIST);
        for (int i = 0; i < 1000000; ++i) dlg.ListAdd(IDC_PROTOCOL_LIST, "00000000\t0000\t00000000");
        benchmark::DoNotOptimize(dlg.ListCount(IDC_PROTOCOL_LIST));
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ListAppendMillionLines)->Unit(benchmark::kMillisecond);

static void BM_SimulatedIoCycle(benchmark::State& state) {
    TestHost host("/tmp/");
    CMainDialog dlg(host);
    host.Open(dlg);
    dlg.Click(IDC_SIMULATE);
    dlg.SelectItem(IDC_LPT_ADDRESS, 1);
    dlg.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    dlg.Cycle.PauseMs = 0;
    uint8_t v = 0;
    for (auto _ : state) {
        dlg.Cycle.RegisterA1 = v++;
        dlg.Cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip);
    }
}
BENCHMARK(BM_SimulatedIoCycle);

BENCHMARK_MAIN();
