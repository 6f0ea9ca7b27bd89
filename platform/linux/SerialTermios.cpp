// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line through termios. Why not libserialport: the line needs
// exactly one speed, raw mode and a bounded wait, which termios and poll give
// in a page; what the library adds (enumeration, Windows and macOS) is not
// needed here (the devices are listed from sysfs), and its errors would still
// have to be turned into the German diagnosis from errno.
#include "platform/linux/SerialTermios.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

namespace {
namespace fs = std::filesystem;

// How long a write may wait for the driver's buffer: a board that takes no
// bytes for this long is gone.
constexpr int kWriteWaitMs = 1000;
// The most one read takes from the driver before its caller looks at the time again.
constexpr size_t kReadAtOnce = 8192;

using Clock = std::chrono::steady_clock;

int MsUntil(Clock::time_point t) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

std::string ErrorText(int error) {
    switch (error) {
    case EACCES: return "Zugriff verweigert (EACCES)";
    case EPERM: return "Vorgang nicht erlaubt (EPERM)";
    case ENOENT: return "Gerät nicht vorhanden (ENOENT)";
    case ENXIO: return "Gerät nicht erreichbar (ENXIO)";
    case ENODEV: return "Gerät nicht vorhanden (ENODEV)";
    case EIO: return "Ein-/Ausgabefehler (EIO)";
    case EBUSY: return "Gerät belegt (EBUSY)";
    case EWOULDBLOCK: return "Gerät belegt (gesperrt)";
    case ENOTTY: return "keine serielle Schnittstelle (ENOTTY)";
    case EINVAL: return "ungültiger Aufruf (EINVAL)";
    default: return "Systemfehler Nr. " + std::to_string(error);
    }
}

std::string ReadFirstLine(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    std::string t = n > 0 ? std::string(buf, size_t(n)) : std::string();
    const size_t end = t.find_first_of("\r\n");
    return end == std::string::npos ? t : t.substr(0, end);
}

// Which other processes have the device open, as far as /proc lets us see.
std::string Holders(const std::string& path) {
    std::error_code ec;
    const fs::path device = fs::canonical(path, ec);
    if (ec) return {};
    const std::string self = std::to_string(getpid());
    std::string found;
    int count = 0;
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() || pid == self ||
            !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code fdEc;
        for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdEc)) {
            std::error_code linkEc;
            if (fs::read_symlink(fd.path(), linkEc) != device) continue;
            const std::string comm = ReadFirstLine(proc.path().string() + "/comm");
            if (count++ < 3)
                found += (found.empty() ? "" : ", ") + ("PID " + pid + (comm.empty() ? "" : " (" + comm + ")"));
            break;
        }
    }
    if (count > 3) found += " und weitere";
    return found;
}

// Whether this process itself has the device open (the main window's
// connection, when "Verbindung testen" opens it a second time).
bool HeldHere(const std::string& path) {
    std::error_code ec;
    const fs::path device = fs::canonical(path, ec);
    if (ec) return false;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkEc;
        if (fs::read_symlink(fd.path(), linkEc) == device) return true;
    }
    return false;
}

std::string UserName() {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
    return "$USER";
}

std::string OpenDiagnosis(const std::string& path, int error) {
    std::string t = path + " lässt sich nicht öffnen: " + ErrorText(error) + ".";
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
        t += "\nIst die Platine angesteckt? Die seriellen Geräte stehen unter /dev/ttyACM* und /dev/ttyUSB*.";
        break;
    case EACCES:
    case EPERM: {
        std::string groupName = "dialout";
        struct stat st {};
        if (stat(path.c_str(), &st) == 0)
            if (const group* g = getgrgid(st.st_gid); g && g->gr_name && std::string(g->gr_name) != "root")
                groupName = g->gr_name;
        t += "\nDie seriellen Schnittstellen gehören der Gruppe " + groupName +
             ". Benutzer aufnehmen: sudo usermod -aG " + groupName + " " + UserName() + ", danach neu anmelden";
        break;
    }
    case EBUSY:
    case EWOULDBLOCK: {
        const std::string holders = Holders(path);
        const bool here = HeldHere(path);
        if (here) t += "\nDieses Programm hält es selbst offen: das Hauptfenster ist mit der Platine verbunden.";
        if (!holders.empty())
            t += "\nEs wird gehalten von " + holders + ".";
        else if (!here)
            t += "\nEin anderes Programm hält es.";
        if (holders.find("ModemManager") != std::string::npos)
            t += "\nModemManager prüft, ob das Gerät ein Modem ist; die udev-Regel des Pakets "
                 "(60-quendrix-arduino.rules) "
                 "nimmt Arduinos davon aus.";
        break;
    }
    default: break;
    }
    return t;
}

class TermiosLine : public SerialLine {
public:
    TermiosLine(int fd, std::string path, bool resets) : fd_(fd), path_(std::move(path)), resets_(resets) {}
    ~TermiosLine() override { close(fd_); }

    bool Write(const uint8_t* data, size_t size, std::string& reason) override {
        size_t done = 0;
        // The wait is for progress: it starts again with every byte taken.
        auto deadline = Clock::now() + std::chrono::milliseconds(kWriteWaitMs);
        while (done < size) {
            const ssize_t n = write(fd_, data + done, size - done);
            if (n > 0) {
                done += size_t(n);
                deadline = Clock::now() + std::chrono::milliseconds(kWriteWaitMs);
                continue;
            }
            if (n < 0 && errno != EINTR && errno != EAGAIN) return Gone(errno, reason);
            // A driver that says it has room and then takes nothing must not hold us either.
            const int left = MsUntil(deadline);
            if (left == 0) return Stalled(reason);
            if (n < 0 && errno == EINTR) continue;
            pollfd p{fd_, POLLOUT, 0};
            const int r = poll(&p, 1, left);
            if (r < 0 && errno != EINTR) return Stalled(reason);
            if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return Gone(EIO, reason);
        }
        return true;
    }

    bool Read(std::vector<uint8_t>& into, int timeoutMs, std::string& reason) override {
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        pollfd p{fd_, POLLIN, 0};
        int r;
        do r = poll(&p, 1, MsUntil(deadline));
        while (r < 0 && errno == EINTR);
        if (r < 0) return Gone(errno, reason);
        if (r == 0) return true;
        if (!(p.revents & POLLIN)) return Gone(EIO, reason);  // hang-up, error
        // What is there now, bounded: a device that talks faster than it is
        // read would otherwise keep this loop from returning.
        uint8_t buf[512];
        for (size_t taken = 0; taken < kReadAtOnce;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n > 0) {
                into.insert(into.end(), buf, buf + n);
                taken += size_t(n);
                if (size_t(n) < sizeof buf) return true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return true;
            // In raw mode without a minimum an empty line reads as 0 bytes:
            // the end only where poll had something and there was nothing.
            if (n == 0 && taken > 0) return true;
            return Gone(n == 0 ? EIO : errno, reason);  // end of file: the device went
        }
        return true;
    }

    bool ResetsOnOpen() const override { return resets_; }
    const std::string& Path() const override { return path_; }

private:
    bool Stalled(std::string& reason) {
        reason = "Die Platine an " + path_ + " nimmt keine Daten mehr an.";
        return false;
    }
    bool Gone(int error, std::string& reason) {
        reason = "Die Verbindung zur Platine an " + path_ + " ist abgebrochen: " + ErrorText(error) +
                 ". Ist sie abgezogen worden?";
        return false;
    }
    int fd_;
    std::string path_;
    bool resets_;
};
}  // namespace

std::unique_ptr<SerialLine> OpenTermiosSerialLine(const std::string& path, std::string& reason) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        reason = OpenDiagnosis(path, errno);
        return nullptr;
    }
    if (!S_ISCHR(st.st_mode)) {
        reason = path + " ist keine serielle Schnittstelle (kein Gerät).";
        return nullptr;
    }
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = OpenDiagnosis(path, errno);
        return nullptr;
    }
    auto fail = [&](int error) {
        close(fd);
        reason = error == ENOTTY || error == EINVAL ? path + " ist keine serielle Schnittstelle."
                                                    : OpenDiagnosis(path, error);
        return nullptr;
    };
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return fail(errno);
    if (ioctl(fd, TIOCEXCL) != 0) return fail(errno);
    cfmakeraw(&tio);
    tio.c_cflag &= ~tcflag_t(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD | HUPCL;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B57600) != 0 || cfsetospeed(&tio, B57600) != 0 || tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(errno);
    // A pseudo-terminal (majors 136-143) has no DTR, and what it holds is the
    // peer's; on a real port the bytes from before the reset are stale.
    const bool pty = major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
    if (!pty) tcflush(fd, TCIFLUSH);
    return std::make_unique<TermiosLine>(fd, path, !pty);
}
