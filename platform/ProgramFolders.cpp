// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramFolders.h"
#include "platform/FileIo.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string ConfigHome(const FolderEnvironment& env) {
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (!env.xdgConfigHome.empty() && env.xdgConfigHome.front() == '/') return WithSlash(env.xdgConfigHome);
    return WithSlash(env.home) + ".config/";
}

// The value after NAME= as the shell reads it: in double quotes with
// backslash escapes, or a plain word.
std::string ShellValue(const std::string& text) {
    std::string value;
    if (text.empty() || text.front() != '"') {
        const size_t end = text.find_first_of(" \t\r");
        return text.substr(0, end);
    }
    for (size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
    }
    return value;
}

bool InGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid) return true;
    return false;
}

}  // namespace

std::string DocumentsFolderFromUserDirs(const std::string& userDirs, const std::string& home) {
    static const std::string kName = "XDG_DOCUMENTS_DIR=";
    std::string value;
    bool found = false;
    size_t start = 0;
    while (start < userDirs.size()) {
        size_t end = userDirs.find('\n', start);
        if (end == std::string::npos) end = userDirs.size();
        std::string line = userDirs.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, kName.size(), kName) != 0) continue;
        value = ShellValue(line.substr(first + kName.size()));
        found = true;  // as in the shell, the last assignment holds
    }
    if (!found) return {};
    if (value == "$HOME") return WithSlash(home);
    if (value.rfind("$HOME/", 0) == 0) return WithSlash(WithSlash(home) + value.substr(6));
    if (!value.empty() && value.front() == '/') return WithSlash(value);
    return {};
}

ProgramFolders ChooseProgramFolders(const std::string& executableFolder, bool executableFolderWritable,
                                    const FolderEnvironment& env) {
    const std::string exe = WithSlash(executableFolder);
    if (executableFolderWritable) return {exe, exe, {}};

    const std::string config = ConfigHome(env);
    std::string documents;
    if (env.readFile) documents = DocumentsFolderFromUserDirs(env.readFile(config + "user-dirs.dirs"), env.home);
    if (documents.empty()) documents = WithSlash(env.home) + "Documents/";
    const std::string examples = WithSlash(fs::path(exe + "../share/quendrix/").lexically_normal().string());
    return {documents + "Quendrix/", config + "quendrix/", examples};
}

bool FolderWritable(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // This also sees read-only mounts and access control lists.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    if (::geteuid() != 0) return true;
    if (st.st_uid == 0) return (st.st_mode & S_IWUSR) != 0;
    if (InGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

FolderEnvironment ProcessEnvironment() {
    FolderEnvironment env;
    if (const char* home = std::getenv("HOME"); home && *home) {
        env.home = home;
    } else {
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
            env.home = found->pw_dir;
        if (env.home.empty()) env.home = "/";
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) env.xdgConfigHome = config;
    env.readFile = [](const std::string& path) {
        std::string text;
        // user-dirs.dirs is a few lines; a huge file is not read to its end
        ReadRegularFile(path, [&text](std::string_view piece) {
            text.append(piece);
            return text.size() < (1u << 20);
        });
        return text;
    };
    return env;
}

void PrepareProgramFolder(const ProgramFolders& folders) {
    if (folders.examples.empty()) return;
    std::error_code ec;
    if (fs::exists(folders.program, ec) || ec) return;
    if (!fs::create_directories(folders.program, ec)) return;
    for (fs::directory_iterator it(folders.examples, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path target = fs::path(folders.program) / it->path().filename();
        std::error_code copyError;
        if (fs::copy_file(it->path(), target, fs::copy_options::skip_existing, copyError))
            // the user's copy is the user's to change, whatever the installed mode
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, copyError);
    }
}
