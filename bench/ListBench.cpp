// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol list at a million lines: resident memory and speed of lines
// recorded through the core and shown in the Qt view, and of loading a
// protocol file into the viewer, each beside a plain QListWidget taking the
// same lines in the same run. Every measurement runs in its own process so
// that memory freed by one does not hide the cost of the next.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/CMainDialog.h"
#include "platform/testing/TestHost.h"
#include "qt/DialogWindow.h"
#include "res/ResourceIds.h"
#include "tests/MainProbe.h"

namespace {
using Clock = std::chrono::steady_clock;

int g_lines = 1000000;

double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// The machine is shared: time is the process's own processor time, which
// other loads do not stretch; the wall time is shown beside it.
struct Stopwatch {
    static double Cpu() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    Clock::time_point wall0 = Clock::now();
    double cpu0 = Cpu();
    double CpuSeconds() const { return Cpu() - cpu0; }
    double WallSeconds() const { return std::chrono::duration<double>(Clock::now() - wall0).count(); }
};

struct Result {
    double seconds = 0;  // processor time
    double wall = 0;
    double bytes = 0;  // resident memory added
};

Result Finish(const Stopwatch& w, double residentBefore) {
    return {w.CpuSeconds(), w.WallSeconds(), ResidentBytes() - residentBefore};
}

// Runs one measurement in a child process and returns what it reports.
Result InOneChild(const std::function<Result()>& measure) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Result r = measure();
        if (write(fds[1], &r, sizeof r) != ssize_t(sizeof r)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    if (read(fds[0], &r, sizeof r) != ssize_t(sizeof r)) {
        std::fprintf(stderr, "measurement failed\n");
        std::exit(1);
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return r;
}

// The best of three runs: the least disturbed by whatever else the machine does.
Result InChild(const std::function<Result()>& measure) {
    Result best = InOneChild(measure);
    for (int i = 0; i < 2; ++i) {
        const Result r = InOneChild(measure);
        if (r.seconds < best.seconds) best = r;
    }
    return best;
}

std::string BitText(unsigned v, int bits) {
    std::string t;
    for (int i = 0; i < bits; ++i) t += (v >> i) & 1 ? '1' : '0';
    return t;
}

// Line i as a recording makes it: A1 counts up, so every line is new.
std::string LineText(int i) {
    const unsigned a1 = unsigned(i) & 0xFF, a3 = (unsigned(i) >> 8) & 0x0F;
    return ProtocolLine(BitText(a1, 8), BitText(a3, 4), BitText(a1, 8));
}

// The main dialog with both sides chosen on simulated ports: lines can be listed.
void StartRecordingDialog(TestHost& host, CMainDialog& dlg) {
    host.Open(dlg);
    dlg.Click(IDC_SIMULATE);
    dlg.SelectItem(IDC_LPT_ADDRESS, 1);
    dlg.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
}

// Every cycle's bookkeeping with new outputs: one list line each.
Result RecordLines(CMainDialog& dlg, const std::function<void()>& settle) {
    std::string a1[256], a3[16];
    for (unsigned v = 0; v < 256; ++v) a1[v] = BitText(v, 8);
    for (unsigned v = 0; v < 16; ++v) a3[v] = BitText(v, 4);
    const double before = ResidentBytes();
    const Stopwatch watch;
    for (int i = 0; i < g_lines; ++i) {
        const std::string& bits = a1[unsigned(i) & 0xFF];
        probe::RecordCycleTexts(dlg, bits, a3[(unsigned(i) >> 8) & 0x0F], bits);
    }
    settle();
    const Result r = Finish(watch, before);
    if (dlg.ListCount(IDC_PROTOCOL_LIST) != g_lines) std::exit(2);
    return r;
}

Result CoreAppend() {
    TestHost host(std::filesystem::temp_directory_path().string());
    CMainDialog dlg(host);
    StartRecordingDialog(host, dlg);
    return RecordLines(dlg, [] {});
}

Result ViewAppend(int argc, char** argv) {
    QApplication app(argc, argv);
    TestHost host(std::filesystem::temp_directory_path().string());
    CMainDialog dlg(host);
    DialogWindow window(dlg, nullptr);
    StartRecordingDialog(host, dlg);
    window.show();
    QApplication::processEvents();
    return RecordLines(dlg, [] { QApplication::processEvents(); });
}

Result WidgetAppend(int argc, char** argv) {
    QApplication app(argc, argv);
    QListWidget list;
    list.setUniformItemSizes(true);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.show();
    QApplication::processEvents();
    const double before = ResidentBytes();
    const Stopwatch watch;
    for (int i = 0; i < g_lines; ++i) list.addItem(QString::fromStdString(LineText(i)));
    QApplication::processEvents();
    return Finish(watch, before);
}

Result ViewerLoad(int argc, char** argv, const std::string& file) {
    QApplication app(argc, argv);
    const std::string folder = std::filesystem::path(file).parent_path().string();
    TestHost host(folder);
    CMainDialog dlg(host);
    DialogWindow window(dlg, nullptr);
    host.Open(dlg);
    window.show();
    QApplication::processEvents();
    host.fileAnswers.push_back(file);
    const double before = ResidentBytes();
    const Stopwatch watch;
    dlg.Click(IDC_VIEWER_LOAD);
    QApplication::processEvents();
    const Result r = Finish(watch, before);
    if (dlg.ListCount(IDC_PROTOCOL_LIST) != g_lines) std::exit(3);
    return r;
}

Result WidgetLoad(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList lines;
    lines.reserve(g_lines);
    for (int i = 0; i < g_lines; ++i) lines.push_back(QString::fromStdString(LineText(i)));
    QListWidget list;
    list.setUniformItemSizes(true);
    list.show();
    QApplication::processEvents();
    const double before = ResidentBytes();
    const Stopwatch watch;
    list.addItems(lines);  // the lines ready in memory: the widget's best case
    QApplication::processEvents();
    return Finish(watch, before);
}
// The same file into a QListWidget: read, lines cut at LF (CR dropped), header skipped.
Result WidgetFileLoad(int argc, char** argv, const std::string& file) {
    QApplication app(argc, argv);
    QListWidget list;
    list.setUniformItemSizes(true);
    list.show();
    QApplication::processEvents();
    const double before = ResidentBytes();
    const Stopwatch watch;
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) std::exit(4);
    const QByteArray bytes = f.readAll();
    QStringList lines;
    lines.reserve(bytes.size() / 24 + 1);
    qsizetype pos = bytes.indexOf('\n') + 1;
    while (pos > 0 && pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) end = bytes.size();
        qsizetype len = end - pos;
        if (len > 0 && bytes[end - 1] == '\r') --len;
        lines.push_back(QString::fromUtf8(bytes.constData() + pos, len));
        pos = end + 1;
    }
    list.addItems(lines);
    QApplication::processEvents();
    return Finish(watch, before);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_lines = std::max(1, std::atoi(argv[1]));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const double n = g_lines;

    const Result core = InChild(CoreAppend);
    const Result view = InChild([&] { return ViewAppend(argc, argv); });
    const Result widget = InChild([&] { return WidgetAppend(argc, argv); });

    const std::string file = (std::filesystem::temp_directory_path() / "quendrix-listbench.prt").string();
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        std::string bytes = std::string(ProtocolHeader) + "\r\n";
        for (int i = 0; i < g_lines; ++i) bytes += LineText(i) + "\r\n";
        f << bytes;
    }
    const Result viewerLoad = InChild([&] { return ViewerLoad(argc, argv, file); });
    const Result widgetLoad = InChild([&] { return WidgetLoad(argc, argv); });
    const Result widgetFileLoad = InChild([&] { return WidgetFileLoad(argc, argv, file); });
    std::filesystem::remove(file);

    std::printf("%d lines; processor time (wall time in brackets)\n", g_lines);
    auto row = [&](const char* what, const Result& r) {
        std::printf("%-30s %9.0f lines/s (%9.0f)  %6.1f bytes/line\n", what, n / r.seconds, n / r.wall, r.bytes / n);
    };
    row("recorded in the core:", core);
    row("recorded, shown in the view:", view);
    row("QListWidget, addItem:", widget);
    std::printf("memory, view / QListWidget:    %6.3f  (target at most 0.2)\n", view.bytes / widget.bytes);
    std::printf("core rate:                     %6.2f M lines/s (target at least 1)\n", n / core.seconds / 1e6);
    auto load = [&](const char* what, const Result& r) {
        std::printf("%-30s %8.3f s (%8.3f)  %6.1f bytes/line\n", what, r.seconds, r.wall, r.bytes / n);
    };
    load("viewer, loading the file:", viewerLoad);
    load("QListWidget, the same file:", widgetFileLoad);
    load("QListWidget, lines ready:", widgetLoad);
    std::printf("time, viewer / QListWidget:    %6.3f  the same file, %6.3f lines ready  (target at most 0.2)\n",
                viewerLoad.seconds / widgetFileLoad.seconds, viewerLoad.seconds / widgetLoad.seconds);
    return 0;
}
