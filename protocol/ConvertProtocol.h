#pragma once
// quendrix --vcd: a protocol file to a VCD file, without a window.
#include <string>

#include "protocol/ProtocolFormat.h"

// Reads a protocol file with the viewer's reader, in pieces. False when the
// file cannot be opened.
bool ReadProtocolFile(const std::string& path, ProtocolReadResult& result);

// What a refused protocol says, for every reader outside the viewer (a file
// without a line end holds nothing to work on); nullptr for a loaded one.
const char* ProtocolRefusalText(ProtocolReadStatus status);

struct ConversionResult {
    int ExitStatus = 0;   // 0 converted; 1 protocol refused or VCD file not written
    std::string Message;  // for standard error; empty on success
};

ConversionResult ConvertProtocolToVcd(const std::string& protocolPath, const std::string& vcdPath);
