// Step timing of a running pattern: the real program on the Qt host with its
// real (precise) timers, ports replaced by a recorder that timestamps every
// write to the data register. Each row's measured period is set against the
// requested time plus PauseMs, and beside it the same figure for a bare
// repeating precise QTimer and for a bare loop of clock_nanosleep with
// absolute deadlines, measured in the same run.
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
#include "res/Resource.h"

namespace {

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
    std::string patternPath;
    RecordingPorts ports;
};

struct Figures {
    double median = 0, p99 = 0, p99OverMs = 0;
};

Figures Summarise(const std::vector<int64_t>& periodsNs, double requestedMs) {
    std::vector<double> ratio, over;
    for (int64_t p : periodsNs) {
        ratio.push_back(double(p) / 1e6 / requestedMs);
        over.push_back(double(p) / 1e6 - requestedMs);
    }
    auto pick = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
    };
    return {pick(ratio, 0.5), pick(ratio, 0.99), pick(over, 0.99)};
}

std::vector<int64_t> Periods(const std::vector<int64_t>& stamps) {
    std::vector<int64_t> p;
    for (size_t i = 1; i < stamps.size(); ++i) p.push_back(stamps[i] - stamps[i - 1]);
    return p;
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

std::vector<int64_t> RunPattern(BenchHost& host, CMainDialog& dlg, unsigned timeMs, unsigned pauseMs, size_t steps) {
    dlg.Cycle.PauseMs = pauseMs;
    LoadBenchPattern(host, dlg, timeMs);
    QEventLoop loop;
    host.ports.stamps.clear();
    host.ports.stamps.reserve(steps + 8);
    host.ports.wanted = steps + 2;  // the first step comes 1 ms after the start
    host.ports.loop = &loop;
    host.ports.recording = true;
    dlg.Click(IDC_PATTERN_RUN);
    loop.exec();
    host.ports.recording = false;
    dlg.Click(IDC_PATTERN_STOP);
    std::vector<int64_t> stamps(host.ports.stamps.begin() + 1, host.ports.stamps.end());
    return Periods(stamps);
}

// The step handler's own cost (row, cycle, re-arm) without the timer's wait:
// the part of every period that the re-arm after the cycle adds.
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

// A bare repeating precise QTimer: Qt keeps its schedule against absolute
// deadlines, unlike a timer re-armed after every step. The slot sleeps the
// pause as the cycle does.
std::vector<int64_t> RepeatingQtTimer(unsigned timeMs, unsigned pauseMs, size_t steps) {
    std::vector<int64_t> stamps;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        stamps.push_back(NowNs());
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        if (stamps.size() > steps) loop.quit();
    });
    timer.start(int(timeMs + pauseMs));
    loop.exec();
    timer.stop();
    return Periods(stamps);
}

std::vector<int64_t> SleepLoop(unsigned periodMs, size_t steps) {
    std::vector<int64_t> stamps;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (size_t i = 0; i <= steps; ++i) {
        next.tv_nsec += long(periodMs) * 1000000;
        while (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
        stamps.push_back(NowNs());
    }
    return Periods(stamps);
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

        std::printf("Schrittzeiten eines laufenden Musters (Qt, PreciseTimer) als Verhaeltnis zu Zeit + Pause, "
                    "daneben ein wiederholender QTimer und clock_nanosleep mit absoluten Fristen\n");
        std::printf("%22s | %-30s | %-30s | %-30s\n", "", "Muster", "QTimer wiederholend",
                    "clock_nanosleep");
        std::printf("%6s %6s %6s | %8s %8s %10s | %8s %8s %10s | %8s %8s %10s\n", "Zeit", "Pause", "Zeilen",
                    "Median", "p99", "p99 +ms", "Median", "p99", "p99 +ms", "Median", "p99", "p99 +ms");
        bool met = true;
        for (unsigned pause : {0u, 1u}) {
            for (unsigned t : {1u, 2u, 5u, 10u, 100u}) {
                const size_t steps = t >= 100 ? 15 : 120;
                const double requested = double(t + pause);
                const Figures qt = Summarise(RunPattern(host, dlg, t, pause, steps), requested);
                const Figures repeating = Summarise(RepeatingQtTimer(t, pause, steps), requested);
                const Figures base = Summarise(SleepLoop(t + pause, steps), requested);
                std::printf("%4u ms %4u ms %6zu | %8.3f %8.3f %10.3f | %8.3f %8.3f %10.3f | %8.3f %8.3f %10.3f\n", t,
                            pause, steps, qt.median, qt.p99, qt.p99OverMs, repeating.median, repeating.p99,
                            repeating.p99OverMs, base.median, base.p99, base.p99OverMs);
                met = met && qt.median <= 1.05 && qt.p99OverMs <= 1.0;
            }
        }
        std::printf("Eigene Kosten eines Schritts (Zeile, Zyklus ohne Pause, neues Stellen des Timers), Median: "
                    "%.1f us\n",
                    TickCostUs(host, dlg));
        std::printf("Ziel (Median <= 1,05 und p99-Ueberschreitung <= 1 ms in jeder Zeile): %s\n",
                    met ? "erreicht" : "verfehlt");
        dlg.Click(IDC_MODE_OFF);
    }
    fs::remove_all(folder);
    return 0;
}
