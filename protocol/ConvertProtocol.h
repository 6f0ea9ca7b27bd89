#pragma once
// quendrix --vcd: a protocol file to a VCD file, without a window.
#include <string>

#include "protocol/ProtocolFormat.h"

// Reads a protocol file with the viewer's reader, in pieces. False when the
// file cannot be opened.
bool ReadProtocolFile(const std::string& path, ProtocolReadResult& result);

struct ConversionResult {
    int ExitStatus = 0;   // 0 converted; 1 protocol refused or VCD file not written
    std::string Message;  // for standard error; empty on success
};

ConversionResult ConvertProtocolToVcd(const std::string& protocolPath, const std::string& vcdPath);
