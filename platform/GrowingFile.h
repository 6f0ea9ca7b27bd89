// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one file the program writes as it goes instead of whole (see FileIo.h).
#include <string>
#include <string_view>

// A file written piece by piece as it grows (a recording), each piece handed
// to the system at once, so a killed program loses none written. Only a
// regular file is taken: a named pipe or a device is refused before it is
// opened (opening a pipe waits for a reader, a serial device resets its
// board). Links are followed, so a link the user made to a file stays.
class GrowingFile {
public:
    GrowingFile() = default;
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;
    ~GrowingFile() { Close(); }
    // Creates or empties path; false when it cannot, or is no regular file.
    bool Create(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // False when not every byte was taken (a full disk, an I/O error).
    bool Write(std::string_view bytes);
    // False when the system reports a failure it kept for the end.
    bool Close();

private:
    int fd_ = -1;
};
