// Step timing of a running pattern: the real program on the Qt host with its
// real timers, ports replaced by a recorder that timestamps every write to the
// data register and every re-arm of the step timer. A row lasts its time plus
// its own cycle (from the output to the re-arm); the figure is what a period
// has beyond that, the overshoot. Beside it the same figure for a bare loop of
// clock_nanosleep with absolute deadlines chained the same way, measured in
// the same run and interleaved with the pattern, so both see the same load.
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <thread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CMainDialog.h"
#include "platform/PortIo.h"
#include "qt/Desktop.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "res/ResourceIds.h"

namespace {

constexpr double kMedianTargetMs = 0.02;
constexpr double kP99MarginMs = 0.2;

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Stands in for the parallel port: accepts every claim, timestamps data writes.
class RecordingPorts : public PortIo {
public:
    uint8_t ReadPort(uint16_t) override { return 0xFF; }
    void WritePort(uint16_t port, uint8_t) override {
        if (port != dataPort || !recording) return;
        stamps.push_back(NowNs());
        if (stamps.size() >= wanted && loop) loop->quit();
    }
    bool Claim(PortUse, uint16_t, uint16_t, std::string&) override { return true; }
    void Release() override {}

    uint16_t dataPort = 888;
    bool recording = false;
    size_t wanted = 0;
    QEventLoop* loop = nullptr;
    std::vector<int64_t> stamps;
    std::vector<int64_t> rearms;  // when the step timer was set again, one per stamp
};

// Presses every box's default button as soon as it shows.
class AnsweringDesktop : public Desktop {
public:
    int Run(QDialog& window, bool modal) override {
        if (auto* box = qobject_cast<QMessageBox*>(&window))
            QTimer::singleShot(0, box, [box] {
                if (QPushButton* b = box->defaultButton()) b->click();
            });
        return Desktop::Run(window, modal);
    }
};

// The Qt host with the file dialog answered and the ports recorded.
class BenchHost : public QtHost {
public:
    explicit BenchHost(Desktop* desktop) : QtHost(desktop) {}
    std::optional<std::string> FileDialog(Dialog*, const FileDialogRequest&) override { return patternPath; }
    PortIo& Ports() override { return ports; }
    void SetTimer(Dialog& dlg, int id, unsigned ms) override {
        if (id == ID_TIMER_PATTERN_STEP && ports.recording) ports.rearms.push_back(NowNs());
        QtHost::SetTimer(dlg, id, ms);
    }
    std::string patternPath;
    RecordingPorts ports;
};

// One period of a row: from its output to the next output, and the row's
// own cycle (output to re-arm).
struct Sample {
    int64_t periodNs, cycleNs;
};

struct Figures {
    double medianMs = 0, p99Ms = 0, ratio = 0;
};

double Pick(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// Overshoot = period - (time + cycle), in ms; ratio = median of period / (time + cycle).
Figures Summarise(const std::vector<Sample>& samples, unsigned timeMs) {
    std::vector<double> over, ratio;
    for (const Sample& s : samples) {
        const double wanted = double(timeMs) + double(s.cycleNs) / 1e6;
        over.push_back(double(s.periodNs) / 1e6 - wanted);
        ratio.push_back(double(s.periodNs) / 1e6 / wanted);
    }
    return {Pick(over, 0.5), Pick(over, 0.99), Pick(ratio, 0.5)};
}

// "Automatik", load a two-row pattern of this row time, "endlos".
void LoadBenchPattern(BenchHost& host, CMainDialog& dlg, unsigned timeMs) {
    const std::string path = host.programFolder + "bench.txt";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << "1\t1\t" << timeMs << "\r\n0\t2\t" << timeMs << "\r\n";
    }
    host.patternPath = path;
    dlg.Click(IDC_MODE_AUTOMATIC);
    dlg.Click(IDC_PATTERN_LOAD);
    dlg.Click(IDC_PATTERN_ENDLESS);
}

void RunPattern(BenchHost& host, CMainDialog& dlg, unsigned timeMs, unsigned pauseMs, size_t steps,
                std::vector<Sample>& out) {
    dlg.Cycle.PauseMs = pauseMs;
    LoadBenchPattern(host, dlg, timeMs);
    QEventLoop loop;
    RecordingPorts& ports = host.ports;
    ports.stamps.clear();
    ports.rearms.clear();
    ports.stamps.reserve(steps + 8);
    ports.rearms.reserve(steps + 8);
    ports.wanted = steps + 1;
    ports.loop = &loop;
    dlg.Click(IDC_PATTERN_RUN);  // sets the first step 1 ms ahead; not a row
    ports.recording = true;
    loop.exec();
    ports.recording = false;
    dlg.Click(IDC_PATTERN_STOP);
    for (size_t i = 0; i + 1 < ports.stamps.size() && i < ports.rearms.size(); ++i)
        out.push_back({ports.stamps[i + 1] - ports.stamps[i], ports.rearms[i] - ports.stamps[i]});
}

// The step handler's own cost (row, cycle, re-arm) without the timer's wait.
double TickCostUs(BenchHost& host, CMainDialog& dlg) {
    dlg.Cycle.PauseMs = 0;
    LoadBenchPattern(host, dlg, 1000);
    dlg.Click(IDC_PATTERN_RUN);
    std::vector<int64_t> costs;
    for (int i = 0; i < 2000; ++i) {
        const int64_t t0 = NowNs();
        dlg.DeliverTimer(ID_TIMER_PATTERN_STEP);
        costs.push_back(NowNs() - t0);
    }
    dlg.Click(IDC_PATTERN_STOP);
    std::sort(costs.begin(), costs.end());
    return double(costs[costs.size() / 2]) / 1000.0;
}

timespec ToTimespec(int64_t ns) { return timespec{time_t(ns / 1000000000), long(ns % 1000000000)}; }

// The bare loop: output, the pause as the cycle sleeps it, then the next
// deadline = this deadline + the cycle + the time, reached by clock_nanosleep.
void SleepLoop(unsigned timeMs, unsigned pauseMs, size_t steps, std::vector<Sample>& out) {
    int64_t due = NowNs();
    int64_t lastOutput = 0, lastCycle = 0;
    for (size_t i = 0; i <= steps; ++i) {
        const int64_t began = NowNs();
        if (i > 0) out.push_back({began - lastOutput, lastCycle});
        lastOutput = began;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        const int64_t now = NowNs();
        lastCycle = now - began;
        due = began - due > int64_t(timeMs) * 1000000 ? now + int64_t(timeMs) * 1000000
                                                       : due + (now - began) + int64_t(timeMs) * 1000000;
        const timespec next = ToTimespec(due);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("quendrix-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);

    AnsweringDesktop desktop;
    BenchHost host(&desktop);
    host.programFolder = folder.string() + "/";
    {
        CMainDialog dlg(host);
        auto window = host.Show(dlg);
        dlg.SelectItem(IDC_LPT_ADDRESS, 1);  // written through the recorder

        std::printf("Ueberschreitung der Zeilendauer (Periode - (Zeit + eigener Zyklus)) eines laufenden Musters "
                    "auf dem Qt-Host, daneben eine blanke clock_nanosleep-Schleife mit absoluten Fristen, in ms\n");
        std::printf("%22s | %-32s | %-32s\n", "", "Muster", "clock_nanosleep");
        std::printf("%7s %7s %6s | %9s %9s %12s | %9s %9s %12s\n", "Zeit", "Pause", "Zeilen", "Median", "p99",
                    "Per./Soll", "Median", "p99", "Per./Soll");
        // Each row's samples are taken in turns with the bare loop, so a burst
        // of load on the machine hits both alike.
        constexpr int kTurns = 4;
        std::string missed;
        for (unsigned pause : {0u, 1u}) {
            for (unsigned t : {1u, 2u, 5u, 10u, 100u}) {
                const size_t steps = t >= 100 ? 120 : t >= 10 ? 300 : 1000;
                std::vector<Sample> pattern, bare;
                for (int turn = 0; turn < kTurns; ++turn) {
                    RunPattern(host, dlg, t, pause, steps / kTurns, pattern);
                    SleepLoop(t, pause, steps / kTurns, bare);
                }
                const Figures qt = Summarise(pattern, t);
                const Figures base = Summarise(bare, t);
                std::printf("%4u ms %4u ms %6zu | %9.4f %9.4f %12.5f | %9.4f %9.4f %12.5f\n", t, pause,
                            pattern.size(), qt.medianMs, qt.p99Ms, qt.ratio, base.medianMs, base.p99Ms, base.ratio);
                std::fflush(stdout);
                const bool medianMet = qt.medianMs <= kMedianTargetMs;
                const bool p99Met = qt.p99Ms <= base.p99Ms + kP99MarginMs;
                if (!medianMet || !p99Met) {
                    if (!missed.empty()) missed += ", ";
                    missed += std::to_string(t) + " ms/" + std::to_string(pause) + " ms";
                    missed += !medianMet && !p99Met ? " Median+p99" : !medianMet ? " Median" : " p99";
                }
            }
        }
        std::printf("Eigene Kosten eines Schritts (Zeile, Zyklus ohne Pause, neues Stellen des Timers), Median: "
                    "%.1f us\n",
                    TickCostUs(host, dlg));
        std::printf("Ziele: Median <= %.2f ms, p99 <= p99 der blanken Schleife + %.1f ms, in jeder Zeile\n",
                    kMedianTargetMs, kP99MarginMs);
        if (missed.empty())
            std::printf("targets met: yes\n");
        else
            std::printf("targets met: no (%s)\n", missed.c_str());
        dlg.Click(IDC_MODE_OFF);
    }
    fs::remove_all(folder);
    return 0;
}
