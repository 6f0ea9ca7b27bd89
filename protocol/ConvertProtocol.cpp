// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ConvertProtocol.h"

#include "platform/FileIo.h"
#include "protocol/Vcd.h"

bool ReadProtocolFile(const std::string& path, ProtocolReadResult& result, bool keepTexts) {
    // In pieces, without trusting the size: the reader stops at the data's
    // end, however large the file says it is.
    ProtocolReader reader(keepTexts);
    if (!ReadRegularFile(path, [&](std::string_view piece) { return reader.Feed(piece); })) return false;
    result = reader.Finish();
    return true;
}

std::vector<RecordedLine> RecordedLinesOf(const ProtocolReadResult& read) {
    std::vector<RecordedLine> lines(read.a1.size());
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = {read.a1[i], uint8_t(read.a3[i] & 0x0F), read.e1[i], {}};
    return lines;
}

const char* ProtocolRefusalText(ProtocolReadStatus status) {
    switch (status) {
    case ProtocolReadStatus::InvalidCharacter: return "Das Protokoll enthält ungültige Zeichen";
    case ProtocolReadStatus::InvalidSequence: return "Das Protokoll enthält eine ungültige Zeichenfolge";
    case ProtocolReadStatus::NoLineEnd:
    case ProtocolReadStatus::NoData: return "Das Protokoll enthält keine Daten";
    case ProtocolReadStatus::Loaded: break;
    }
    return nullptr;
}

ConversionResult ConvertProtocolToVcd(const std::string& protocolPath, const std::string& vcdPath, bool vectors) {
    const auto refuse = [&](const char* message, const std::string& path) {
        return ConversionResult{1, "quendrix: " + path + ": " + message + "\n"};
    };
    // Writing would replace the protocol by its own conversion.
    if (SameFile(protocolPath, vcdPath))
        return {2, "quendrix: " + vcdPath +
                       ": Die VCD-Datei ist die Protokolldatei selbst; das Protokoll bleibt "
                       "unverändert.\n"};
    ProtocolReadResult read;
    if (!ReadProtocolFile(protocolPath, read, false)) return refuse(kProtocolOpenErrorText, protocolPath);
    if (const char* refused = ProtocolRefusalText(read.status)) return refuse(refused, protocolPath);
    VcdOptions options;
    options.RegisterVectors = vectors;
    const auto lineAt = [&read](size_t k) { return RecordedLine{read.a1[k], read.a3[k], read.e1[k], std::nullopt}; };
    const bool written =
        WriteFileWhole(vcdPath, [&](const FilePut& put) { return WriteVcd(read.a1.size(), lineAt, options, put); });
    if (!written) return refuse("Fehler beim Erstellen der VCD-Datei", vcdPath);
    return {};
}
