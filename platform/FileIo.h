// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files read in pieces and written whole. A reader must not trust a file's
// size: a folder, a named pipe or a device counts as a file that cannot be
// opened, so nothing blocks on it or reads without end. A writer leaves the
// earlier file as it was unless the new one is complete.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// What saving one of the program's files gives its caller: done, or why not
// as a German text for the caller's box (the layers below the windows show none).
struct SaveResult {
    std::string Problem;
    bool Ok() const { return Problem.empty(); }
    static SaveResult Fail(std::string problem) { return {std::move(problem)}; }
};

// Opens path if it is a regular file and hands its bytes to take, one piece
// after another, until the end or until take returns false. False when the
// file cannot be opened (or is not a regular file) or a read fails.
bool ReadRegularFile(const std::string& path, const std::function<bool(std::string_view)>& take);

// Takes the next piece of a file being written; false when it failed.
using FilePut = std::function<bool(std::string_view)>;

// What a write may do when the folder takes no new file but the file itself
// may be written (a settings file in a folder the user may not write to).
enum class WriteInPlace { Never, WhenFolderIsClosed };

// Writes path whole or not at all: produce hands its pieces to put, into a
// file of a name no other file has, in the folder of path (links followed),
// which replaces it only when every piece is written, flushed to the disk and
// produce returned true. Nothing else of that folder is touched. A new file
// gets the usual mode, a replaced one keeps its own. False on any failure;
// then nothing of the new file remains. With WhenFolderIsClosed a file whose
// folder refuses a new one is written over in place instead.
bool WriteFileWhole(const std::string& path, const std::function<bool(const FilePut& put)>& produce,
                    WriteInPlace inPlace = WriteInPlace::Never);

// True when both paths name one existing file (the same device and inode),
// whatever links or ".." lead there.
bool SameFile(const std::string& a, const std::string& b);
