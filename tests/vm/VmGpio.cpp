// SPDX-License-Identifier: GPL-3.0-or-later
// The GPIO circuit in the test guest, on the real host and the kernel's
// gpio-sim, for what the program's command line cannot do (the guest runs
// quendrix --run and --check for everything else):
//   vm_gpio chips                          the chips found, one a line, as the window lists them
//   vm_gpio test CHIP                      "Verbindung testen" of the window "Anschluss"
//   vm_gpio run CHIP PATTERN [STEPS]       outputs the pattern as --run does (endless without STEPS)
//   vm_gpio watch CHIP                     only the outputs open, set until a write fails
//   vm_gpio bench CHIP CYCLES              a cycle of the circuit against the bare pair of ioctls
// CHIP "-" leaves the chip to the wiring's first line name, as the window's
// "automatisch" does. With QUENDRIX_GPIO_OFFSETS set the lines are wired by
// offset 0-19.
// Exit status 0 done, 2 refused or failed (the German text on standard error).
#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandPorts.h"
#include "app/PatternLoading.h"
#include "ports/ConnectionKinds.h"
#include "ports/GpioCircuit.h"
#include "ports/IoCycle.h"
#include "ports/ValueConverter.h"
#include "qt/ConsoleHost.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
extern "C" void RequestStop(int) { g_stop = 1; }

GpioWiring Wiring(const char* chip) {
    GpioWiring w;
    w.Chip = std::strcmp(chip, "-") == 0 ? "" : chip;
    if (std::getenv("QUENDRIX_GPIO_OFFSETS"))
        for (int i = 0; i < kCircuitLines; ++i) w.Lines[size_t(i)] = std::to_string(i);
    return w;
}

bool OpenBoth(GpioCircuit& circuit) {
    CircuitResult opened = circuit.Open(CircuitSide::Outputs);
    if (opened.Ok()) opened = circuit.Open(CircuitSide::Inputs);
    if (opened.Ok()) return true;
    std::cerr << opened.Text << "\n";
    return false;
}

int Chips(Host& host) {
    for (const GpioChipInfo& chip : host.Devices().GpioChips()) std::cout << GpioChipTitle(chip) << "\n";
    return 0;
}

// The window's test of the connection: its text on standard output when it
// connected, else on standard error.
int Test(Host& host, const char* chip) {
    ConnectionSetting setting;
    setting.Kind = ConnectionKind::GpioChip;
    setting.Gpio = Wiring(chip);
    const CircuitResult tested = TestConnection(host, setting);
    (tested.Ok() ? std::cout : std::cerr) << tested.Text << "\n";
    return tested.Ok() ? 0 : 2;
}

// As the command line's pattern run, through the same I/O cycle with the
// chip as its connection: each row's value through a cycle, the row's time
// waited; every end leaves the outputs at 0 as "Stop&p" does.
void Tell(const CycleOutcome& outcome) {
    if (outcome.Result == CycleResult::InputsFailed) std::cerr << outcome.Failure.Text << "\n";
}

int Run(Host& host, const char* chip, const char* file, long steps) {
    PatternProgram pattern;
    const ValueConverter converter;
    if (!ReadPatternFile(host, pattern, converter, file)) return 2;
    GpioCircuit circuit(host, Wiring(chip));
    const uint32_t pauseMs = 0;  // the row's time is waited; no pause of Settings.dat here
    IoCycle cycle(host, circuit, pauseMs);
    if (!OpenBoth(circuit)) return 2;
    cycle.OutputsChosen = cycle.InputsChosen = true;
    std::cerr << "held " << circuit.Chip()->Name << "\n";
    CycleResult result = CycleResult::Done;
    for (long done = 0; !g_stop && (steps <= 0 || done < steps); ++done) {
        AdvancePatternStep(host, pattern);
        cycle.RegisterA1 = uint8_t(pattern.CurrentValue & 0xFF);
        cycle.RegisterA3 = uint8_t(pattern.CurrentValue >> 8);
        const CycleOutcome outcome = cycle.RunIoCycle(CycleStep::Pattern, CycleRecord::Write);
        Tell(outcome);
        result = outcome.Result;
        if (result != CycleResult::Done) break;
        for (uint32_t wait = std::max<uint32_t>(pattern.CurrentTime, 1); wait > 0 && !g_stop;) {
            const uint32_t slice = std::min<uint32_t>(wait, 20);
            host.SleepMs(slice);
            wait -= slice;
        }
    }
    return EndCommandRun(cycle, result, Tell);
}

int Watch(Host& host, const char* chip) {
    GpioCircuit circuit(host, Wiring(chip));
    if (const CircuitResult opened = circuit.Open(CircuitSide::Outputs); !opened.Ok()) {
        std::cerr << opened.Text << "\n";
        return 2;
    }
    std::cerr << "held " << circuit.Chip()->Name << "\n";
    for (unsigned n = 0; !g_stop; ++n) {
        CircuitResult r = circuit.WriteOutputs(uint8_t(n), uint8_t(n >> 8));
        uint8_t e1 = 0;
        if (r.Ok()) r = circuit.MeasureInputs(e1);
        if (!r.Ok()) {
            std::cerr << r.Text << "\n";
            return r.Status == CircuitStatus::Failed ? 3 : 2;
        }
        host.SleepMs(5);
    }
    return 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The bare pair: one request of the same twenty lines, set and get on it.
double BareCycles(const std::string& path, const std::vector<unsigned>& offsets, long cycles) {
    const int chip = open(path.c_str(), O_RDWR | O_CLOEXEC);
    gpio_v2_line_request req{};
    for (size_t i = 0; i < offsets.size(); ++i) req.offsets[i] = offsets[i];
    req.num_lines = uint32_t(offsets.size());
    std::strcpy(req.consumer, "bare");
    req.config.flags = GPIO_V2_LINE_FLAG_INPUT;
    req.config.num_attrs = 1;
    req.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
    req.config.attrs[0].attr.flags = GPIO_V2_LINE_FLAG_OUTPUT;
    req.config.attrs[0].mask = 0xFFF;
    if (chip < 0 || ioctl(chip, GPIO_V2_GET_LINE_IOCTL, &req) != 0) {
        std::perror("bare request");
        std::exit(2);
    }
    const auto start = std::chrono::steady_clock::now();
    unsigned sink = 0;
    for (long n = 0; n < cycles; ++n) {
        gpio_v2_line_values set{uint64_t(n) & 0xFFF, 0xFFF};
        gpio_v2_line_values get{0, 0xFF000};
        ioctl(req.fd, GPIO_V2_LINE_SET_VALUES_IOCTL, &set);
        ioctl(req.fd, GPIO_V2_LINE_GET_VALUES_IOCTL, &get);
        sink += unsigned(get.bits >> 12);
    }
    const double s = Seconds(start);
    close(req.fd);
    close(chip);
    return s + 0 * sink;
}

double CircuitCycles(Host& host, const char* chip, long cycles, std::vector<unsigned>& offsets, std::string& path) {
    GpioCircuit circuit(host, Wiring(chip));
    if (!OpenBoth(circuit)) std::exit(2);
    std::array<unsigned, kCircuitLines> resolved{};
    std::string reason;
    ResolveGpioLines(*circuit.Chip(), circuit.Wiring(), resolved, reason);
    offsets.assign(resolved.begin(), resolved.end());
    path = circuit.Chip()->Path;
    const auto start = std::chrono::steady_clock::now();
    uint8_t e1 = 0;
    for (long n = 0; n < cycles; ++n) {
        circuit.WriteOutputs(uint8_t(n), uint8_t(n >> 8));
        circuit.MeasureInputs(e1);
    }
    return Seconds(start);
}

int Bench(Host& host, const char* chip, long cycles) {
    std::vector<unsigned> offsets;
    std::string path;
    double circuitBest = 1e9, bareBest = 1e9;
    for (int turn = 0; turn < 5; ++turn) {  // in turns, so a busy moment hits both
        circuitBest = std::min(circuitBest, CircuitCycles(host, chip, cycles, offsets, path));
        bareBest = std::min(bareBest, BareCycles(path, offsets, cycles));
    }
    const double ratio = circuitBest / bareBest;
    std::printf("GPIO cycle: %.2f us, bare ioctl pair: %.2f us, ratio %.2f (target at most 1.2): %s\n",
                circuitBest / double(cycles) * 1e6, bareBest / double(cycles) * 1e6, ratio,
                ratio <= 1.2 ? "met" : "missed");
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    ConsoleHost host(std::cerr);
    host.SetProgramName("Quendrix");
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "chips" && argc == 2) return Chips(host);
    if (what == "test" && argc == 3) return Test(host, argv[2]);
    if (what == "run" && (argc == 4 || argc == 5))
        return Run(host, argv[2], argv[3], argc == 5 ? std::atol(argv[4]) : 0);
    if (what == "watch" && argc == 3) return Watch(host, argv[2]);
    if (what == "bench" && argc == 4) return Bench(host, argv[2], std::atol(argv[3]));
    std::fprintf(stderr,
                 "usage: vm_gpio chips | test CHIP | run CHIP PATTERN [STEPS] | watch CHIP | bench CHIP CYCLES\n");
    return 2;
}
