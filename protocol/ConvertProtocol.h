// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quendrix --vcd: a protocol file to a VCD file, without a window.
#include <string>
#include <vector>

#include "protocol/ProtocolFormat.h"
#include "protocol/RecordedLine.h"

// Reads a protocol file with the viewer's reader, in pieces. False when the
// file cannot be opened or is no regular file. Without texts the result's
// lines stay empty.
bool ReadProtocolFile(const std::string& path, ProtocolReadResult& result, bool keepTexts = true);

// The lines read as values, without times (A3 in its four bits).
std::vector<RecordedLine> RecordedLinesOf(const ProtocolReadResult& read);

// What a file ReadProtocolFile cannot open says.
inline constexpr char kProtocolOpenErrorText[] = "Fehler beim Öffnen der Protokoll-Datei";

// What a refused protocol says, for every reader (a file without a line end
// holds nothing to work on; the viewer alone shows it as an empty list);
// nullptr for a loaded one.
const char* ProtocolRefusalText(ProtocolReadStatus status);

struct ConversionResult {
    // 0 converted; 1 protocol refused or VCD file not written; 2 the VCD file
    // is the protocol itself
    int ExitStatus = 0;
    std::string Message;  // for standard error; empty on success
};

// The VCD is written as it is made, into a file that replaces vcdPath only
// when complete. With vectors it has the registers as vectors too.
ConversionResult ConvertProtocolToVcd(const std::string& protocolPath, const std::string& vcdPath,
                                      bool vectors = false);
