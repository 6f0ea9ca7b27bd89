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
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
    std::printf("targets met: %s\n", met ? "yes" : "no (Faktor > 1.1)");
    return 0;
}
