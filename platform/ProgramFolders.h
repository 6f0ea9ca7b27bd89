// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps its files. A copy in a folder of its own keeps
// Settings.dat and the user's files beside the executable; an installed
// copy, whose folder it may not write, uses the user's XDG folders instead.
#include <functional>
#include <string>

struct FolderEnvironment {
    std::string home;           // $HOME
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME, empty when unset
    // Contents of a file, empty when it is missing (user-dirs.dirs is read through it).
    std::function<std::string(const std::string& path)> readFile;
};

struct ProgramFolders {
    std::string program;   // the file dialogs open here; trailing '/'
    std::string settings;  // Settings.dat lives here; trailing '/'
    // Example files copied into program when it is first created; empty when
    // program is the executable's folder, which holds them itself.
    std::string examples;
};

// The one rule: the executable's folder when it is writable, otherwise
// $XDG_CONFIG_HOME/quendrix/ for the settings, "Quendrix" in the user's
// documents folder for the files, and ../share/quendrix/ for the examples.
ProgramFolders ChooseProgramFolders(const std::string& executableFolder, bool executableFolderWritable,
                                    const FolderEnvironment& env);

// The XDG documents folder from the text of user-dirs.dirs; empty when the
// text does not name a usable one.
std::string DocumentsFolderFromUserDirs(const std::string& userDirs, const std::string& home);

// ---- the operating system's side ----

// Whether this process may create files in folder. Root passes every
// permission check, so for root the folder's mode bits decide as they
// would for an ordinary owner, group member or other user.
bool FolderWritable(const std::string& folder);

// $HOME (or the password database), $XDG_CONFIG_HOME and the real file system.
FolderEnvironment ProcessEnvironment();

// Creates folders.program when it is missing and then copies the example
// files into it. Failures are left to the file dialogs and file writes that
// follow, which report them.
void PrepareProgramFolder(const ProgramFolders& folders);
