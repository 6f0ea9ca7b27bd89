// SPDX-License-Identifier: GPL-3.0-or-later
// The Arduino connection on the wire: StandardFirmata (the Uno build) in
// simavr held to real time, a loop-back between its pins.
//
// 1. Per cycle (outputs written, inputs measured): the bytes on the wire
//    against the least the protocol needs (one port message per changed port,
//    a reporting request and its answer per input port), and the cycle's
//    simulated time (the first byte the board gets to the last it sends, plus
//    that byte's time) against the wire time of its bytes at 57600 baud, one
//    direction after the other as a question and its answer take it (target
//    at most 1.1). simavr hands received bytes to the UART at once and sends
//    at 11 bits a byte, so the board's own sending is also shown alone.
// 2. A paced run of 10 ms rows (absolute deadlines): how much longer than
//    10 ms each row stood on the pins, median and 99th percentile.
// 3. The real program's --run of 10 ms rows on the board (the pause of the
//    default settings, 1 ms): how far each row's start on the pins lies from
//    the last one's + pause + time, median and 99th percentile, beside 2 as
//    the baseline (target: median within 0.1 ms).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/TestHost.h"
#include "ports/FirmataCircuit.h"
#include "tests/firmata/SimulatedBoard.h"

namespace {
constexpr double kByteUs = 11.0 * 1e6 / 57600;      // as simavr sends it
constexpr double kWireByteUs = 10.0 * 1e6 / 57600;  // 8N1 on a real wire

struct UartByte {
    uint64_t ns;
    bool fromBoard;
};

std::vector<UartByte> ReadUartLog(const std::string& path) {
    std::vector<UartByte> out;
    std::ifstream f(path);
    uint64_t ns;
    char dir;
    std::string hex;
    while (f >> ns >> dir >> hex) out.push_back({ns, dir == 'o'});
    return out;
}

// Groups of events with more than gapNs between them.
template <class T, class Time>
std::vector<std::vector<T>> Bursts(const std::vector<T>& events, uint64_t gapNs, Time time) {
    std::vector<std::vector<T>> out;
    for (const auto& e : events) {
        if (out.empty() || time(e) - time(out.back().back()) > gapNs) out.emplace_back();
        out.back().push_back(e);
    }
    return out;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The real program's --run of 10 ms rows against the board, held to real time:
// per row how far its start on the pins lies from the last one's + 11 ms.
std::vector<double> RunOnTheBoard(const std::string& hex) {
#ifdef QUENDRIX_PROGRAM
    const std::string base = "/tmp/quendrix-firmata-run-" + std::to_string(getpid());
    const std::string rows = base + ".txt", record = base + ".rec";
    std::ofstream(rows, std::ios::binary) << "1\t1\t10\r\n0\t2\t10\r\n";
    std::vector<double> out;
    {
        SimulatedBoard board({"--hex", hex, "--circuit", "loopback", "--realtime"}, record);
        if (board.Path().empty()) return {};
        const std::string cmd = "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=keine-anzeige '" QUENDRIX_PROGRAM
                                "' --run '" +
                                rows + "' --arduino '" + board.Path() + "' --steps 400 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) std::printf("firmata_bench: --run scheiterte\n");
        board.Stop();
        const auto changes = board.Changes();
        const auto onPins = Bursts(changes, 5000000, [](const PinChange& p) { return p.ns; });
        // the rows alternate D2 and D3; the first ones follow the connection
        for (size_t i = 11; i + 1 < onPins.size(); ++i)
            out.push_back((double(onPins[i].front().ns) - double(onPins[i - 1].front().ns)) / 1e6 - 11.0);
    }
    std::remove(rows.c_str());
    std::remove(record.c_str());
    return out;
#else
    (void)hex;
    std::printf("--run: ohne das Programm gebaut (QUENDRIX_BUILD_QT=OFF)\n");
    return {};
#endif
}

void SleepUntil(timespec& t, long addNs) {
    t.tv_nsec += addNs;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
}
}  // namespace

int main() {
    const std::string hex = FirmwareHex("uno");
    if (hex.empty()) {
        std::printf("firmata_bench: StandardFirmata fehlt im Cache (tools/firmata-firmware.sh)\n");
        return 1;
    }
    const std::string uartLog = "/tmp/quendrix-firmata-bench-" + std::to_string(getpid()) + ".uart";
    const std::string record = "/tmp/quendrix-firmata-bench-" + std::to_string(getpid()) + ".rec";
    TestHost host;
    int rows = 0;
    std::vector<double> overshoot;
    std::vector<UartByte> uart;
    size_t cycles = 0;
    {
        SimulatedBoard board({"--hex", hex, "--circuit", "loopback", "--realtime", "--uart-log", uartLog}, record);
        ArduinoWiring wiring;
        wiring.Device = board.Path();
        FirmataCircuit c(host, wiring);
        CircuitResult opened = CircuitResult::Fail("kein Gerät");
        if (!board.Path().empty()) opened = c.Open(CircuitSide::Outputs);
        if (opened.Ok()) opened = c.Open(CircuitSide::Inputs);
        if (!opened.Ok()) {
            std::printf("firmata_bench: keine Verbindung: %s\n", opened.Text.c_str());
            return 1;
        }
        // 1: cycles 30 ms apart, changing one port (D2-D7) or both
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        SleepUntil(t, 30000000L);
        uint8_t a1 = 0;
        for (int k = 0; k < 40; ++k) {
            a1 ^= k % 2 == 0 ? 0x01 : 0x81;  // D2 alone (port 0), or D2 and D9 (ports 0 and 1)
            c.WriteOutputs(a1, 0);
            uint8_t e1 = 0;
            if (!c.MeasureInputs(e1).Ok()) return 1;
            ++cycles;
            SleepUntil(t, 30000000L);
        }
        // 2: rows of 10 ms, each a new value on D2-D7
        SleepUntil(t, 100000000L);
        for (rows = 0; rows < 300; ++rows) {
            c.WriteOutputs(uint8_t((rows % 63) + 1), 0);
            uint8_t e1 = 0;
            if (!c.MeasureInputs(e1).Ok()) return 1;
            SleepUntil(t, 10000000L);
        }
        c.Release();
        board.Stop();
        uart = ReadUartLog(uartLog);
        // the pins: the first change of each row
        auto changes = board.Changes();
        const auto rowsOnPins = Bursts(changes, 5000000, [](const PinChange& p) { return p.ns; });
        for (size_t i = rowsOnPins.size() - size_t(rows) + 1; i < rowsOnPins.size(); ++i)
            overshoot.push_back((double(rowsOnPins[i].front().ns) - double(rowsOnPins[i - 1].front().ns)) / 1e6 - 10.0);
    }
    std::remove(uartLog.c_str());
    std::remove(record.c_str());

    // the first cycles' bursts on the UART: after the connection's own
    const auto bursts = Bursts(uart, 8000000, [](const UartByte& b) { return b.ns; });
    std::printf("Firmata-Zyklus (Uno, Schleife D2-D9 -> A0-A5), je 20 Zyklen:\n");
    std::printf("%-22s %8s %8s %8s %10s %10s %7s %12s\n", "Ausgaenge", "zur Pl.", "von Pl.", "mindest", "Zeit (us)",
                "Draht (us)", "Faktor", "Senden allein");
    bool met = true;
    for (int kind = 0; kind < 2; ++kind) {
        // the connection's set-up comes first; then cycles alternate one port, both ports
        double to = 0, from = 0, time = 0;
        int n = 0;
        // the cycles are the bursts right before the 100 ms pause that the rows follow
        size_t rowsStart = bursts.size();
        for (size_t i = 1; i < bursts.size(); ++i)
            if (bursts[i].front().ns - bursts[i - 1].back().ns > 90000000) rowsStart = i;
        const size_t first = rowsStart >= cycles ? rowsStart - cycles : 0;
        for (size_t i = 0; i < cycles && first + i < bursts.size(); ++i) {
            if (int(i % 2) != kind) continue;
            const auto& b = bursts[first + i];
            size_t in = 0, out = 0;
            for (const auto& e : b) (e.fromBoard ? out : in) += 1;
            to += double(in);
            from += double(out);
            time += double(b.back().ns - b.front().ns) / 1000.0 + kByteUs;

            ++n;
        }
        if (n == 0) continue;
        const int ports = kind == 0 ? 1 : 2;
        const int leastTo = 3 * ports + 2 * 2, leastFrom = 3 * 2;
        const double wire = (to + from) / n * kWireByteUs;
        const double ratio = time / n / wire;
        const double sending = time / n / (from / n * kByteUs);
        met = met && ratio <= 1.1;
        std::printf("%-22s %8.1f %8.1f %4d+%-3d %10.0f %10.0f %7.2f %12.2f\n",
                    kind == 0 ? "ein Port (D2-D7)" : "zwei Ports (D2-D13)", to / n, from / n, leastTo, leastFrom,
                    time / n, wire, ratio, sending);
    }
    std::printf("\n10-ms-Zeilen (%zu Abstaende auf den Pins): Ueberhang Median %.3f ms, p99 %.3f ms\n",
                overshoot.size(), Percentile(overshoot, 0.5), Percentile(overshoot, 0.99));
    const std::vector<double> run = RunOnTheBoard(hex);
    bool runMet = true;
    if (!run.empty()) {
        const double median = Percentile(run, 0.5);
        runMet = median >= -0.1 && median <= 0.1;
        std::printf("--run, 10-ms-Zeilen, Pause 1 ms (%zu Abstaende): Abweichung von Zeit + Pause Median %.3f ms, p99 "
                    "%.3f ms (Grundlinie 2: Median %.3f ms); Ziel Median innerhalb 0,1 ms: %s\n",
                    run.size(), median, Percentile(run, 0.99), Percentile(overshoot, 0.5),
                    runMet ? "erreicht" : "verfehlt");
    }
    std::printf("targets met: %s\n", met && runMet ? "yes" : "no");
    return 0;
}
