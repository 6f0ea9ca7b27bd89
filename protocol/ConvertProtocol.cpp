#include "protocol/ConvertProtocol.h"

#include <fstream>
#include <vector>

#include "protocol/Vcd.h"

bool ReadProtocolFile(const std::string& path, ProtocolReadResult& result) {
    std::ifstream f(path, std::ios::binary);
    if (!f.is_open()) return false;
    ProtocolReader reader;
    f.seekg(0, std::ios::end);
    const auto size = f.tellg();
    if (size > 0) reader.Reserve(size_t(size));
    f.clear();
    f.seekg(0);
    std::vector<char> buffer(1 << 20);
    while (f) {
        f.read(buffer.data(), std::streamsize(buffer.size()));
        const auto got = f.gcount();
        if (got <= 0 || !reader.Feed(std::string_view(buffer.data(), size_t(got)))) break;
    }
    result = reader.Finish();
    return true;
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

ConversionResult ConvertProtocolToVcd(const std::string& protocolPath, const std::string& vcdPath) {
    const auto refuse = [&](const char* message, const std::string& path) {
        return ConversionResult{1, "quendrix: " + path + ": " + message + "\n"};
    };
    ProtocolReadResult read;
    if (!ReadProtocolFile(protocolPath, read)) return refuse("Fehler beim Öffnen der Protokoll-Datei", protocolPath);
    if (const char* refused = ProtocolRefusalText(read.status)) return refuse(refused, protocolPath);
    std::vector<RecordedLine> lines(read.a1.size());
    for (size_t k = 0; k < lines.size(); ++k) lines[k] = {read.a1[k], read.a3[k], read.e1[k], std::nullopt};
    const std::string vcd = MakeVcd(lines);
    std::ofstream out(vcdPath, std::ios::binary | std::ios::trunc);
    if (out.is_open()) out.write(vcd.data(), std::streamsize(vcd.size()));
    if (out.is_open()) out.close();
    if (!out) return refuse("Fehler beim Erstellen der VCD-Datei", vcdPath);
    return {};
}
