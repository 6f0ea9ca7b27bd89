// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the time from starting a program until its first window is mapped
// on the X display, and its resident memory then, for the program against a
// minimal Qt Widgets program showing one message box. Both are started in
// turns, so both see the same load; the figure is the ratio of the medians.
//   startup_bench <rounds> <baseline> -- <program> [args...]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kTargetRatio = 1.05;

double NowS() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

struct Start {
    double seconds = -1, mib = 0;
};

// Starts argv and waits for the first window mapped on the root window.
Start Measure(xcb_connection_t* x, char* const* argv, double timeoutS) {
    xcb_flush(x);
    while (xcb_generic_event_t* e = xcb_poll_for_event(x)) std::free(e);  // old news
    Start result;
    const double t0 = NowS();
    const pid_t pid = fork();
    if (pid == 0) {
        // the programs' chatter would hide the table
        if (!std::getenv("STARTUP_BENCH_VERBOSE")) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
        }
        execv(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    if (pid < 0) return result;
    const int fd = xcb_get_file_descriptor(x);
    while (NowS() - t0 < timeoutS) {
        xcb_generic_event_t* e = xcb_poll_for_event(x);
        if (!e) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv{0, 20000};
            select(fd + 1, &set, nullptr, nullptr, &tv);
            continue;
        }
        const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
        std::free(e);
        if (mapped) {
            result.seconds = NowS() - t0;
            result.mib = ResidentMiB(pid);
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "Aufruf: startup_bench <Runden> <Vergleichsprogramm> -- <Programm> [Argumente...]\n");
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    char* baseline[] = {argv[2], nullptr};
    char* const* program = argv + 4;

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "Keine Verbindung zum X-Display (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);

    // one start of each first, so both find the caches warm
    Measure(x, baseline, 30);
    Measure(x, program, 30);
    std::vector<double> baseS, progS, baseMiB, progMiB;
    for (int i = 0; i < rounds; ++i) {
        // in turns, each first every other round
        Start b, p;
        if (i % 2 == 0) {
            b = Measure(x, baseline, 30);
            p = Measure(x, program, 30);
        } else {
            p = Measure(x, program, 30);
            b = Measure(x, baseline, 30);
        }
        if (b.seconds < 0 || p.seconds < 0) {
            std::fprintf(stderr, "Kein Fenster erschienen (Runde %d)\n", i + 1);
            return 1;
        }
        baseS.push_back(b.seconds);
        progS.push_back(p.seconds);
        baseMiB.push_back(b.mib);
        progMiB.push_back(p.mib);
    }
    xcb_disconnect(x);
    const double ratio = Median(progS) / Median(baseS);
    std::printf("Start bis zum ersten Fenster (Median von %d Starts im Wechsel, Xvfb)\n", rounds);
    std::printf("%-28s %9s %9s\n", "", "Sekunden", "MiB");
    std::printf("%-28s %9.3f %9.1f\n", "Qt-Widgets-Minimalprogramm", Median(baseS), Median(baseMiB));
    std::printf("%-28s %9.3f %9.1f\n", "Programm", Median(progS), Median(progMiB));
    std::printf("Verhaeltnis Programm/Minimalprogramm: Zeit %.2f, Speicher %.2f\n", ratio,
                Median(progMiB) / Median(baseMiB));
    std::printf("start-up target met: %s (ratio %.2f, at most %.2f)\n", ratio <= kTargetRatio ? "yes" : "no", ratio,
                kTargetRatio);
    return 0;
}
