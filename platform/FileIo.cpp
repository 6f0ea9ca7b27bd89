// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileIo.h"
#include "platform/GrowingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

bool ReadRegularFile(const std::string& path, const std::function<bool(std::string_view)>& take) {
    // Without O_NONBLOCK the open of a named pipe waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::vector<char> buffer(size_t(1) << 16);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0 || !take(std::string_view(buffer.data(), size_t(got)))) break;
    }
    ::close(fd);
    return ok;
}

namespace {
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes.remove_prefix(size_t(done));
    }
    return true;
}
}  // namespace

namespace {
// A file that is a link is written where the link leads, so the link stays,
// also when it leads to no file yet. False for a loop of links.
bool FollowLinks(std::filesystem::path& p) {
    namespace fs = std::filesystem;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return !ec || ec == std::errc::no_such_file_or_directory;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return false;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return false;
}

bool Produce(int fd, const std::function<bool(const FilePut& put)>& produce) {
    return produce([fd](std::string_view piece) { return WriteAll(fd, piece); });
}

// The rename is on the disk only once the folder is.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool WriteOver(const std::filesystem::path& target, const std::function<bool(const FilePut& put)>& produce) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = Produce(fd, produce);
    const off_t end = ok ? ::lseek(fd, 0, SEEK_CUR) : -1;
    ok = ok && end >= 0 && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}
}  // namespace

bool WriteFileWhole(const std::string& path, const std::function<bool(const FilePut& put)>& produce,
                    WriteInPlace inPlace) {
    std::filesystem::path target = path;
    if (!FollowLinks(target)) return false;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;  // a folder or a device is not ours to replace

    // mkstemp makes a name no file has yet, so nothing of the user's is in the
    // way. A short name of its own: the target's name with a suffix would pass
    // the folder's 255 bytes for long names.
    std::string temp = (target.parent_path() / ".quendrix-XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const bool closed = errno == EACCES || errno == EPERM;
        return closed && exists && inPlace == WriteInPlace::WhenFolderIsClosed && WriteOver(target, produce);
    }
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The owner stays where the system lets us keep it (root replacing a user's file).
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        [[maybe_unused]] const int kept = ::fchown(fd, old.st_uid, old.st_gid);
    }
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && Produce(fd, produce);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

bool GrowingFile::Create(const std::string& path) {
    Close();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    // O_NONBLOCK, no O_TRUNC: a pipe or device put there since the look above
    // neither blocks the open nor is emptied; the check below refuses it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool GrowingFile::Write(std::string_view bytes) { return fd_ >= 0 && WriteAll(fd_, bytes); }

bool GrowingFile::Close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
