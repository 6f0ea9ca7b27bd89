// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes through fork and execve. fork rather than posix_spawn: the
// child must ask the kernel to kill it when we end (PR_SET_PDEATHSIG), which
// posix_spawn cannot do, so a crashed or killed program leaves no simulator
// spinning. Between fork and execve the child only makes system calls.
#include "platform/linux/ChildProcessLinux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {
// After SIGTERM a child has this long to go before SIGKILL.
constexpr int kGraceMs = 300;
// The output kept between two takes; a chatty design may print without end.
constexpr size_t kOutputLimit = 256 * 1024;
constexpr int kChildFailed = 127;
constexpr int kReportFd = 5;

std::string ErrorText(int error) {
    switch (error) {
    case EACCES: return "Zugriff verweigert (EACCES)";
    case ENOENT: return "nicht vorhanden (ENOENT)";
    case ENOEXEC: return "kein ausführbares Programm (ENOEXEC)";
    case ENOMEM: return "nicht genug Speicher (ENOMEM)";
    case EAGAIN: return "zu viele Prozesse (EAGAIN)";
    case EMFILE: return "zu viele offene Dateien (EMFILE)";
    case ENOTDIR: return "ein Teil des Pfads ist kein Ordner (ENOTDIR)";
    default: return "Systemfehler Nr. " + std::to_string(error);
    }
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string StartFailure(const std::string& program, int error) {
    return "Das Programm „" + program + "“ ließ sich nicht starten: " + ErrorText(error) + ".";
}

int Remaining(int64_t deadline) {
    const int64_t left = deadline - NowMs();
    return left > 0 ? int(left) : 0;
}

bool Executable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path as execvp would find it; empty when there is none.
std::string FindProgram(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return Executable(program) ? program : std::string();
    const char* env = std::getenv("PATH");
    const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    for (size_t begin = 0; begin <= path.size();) {
        size_t end = path.find(':', begin);
        if (end == std::string::npos) end = path.size();
        const std::string folder = end > begin ? path.substr(begin, end - begin) : std::string(".");
        const std::string candidate = folder + "/" + program;
        if (Executable(candidate)) return candidate;
        begin = end + 1;
    }
    return {};
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

struct Pipe {
    int read = -1, write = -1;
    bool Make() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void Close() {
        CloseFd(read);
        CloseFd(write);
    }
};

// In the child, after fork: only system calls from here on.
[[noreturn]] void BecomeChild(const char* path, char* const* argv, const char* folder, int parent, int in, int out,
                              int protoIn, int protoOut, int report) {
    // Every descriptor we place is first moved above the targets, so none is
    // overwritten before it is placed.
    const int sources[5] = {in, out, out, protoIn, protoOut};
    int high[5];
    for (int i = 0; i < 5; ++i) high[i] = sources[i] >= 0 ? fcntl(sources[i], F_DUPFD_CLOEXEC, 10) : -1;
    const int reportHigh = fcntl(report, F_DUPFD_CLOEXEC, 10);
    for (int i = 0; i < 5; ++i) {
        if (high[i] < 0)
            close(i);
        else if (dup2(high[i], i) < 0)
            goto failed;
    }
    // The report of a failed execve stays on 5, closed by a successful one.
    if (dup2(reportHigh, kReportFd) < 0 || fcntl(kReportFd, F_SETFD, FD_CLOEXEC) < 0) _exit(kChildFailed);
    report = kReportFd;
    // What the program had open besides (serial lines, the display) is not the child's.
    if (syscall(SYS_close_range, unsigned(kReportFd + 1), ~0U, 0U) != 0)
        for (int fd = kReportFd + 1; fd < 4096; ++fd) close(fd);
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kChildFailed);  // we ended before the request counted
    {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    }
    if (folder && chdir(folder) != 0) goto failed;
    execve(path, argv, environ);
failed:
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(kChildFailed);
}

// A child that ended closes its end of the line pipe; our write must then
// fail, not kill us with SIGPIPE. The signal is blocked (on our one thread)
// while a child with line pipes lives, rather than around every write, which
// would cost a cycle two system calls more. A SIGPIPE of another write
// (standard output closed) is delivered when the last such child goes.
class PipeSignalBlock {
public:
    PipeSignalBlock() {
        if (holders_++ > 0) return;
        const sigset_t pipe = PipeSignal();
        sigset_t old;
        pthread_sigmask(SIG_BLOCK, &pipe, &old);
        blockedBefore_ = sigismember(&old, SIGPIPE) == 1;
    }
    ~PipeSignalBlock() {
        if (--holders_ > 0 || blockedBefore_) return;
        const sigset_t pipe = PipeSignal();
        pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;
    // A write of ours found the pipe broken: its signal is taken, not delivered later.
    void TakeOurs() {
        if (blockedBefore_) return;
        const sigset_t pipe = PipeSignal();
        const timespec zero{0, 0};
        while (sigtimedwait(&pipe, nullptr, &zero) == SIGPIPE) {
        }
    }

private:
    static sigset_t PipeSignal() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        return pipe;
    }
    static inline int holders_ = 0;
    static inline bool blockedBefore_ = false;
};

class LinuxChildProcess : public ChildProcess {
public:
    LinuxChildProcess(int pid, int protoIn, int protoOut, int output)
        : pid_(pid), toChild_(protoIn), fromChild_(protoOut), output_(output) {
        for (int fd : {toChild_, fromChild_, output_})
            if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~LinuxChildProcess() override { Stop(); }

    bool Send(std::string_view text, int timeoutMs, std::string& reason) override {
        if (toChild_ < 0) {
            reason = "Das Programm liest keine Zeilen mehr.";
            return false;
        }
        const int64_t deadline = NowMs() + timeoutMs;
        bool ok = true, broken = false;
        while (!text.empty()) {
            const ssize_t n = write(toChild_, text.data(), text.size());
            if (n > 0) {
                text.remove_prefix(size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                pollfd p{toChild_, POLLOUT, 0};
                if (poll(&p, 1, Remaining(deadline)) > 0 || Remaining(deadline) > 0) {
                    DrainOutput(0);
                    continue;
                }
                reason = "Das Programm nimmt nach " + std::to_string(timeoutMs) + " ms keine Zeile mehr an.";
            } else {
                broken = errno == EPIPE;
                reason = broken ? "Das Programm hat sich beendet." : "Schreibfehler: " + ErrorText(errno);
            }
            ok = false;
            break;
        }
        if (broken) pipeSignal_.TakeOurs();
        return ok;
    }

    void CloseInput() override { CloseFd(toChild_); }

    ChildReply ReadLine(std::string& line, int timeoutMs) override {
        const int64_t deadline = NowMs() + timeoutMs;
        for (;;) {
            const size_t newline = reply_.find('\n', replyScan_);
            if (newline != std::string::npos) {
                line.assign(reply_, 0, newline);
                reply_.erase(0, newline + 1);
                replyScan_ = 0;
                return ChildReply::Line;
            }
            replyScan_ = reply_.size();
            if (fromChild_ < 0) {
                DrainOutput(0);
                return ChildReply::Ended;
            }
            pollfd p[2] = {{fromChild_, POLLIN, 0}, {output_, POLLIN, 0}};
            const int left = Remaining(deadline);
            const int ready = poll(p, output_ >= 0 ? 2 : 1, left);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return ChildReply::TimedOut;
            if (p[1].revents) DrainOutput(0);
            if (p[0].revents) {
                char buf[4096];
                const ssize_t n = read(fromChild_, buf, sizeof buf);
                if (n > 0)
                    reply_.append(buf, size_t(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    CloseFd(fromChild_);
            }
        }
    }

    bool WaitForEnd(int timeoutMs) override {
        const int64_t deadline = NowMs() + timeoutMs;
        for (;;) {
            DrainOutput(std::min(Remaining(deadline), 10));
            if (HasEnded()) return true;
            if (Remaining(deadline) == 0) return false;
        }
    }

    bool HasEnded() override {
        if (reaped_) return true;
        if (!LeaderEnded()) return false;
        Reap();
        return true;
    }

    ChildEnd End() const override { return end_; }

    std::string TakeOutput() override {
        DrainOutput(0);
        std::string text = std::move(collected_);
        collected_.clear();
        if (dropped_ > 0) {
            text += "\n[... " + std::to_string(dropped_) + " weitere Bytes der Ausgabe ausgelassen]\n";
            dropped_ = 0;
        }
        return text;
    }

    void Stop() override {
        if (!reaped_) {
            kill(-pid_, SIGTERM);
            const int64_t deadline = NowMs() + kGraceMs;
            while (!LeaderEnded() && Remaining(deadline) > 0) DrainOutput(std::min(Remaining(deadline), 5));
            Reap();
        }
        CloseFd(toChild_);
        CloseFd(fromChild_);
        CloseFd(output_);
    }

    int ProcessId() const override { return pid_; }

private:
    // Whether the child itself has ended; it stays to be waited for (Reap).
    bool LeaderEnded() const {
        siginfo_t info{};
        return waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
    }

    // The leader is done or is to be: what is left of its group goes with it.
    // The group's number stays ours until the leader is waited for.
    void Reap() {
        kill(-pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        end_.Exited = WIFEXITED(status);
        end_.Status = end_.Exited ? WEXITSTATUS(status) : 0;
        end_.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        CloseFd(toChild_);
    }

    // Reads what the child printed, waiting up to waitMs for the first piece.
    void DrainOutput(int waitMs) {
        if (output_ < 0) {
            if (waitMs > 0) poll(nullptr, 0, waitMs);
            return;
        }
        pollfd p{output_, POLLIN, 0};
        if (waitMs > 0 && poll(&p, 1, waitMs) <= 0) return;
        char buf[8192];
        for (;;) {
            const ssize_t n = read(output_, buf, sizeof buf);
            if (n > 0) {
                const size_t room = kOutputLimit > collected_.size() ? kOutputLimit - collected_.size() : 0;
                collected_.append(buf, std::min(room, size_t(n)));
                dropped_ += size_t(n) - std::min(room, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || errno != EAGAIN) CloseFd(output_);
            return;
        }
    }

    PipeSignalBlock pipeSignal_;
    int pid_;
    int toChild_, fromChild_, output_;
    std::string reply_;
    size_t replyScan_ = 0;
    std::string collected_;
    size_t dropped_ = 0;
    bool reaped_ = false;
    ChildEnd end_;
};
}  // namespace

ChildStart StartLinuxChildProcess(const ChildCommand& command) {
    ChildStart start;
    const std::string path = FindProgram(command.Program);
    if (path.empty()) {
        start.NotFound = true;
        start.Reason = "Das Programm „" + command.Program + "“ ist nicht installiert (nicht im Suchpfad PATH).";
        return start;
    }
    std::vector<std::string> words;
    words.push_back(command.Program);
    words.insert(words.end(), command.Arguments.begin(), command.Arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Pipe output, protoIn, protoOut, report;
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    bool made = devNull >= 0 && output.Make() && report.Make();
    if (made && command.LinePipes) made = protoIn.Make() && protoOut.Make();
    const auto fail = [&](int error) {
        for (Pipe* p : {&output, &protoIn, &protoOut, &report}) p->Close();
        if (devNull >= 0) close(devNull);
        start.Reason = StartFailure(command.Program, error);
        return std::move(start);
    };
    if (!made) return fail(errno);

    const int parent = int(getpid());
    const pid_t pid = fork();
    if (pid < 0) return fail(errno);
    if (pid == 0)
        BecomeChild(path.c_str(), argv.data(), command.Folder.empty() ? nullptr : command.Folder.c_str(), parent,
                    devNull, output.write, protoIn.read, protoOut.write, report.write);
    setpgid(pid, pid);  // also here, so a kill of the group cannot come before the child made it
    close(devNull);
    CloseFd(output.write);
    CloseFd(protoIn.read);
    CloseFd(protoOut.write);
    CloseFd(report.write);
    auto child = std::make_unique<LinuxChildProcess>(int(pid), protoIn.write, protoOut.read, output.read);
    int error = 0;
    ssize_t n;
    while ((n = read(report.read, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    CloseFd(report.read);
    if (n == ssize_t(sizeof error)) {
        child->Stop();
        start.NotFound = error == ENOENT;
        start.Reason = StartFailure(command.Program, error);
        return start;
    }
    start.Process = std::move(child);
    return start;
}
