// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated board of the Arduino tests: the harness (BoardSim.cpp) as a
// child process, its pseudo-terminal, and what it recorded on the pins.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

// The StandardFirmata build of a board ("uno", "nano") from the cache that
// tools/firmata-firmware.sh fills; empty when it is not there.
inline std::string FirmwareHex(const std::string& board) {
    const char* cache = std::getenv("QUENDRIX_FIRMATA_CACHE");
    const char* home = std::getenv("HOME");
    const std::string folder = cache ? cache : std::string(home ? home : "") + "/.cache/quendrix-firmata";
    const std::string path = folder + "/" + board + "/StandardFirmata.cpp.hex";
    std::ifstream f(path);
    return f.good() ? path : std::string();
}

struct PinChange {
    uint64_t ns = 0;     // simulated time
    unsigned value = 0;  // A1 bits 0-7, A3 bits 8-11
};

class SimulatedBoard {
public:
    // args: the harness's options (--hex FILE --circuit ..., or --echo, --silent, --flood).
    explicit SimulatedBoard(std::vector<std::string> args, std::string record = {}) : record_(std::move(record)) {
        if (!record_.empty()) {
            args.push_back("--record");
            args.push_back(record_);
        }
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> all = {QUENDRIX_BOARD_SIM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "PTY /dev/pts/N" comes first among its lines
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, size_t(n));
            const size_t at = text.find("PTY ");
            const size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) {
                path_ = text.substr(at + 4, end - at - 4);
                break;
            }
        }
        close(out[0]);
    }
    ~SimulatedBoard() { Stop(); }
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    const std::string& Path() const { return path_; }
    // Ends the harness as a pulled USB cable would: at once.
    void Kill() { End(SIGKILL); }
    void Stop() { End(SIGTERM); }
    // Holds the board still (a firmware that stops answering; the line
    // still takes bytes), and lets it go on.
    void Freeze() {
        if (pid_ > 0 && kill(pid_, SIGSTOP) == 0) frozen_ = true;
    }
    void Thaw() {
        if (pid_ > 0 && kill(pid_, SIGCONT) == 0) frozen_ = false;
    }
    // The output changes recorded so far, in order.
    std::vector<PinChange> Changes() const {
        std::vector<PinChange> changes;
        std::ifstream f(record_);
        PinChange c;
        std::string hex;
        while (f >> c.ns >> hex) {
            c.value = unsigned(std::stoul(hex, nullptr, 16));
            changes.push_back(c);
        }
        return changes;
    }

    // Waits up to about two seconds for the outputs to stand at value after
    // the first `after` changes (the board takes the line's bytes in its own
    // time); seen gets the changes since then.
    bool OutputsCome(unsigned value, size_t after, std::string& seen) const {
        for (int i = 0;; ++i) {
            const auto changes = Changes();
            if ((changes.size() > after && changes.back().value == value) || i == 100) {
                seen.clear();
                for (size_t k = after; k < changes.size(); ++k) seen += " " + std::to_string(changes[k].value);
                return changes.size() > after && changes.back().value == value;
            }
            usleep(20000);
        }
    }

private:
    void End(int signal) {
        if (pid_ <= 0) return;
        // A frozen harness goes on first, so that no SIGCONT comes after the
        // signal: one that falls into the leak check at its exit throws away
        // the SIGSTOP the checker's ptrace attach waits for, and it waits forever.
        if (frozen_) Thaw();
        kill(pid_, signal);
        // A harness that does not end within seconds is stuck; the test must
        // not wait for it without end.
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            fprintf(stderr, "firmata_board_sim (PID %d) did not end on signal %d: killed\n", int(pid_), signal);
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    bool frozen_ = false;
    std::string path_;
    std::string record_;
};
