// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated circuit's cycle: the program's I/O cycle on a half adder run
// by vvp, against the same compiled wrapper driven by a bare loop of ours
// (one write of the same line, one blocking read of the answer), in turns in
// the same run (target: at most 1.2). Then the same for a design of about
// 1,000 gates, reported beside it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/TestHost.h"
#include "ports/DesignPorts.h"
#include "ports/IoCycle.h"
#include "ports/SimulatedCircuit.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
constexpr int kCycles = 20000;
// A cycle of the larger design takes about a millisecond.
constexpr int kLargeCycles = 1000;
constexpr int kTurns = 5;

double NowUs() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char* kHalfAdder = R"(module halfadder(input [7:0] a1, input [3:0] a3, output [7:0] e1);
  assign e1[0] = a1[0] ^ a1[1];
  assign e1[1] = a1[0] & a1[1];
  assign e1[7:2] = 6'b0;
endmodule
)";

// About 1,000 gates: 125 rows of 8 gates, each row mixing the row before.
std::string ThousandGates() {
    std::string v = "module net(input [7:0] a1, input [3:0] a3, output [7:0] e1);\n";
    const int rows = 125;
    for (int r = 0; r <= rows; ++r) v += "  wire [7:0] w" + std::to_string(r) + ";\n";
    v += "  assign w0 = a1 ^ {a3, a3};\n";
    for (int r = 1; r <= rows; ++r)
        for (int b = 0; b < 8; ++b) {
            const std::string p = "w" + std::to_string(r - 1);
            const char* op = (r + b) % 3 == 0 ? " & " : (r + b) % 3 == 1 ? " | " : " ^ ";
            v += "  assign w" + std::to_string(r) + "[" + std::to_string(b) + "] = " + p + "[" + std::to_string(b) +
                 "]" + op + "~" + p + "[" + std::to_string((b + 1) % 8) + "];\n";
        }
    v += "  assign e1 = w" + std::to_string(rows) + ";\nendmodule\n";
    return v;
}

// The program's cycle: the I/O cycle with its bit texts on the connection.
double ProgramCycleUs(TestHost& host, SimulatedCircuit& circuit, int cycles) {
    const uint32_t pauseMs = 0;
    IoCycle cycle(host, circuit, pauseMs);
    cycle.OutputsChosen = cycle.InputsChosen = true;
    const double start = NowUs();
    for (int i = 0; i < cycles; ++i) {
        cycle.RegisterA1 = uint8_t(i & 3);
        if (cycle.RunIoCycle(CycleStep::Pattern, CycleRecord::Skip).Result != CycleResult::Done) return -1;
    }
    return (NowUs() - start) / cycles;
}

// The same compiled simulation under vvp -n, our pipes on 3 and 4, nothing else.
double BareLoopUs(const std::string& program, int cycles) {
    int toChild[2], fromChild[2];
    // close-on-exec: the child keeps only its 3 and 4, so it sees the end of its input
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 4);
    char vvp[] = "vvp", n[] = "-n";
    std::string path = program;
    char* argv[] = {vvp, n, path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "vvp", &actions, nullptr, argv, environ) != 0) return -1;
    close(toChild[0]);
    close(fromChild[1]);
    char reply[256];
    const double start = NowUs();
    for (int i = 0; i < cycles; ++i) {
        const std::string line = "0 0 " + std::to_string(i & 3) + " 0 0 1\n";
        if (write(toChild[1], line.data(), line.size()) != ssize_t(line.size())) return -1;
        size_t got = 0;
        while (got == 0 || reply[got - 1] != '\n') {
            const ssize_t r = read(fromChild[0], reply + got, sizeof reply - got);
            if (r <= 0) return -1;
            got += size_t(r);
        }
    }
    const double us = (NowUs() - start) / cycles;
    close(toChild[1]);
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return us;
}

struct Figures {
    double program = 1e9, bare = 1e9;
};

// Best of kTurns turns each, in turns, so a loaded machine weighs on both alike.
bool Measure(const std::string& name, const std::string& text, int cycles, Figures& f) {
    const fs::path folder = fs::temp_directory_path() / ("quendrix-simbench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string design = (folder / name).string();
    std::ofstream(design) << text;
    TestHost host;
    SimulationSetting setting;
    setting.File = design;
    DesignCompiler compiler{host, folder.string(), design, name, "", false};
    CompiledDesign compiled;
    std::string program, reason;
    if (!CompileVerilog(compiler, DesignKind::Verilog, compiled, program, reason)) {
        std::printf("simulation_bench: %s: %s\n", name.c_str(), reason.c_str());
        return false;
    }
    SimulatedCircuit circuit(host, setting);
    CircuitResult opened = circuit.Open(CircuitSide::Outputs);
    if (opened.Ok()) opened = circuit.Open(CircuitSide::Inputs);
    if (!opened.Ok()) {
        std::printf("simulation_bench: %s\n", opened.Text.c_str());
        return false;
    }
    for (int turn = 0; turn < kTurns; ++turn) {
        const double p = ProgramCycleUs(host, circuit, cycles);
        const double b = BareLoopUs(program, cycles);
        if (p < 0 || b < 0) return false;
        f.program = std::min(f.program, p);
        f.bare = std::min(f.bare, b);
    }
    circuit.Release();
    fs::remove_all(folder);
    return true;
}
}  // namespace

int main() {
    Figures half, thousand;
    if (!Measure("halbaddierer.v", kHalfAdder, kCycles, half) ||
        !Measure("tausend.v", ThousandGates(), kLargeCycles, thousand))
        return 1;
    double load[3] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        std::fclose(f);
    }
    const double ratio = half.program / half.bare;
    std::printf("Simulated half adder: program's cycle %.2f us, bare loop on the same wrapper %.2f us, "
                "ratio %.2f (target at most 1.2): %s\n",
                half.program, half.bare, ratio, ratio <= 1.2 ? "met" : "missed");
    std::printf("About 1,000 gates: program's cycle %.2f us, bare loop %.2f us, ratio %.2f\n", thousand.program,
                thousand.bare, thousand.program / thousand.bare);
    std::printf("Machine load (1, 5, 15 min): %.2f %.2f %.2f on %ld processors\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
    return 0;
}
