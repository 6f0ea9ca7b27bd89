// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording's bookkeeping: the protocol file, which cycles become list and
// file lines (only those whose outputs changed), the line count of a
// recording limited by lines, and the time of every line written, so a check
// of the file can keep the recorded pace.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ProtocolFormat.h"

class Host;

// What became of a cycle's line for the file.
enum class LineWrite { Unchanged, Written, Failed };

class ProtocolRecorder {
public:
    explicit ProtocolRecorder(Host& host) : host_(host) {}

    // Creates the file with its header line; the times of its lines count
    // from now. False when it cannot be created.
    bool Create(const std::string& path);
    // False when the system reports, only now, that a write failed.
    bool Close();
    bool FileIsOpen() const { return file_.IsOpen(); }

    // A cycle's outputs for the list: true when they differ from the line
    // listed last, which they then become.
    bool TakeListLine(const std::string& a1Bits, const std::string& a3Bits);
    // A cycle's line for the file, written when its outputs differ from the
    // line written last. A failed write (a full disk) closes the file; the
    // lines before it stay.
    LineWrite WriteLine(const std::string& a1Bits, const std::string& a3Bits, const std::string& e1Bits);

    // A run limited by time counts no lines; one limited by lines counts from
    // 0. Lines written outside a run (a pattern step before it) count for none.
    void RunBegins(bool timeLimited);
    // After a written line: true when a run limited by lines has its limit.
    bool CountWrittenLine(int32_t limit);

    // the outputs of the line listed and the line written last
    std::string LastListedA1, LastListedA3;
    std::string LastWrittenA1, LastWrittenA3;
    int32_t LineCount = 0;
    bool LinesLimited = false;  // a run limited by its line count is on

    // The file created last, and how many lines (below its header) went into it.
    std::string FilePath;
    int64_t FileLines = 0;

    // The file recorded last and the times of the lines written to it.
    std::string RecordedPath;
    std::vector<int64_t> RecordedLineTimesUs;
    std::optional<int64_t> StartCount;

private:
    void NoteLineTime();

    Host& host_;
    ProtocolWriter file_;
};
