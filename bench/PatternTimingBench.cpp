// SPDX-License-Identifier: GPL-3.0-or-later
// Step timing of a running pattern: the real program on the Qt host with its
// real timers, ports replaced by a recorder that timestamps every write to the
// data register and every re-arm of the step timer. A row lasts its time plus
// its own cycle (from the output to the re-arm); the figure is what a period
// has beyond that, the overshoot. Beside it the same figure for a bare loop of
// clock_nanosleep with absolute deadlines chained the same way, measured in
// the same run and interleaved with the pattern, so both see the same load.
// A second table does the same for the protocol's cycle timer and the circuit
// check's line timer: what a period has beyond the period set.
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CCircuitCheckDialog.h"
#include "app/CMainDialog.h"
#include "platform/PortIo.h"
#include "protocol/ProtocolFormat.h"
#include "qt/Desktop.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "res/ResourceIds.h"
#include "tests/MainProbe.h"

namespace {

constexpr double kMedianTargetMs = 0.02;
constexpr double kP99MarginMs = 0.2;

int64_t ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Stands in for the parallel port and the gameport: accepts every claim,
// timestamps data writes; the gameport's one-shots end at once.
class RecordingPorts : public PortIo {
public:
    uint8_t ReadPort(uint16_t port) override { return port == gameport ? 0xF0 : 0xFF; }
    void WritePort(uint16_t port, uint8_t) override {
        if (port != dataPort || !recording) return;
        stamps.push_back(NowNs());
        if (stamps.size() >= wanted && loop) loop->quit();
    }
    bool Claim(PortUse, uint16_t, uint16_t, std::string&) override { return true; }
    void Release() override {}

    uint16_t dataPort = 888;
    uint16_t gameport = 513;
    bool recording = false;
    size_t wanted = 0;
    QEventLoop* loop = nullptr;
    std::vector<int64_t> stamps;
    std::vector<int64_t> rearms;  // when the step timer was set again, one per stamp
    int64_t cpuNs = 0;            // the thread's time while recording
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

// The outputs' times, as periods against the one set.
void AddPeriods(const std::vector<int64_t>& stamps, size_t count, size_t skip, std::vector<Sample>& out) {
    for (size_t i = skip; i + 1 < stamps.size() && i + 1 < count; ++i) out.push_back({stamps[i + 1] - stamps[i], 0});
}

// Collects `count` outputs of what `start` begins, then calls `stop`.
template <class Start, class Stop>
void RecordOutputs(RecordingPorts& ports, size_t count, Start start, Stop stop) {
    QEventLoop loop;
    ports.stamps.clear();
    ports.stamps.reserve(count + 8);
    ports.wanted = count;
    ports.loop = &loop;
    ports.recording = true;
    const int64_t cpu0 = ThreadCpuNs();
    start();
    if (ports.stamps.size() < count) loop.exec();
    ports.cpuNs += ThreadCpuNs() - cpu0;
    ports.recording = false;
    ports.loop = nullptr;
    stop();
}

// "Manuell", a new protocol without pattern, its cycle set, "Ausführen":
// timer 3 runs the I/O cycle at that period until "Stopp".
void RunProtocolCycle(BenchHost& host, CMainDialog& dlg, unsigned periodMs, size_t ticks, std::vector<Sample>& out) {
    static int made = 0;
    host.patternPath = host.programFolder + "zyklus" + std::to_string(++made) + ".prt";
    dlg.Click(IDC_MODE_MANUAL);
    dlg.Click(IDC_PROTOCOL_CREATE);
    dlg.TypeText(IDC_PROTOCOL_CYCLE, std::to_string(periodMs));
    dlg.TypeText(IDC_PROTOCOL_DURATION, "1000");
    RecordOutputs(
        host.ports, ticks + 1, [&] { dlg.Click(IDC_PROTOCOL_RUN); }, [&] { dlg.Click(IDC_PROTOCOL_STOP); });
    AddPeriods(host.ports.stamps, ticks + 1, 0, out);
}

// "Gegen die Schaltung prüfen..." on a protocol of `lines` lines, the period
// set in its window, "Start": the check timer runs one line per period.
void RunCheck(BenchHost& host, CMainDialog& dlg, unsigned periodMs, size_t lines, std::vector<Sample>& out) {
    host.patternPath = host.programFolder + "pruefung.prt";
    {
        std::ofstream f(host.patternPath, std::ios::binary | std::ios::trunc);
        f << ProtocolHeader << "\r\n";
        for (size_t i = 0; i < lines; ++i)
            f << ProtocolLine(i % 2 ? "10000000" : "01000000", "0000", "00000000") << "\r\n";
    }
    dlg.ChooseMenu(ID_PROTOCOL_CHECK);
    CCircuitCheckDialog* check = dlg.CheckWindow();
    if (!check) return;
    check->TypeText(IDC_CHECK_PERIOD, std::to_string(periodMs));
    // A user starts the check in a window already on the screen.
    QEventLoop shown;
    QTimer::singleShot(50, &shown, &QEventLoop::quit);
    shown.exec();
    RecordOutputs(
        host.ports, lines, [&] { check->Click(IDC_CHECK_START); },
        [&] {
            if (check->Running()) check->Click(IDC_CHECK_STOP);
        });
    // The first line runs in the click, and the window greys and clears its
    // list after it: like a pattern's start, that first period is no pace.
    AddPeriods(host.ports.stamps, lines, 1, out);
}

// The bare loop of a timer on a fixed grid: the next deadline = this deadline
// + the period, reached by clock_nanosleep; a late tick starts afresh.
void GridLoop(unsigned periodMs, size_t ticks, std::vector<Sample>& out) {
    const int64_t period = int64_t(periodMs) * 1000000;
    int64_t due = NowNs(), last = 0;
    for (size_t i = 0; i <= ticks; ++i) {
        const int64_t now = NowNs();
        if (i > 0) out.push_back({now - last, 0});
        last = now;
        due = now - due > period ? now + period : due + period;
        const timespec next{time_t(due / 1000000000), long(due % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
    }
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
    probe::SetPauseMs(dlg, pauseMs);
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
    const int64_t cpu0 = ThreadCpuNs();
    loop.exec();
    ports.cpuNs += ThreadCpuNs() - cpu0;
    ports.recording = false;
    dlg.Click(IDC_PATTERN_STOP);
    for (size_t i = 0; i + 1 < ports.stamps.size() && i < ports.rearms.size(); ++i)
        out.push_back({ports.stamps[i + 1] - ports.stamps[i], ports.rearms[i] - ports.stamps[i]});
}

// The step handler's own cost (row, cycle, re-arm) without the timer's wait.
double TickCostUs(BenchHost& host, CMainDialog& dlg) {
    probe::SetPauseMs(dlg, 0);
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

// Offscreen windows cannot be raised or sized by hint; said once per box.
void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtWarningMsg && msg.startsWith(QStringLiteral("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
}

double PerPeriodUs(int64_t ns, size_t periods) { return periods ? double(ns) / 1000.0 / double(periods) : 0.0; }

// A row's figures against the targets; a row that missed joins `missed`.
void Judge(const Figures& qt, const Figures& base, const std::string& row, std::string& missed) {
    const bool medianMet = qt.medianMs <= kMedianTargetMs;
    const bool p99Met = qt.p99Ms <= base.p99Ms + kP99MarginMs;
    if (medianMet && p99Met) return;
    if (!missed.empty()) missed += ", ";
    missed += row + (!medianMet && !p99Met ? " Median+p99" : !medianMet ? " Median" : " p99");
}

}  // namespace

int main(int argc, char** argv) {
    // "muster" or "timer" runs only that table (to profile one); the targets
    // line then speaks for it alone.
    const std::string only = argc > 1 ? argv[1] : "";
    if (!only.empty() && only != "muster" && only != "timer") {
        std::fprintf(stderr, "Aufruf: %s [muster|timer]\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietOffscreen);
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

        // how busy the machine was: the p99 figures follow it
        if (std::ifstream load("/proc/loadavg"); load) {
            double one = 0;
            load >> one;
            std::printf("Last (1 min) zu Beginn: %.2f auf %u Kernen\n", one, std::thread::hardware_concurrency());
        }
        std::printf("Ueberschreitung der Zeilendauer (Periode - (Zeit + eigener Zyklus)) eines laufenden Musters "
                    "auf dem Qt-Host, daneben eine blanke clock_nanosleep-Schleife mit absoluten Fristen, in ms\n");
        // CPU/Per.: the program's own time per period in us (handler, painting),
        // what it needs of a core whatever the timer does
        std::printf("%22s | %-42s | %-32s\n", "", "Muster", "clock_nanosleep");
        std::printf("%7s %7s %6s | %9s %9s %12s %9s | %9s %9s %12s\n", "Zeit", "Pause", "Zeilen", "Median", "p99",
                    "Per./Soll", "CPU/Per.", "Median", "p99", "Per./Soll");
        // Each row's samples are taken in short turns with the bare loop, so a
        // burst of load on the machine (another process, the hypervisor) hits
        // both alike rather than one. At least 200 periods a row: the p99 of
        // 100 is their second worst, a single burst of load.
        constexpr int kTurns = 20;
        std::string missed;
        for (unsigned pause : {0u, 1u}) {
            if (only == "timer") break;
            for (unsigned t : {1u, 2u, 5u, 10u, 100u}) {
                const size_t steps = t >= 100 ? 200 : t >= 5 ? 600 : 1000;
                std::vector<Sample> pattern, bare;
                host.ports.cpuNs = 0;
                for (int turn = 0; turn < kTurns; ++turn) {
                    RunPattern(host, dlg, t, pause, steps / kTurns, pattern);
                    SleepLoop(t, pause, steps / kTurns, bare);
                }
                const Figures qt = Summarise(pattern, t);
                const Figures base = Summarise(bare, t);
                std::printf("%4u ms %4u ms %6zu | %9.4f %9.4f %12.5f %9.0f | %9.4f %9.4f %12.5f\n", t, pause,
                            pattern.size(), qt.medianMs, qt.p99Ms, qt.ratio,
                            PerPeriodUs(host.ports.cpuNs, pattern.size()), base.medianMs, base.p99Ms, base.ratio);
                std::fflush(stdout);
                Judge(qt, base, std::to_string(t) + " ms/" + std::to_string(pause) + " ms", missed);
            }
        }
        std::printf("Eigene Kosten eines Schritts (Zeile, Zyklus ohne Pause, neues Stellen des Timers), Median: "
                    "%.1f us\n",
                    TickCostUs(host, dlg));
        dlg.Click(IDC_MODE_OFF);

        // The protocol's cycle (timer 3, at least 10 ms) repeats on its grid;
        // the check's line timer is set again before each line's cycle.
        dlg.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        std::printf("\nUeberschreitung der Periode (Periode - eingestellte Periode) von Protokollzyklus (Timer 3) "
                    "und Zeilentakt der Schaltungspruefung, daneben eine blanke clock_nanosleep-Schleife, in ms\n");
        std::printf("%22s | %-42s | %-32s\n", "", "Programm", "clock_nanosleep");
        std::printf("%-8s %6s %6s | %9s %9s %12s %9s | %9s %9s %12s\n", "Timer", "Periode", "Ticks", "Median", "p99",
                    "Per./Soll", "CPU/Per.", "Median", "p99", "Per./Soll");
        struct TimerRow {
            const char* name;
            bool check;
            unsigned periodMs;
        };
        for (const TimerRow& row :
             {TimerRow{"Zyklus", false, 10}, TimerRow{"Zyklus", false, 100}, TimerRow{"Pruefung", true, 1},
              TimerRow{"Pruefung", true, 10}, TimerRow{"Pruefung", true, 100}}) {
            if (only == "muster") break;
            const unsigned t = row.periodMs;
            const size_t ticks = t >= 100 ? 200 : t >= 10 ? 600 : 1000;
            std::vector<Sample> program, bare;
            host.ports.cpuNs = 0;
            for (int turn = 0; turn < kTurns; ++turn) {
                if (row.check)
                    RunCheck(host, dlg, t, ticks / kTurns + 2, program);
                else
                    RunProtocolCycle(host, dlg, t, ticks / kTurns, program);
                GridLoop(t, ticks / kTurns, bare);
            }
            const Figures qt = Summarise(program, t);
            const Figures base = Summarise(bare, t);
            std::printf("%-8s %4u ms %6zu | %9.4f %9.4f %12.5f %9.0f | %9.4f %9.4f %12.5f\n", row.name, t,
                        program.size(), qt.medianMs, qt.p99Ms, qt.ratio, PerPeriodUs(host.ports.cpuNs, program.size()),
                        base.medianMs, base.p99Ms, base.ratio);
            std::fflush(stdout);
            Judge(qt, base, std::string(row.name) + " " + std::to_string(t) + " ms", missed);
        }

        std::printf("Ziele: Median <= %.2f ms, p99 <= p99 der blanken Schleife + %.1f ms, in jeder Zeile\n",
                    kMedianTargetMs, kP99MarginMs);
        if (missed.empty())
            std::printf("targets met: yes\n");
        else
            std::printf("targets met: no (%s)\n", missed.c_str());
    }
    fs::remove_all(folder);
    return 0;
}
