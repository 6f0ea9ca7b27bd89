#include "protocol/Vcd.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr const char* kEol = "\r\n";

struct Register {
    const char* name;
    int width;
    uint8_t RecordedLine::*field;
};
constexpr Register kRegisters[] = {
    {"A1", 8, &RecordedLine::A1},
    {"A3", 4, &RecordedLine::A3},
    {"E1", 8, &RecordedLine::E1},
};

// Printable codes without '#' and '$', which readers may take for a time
// stamp or a keyword when they stand alone after a vector value.
constexpr std::string_view kCodes = "!\"%&'()*+,-./:;<=>?@[]^_`{|}~";

// Register r's vector has code CodeOf(r, -1), its bit b CodeOf(r, b).
char CodeOf(int r, int bit) {
    int index = 0;
    for (int i = 0; i < r; ++i) index += kRegisters[i].width + 1;
    return kCodes[size_t(index + 1 + bit)];
}

void AppendNumber(std::string& out, int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void AppendTime(std::string& out, int64_t time) {
    out += '#';
    AppendNumber(out, time);
    out += kEol;
}

void AppendVector(std::string& out, int r, uint8_t value) {
    out += 'b';
    for (int bit = kRegisters[r].width - 1; bit >= 0; --bit) out += (value >> bit) & 1 ? '1' : '0';
    out += ' ';
    out += CodeOf(r, -1);
    out += kEol;
}

void AppendBit(std::string& out, int r, int bit, uint8_t value) {
    out += (value >> bit) & 1 ? '1' : '0';
    out += CodeOf(r, bit);
    out += kEol;
}

void AppendHeader(std::string& out, const VcdOptions& options, bool timeAxis) {
    if (!options.Date.empty()) {
        out += "$date";
        out += kEol;
        out += "    " + options.Date + kEol;
        out += "$end";
        out += kEol;
    }
    out += "$version";
    out += kEol;
    out += "    Quendrix";
    out += kEol;
    out += "$end";
    out += kEol;
    if (!timeAxis) {
        out += "$comment";
        out += kEol;
        out += "    Protokoll ohne Zeiten: eine Zeiteinheit je Zeile, Zeile 1 bei 0";
        out += kEol;
        out += "$end";
        out += kEol;
    }
    out += "$timescale 1 us $end";
    out += kEol;
    for (int r = 0; r < 3; ++r) {
        const Register& reg = kRegisters[r];
        out += std::string("$scope module ") + reg.name + " $end" + kEol;
        if (options.RegisterVectors) {
            out += "$var wire ";
            AppendNumber(out, reg.width);
            out += std::string(" ") + CodeOf(r, -1) + " " + reg.name + " [";
            AppendNumber(out, reg.width - 1);
            out += std::string(":0] $end") + kEol;
        }
        for (int bit = 0; bit < reg.width; ++bit) {
            out += std::string("$var wire 1 ") + CodeOf(r, bit) + " " + reg.name + ".";
            AppendNumber(out, bit);
            out += std::string(" $end") + kEol;
        }
        out += std::string("$upscope $end") + kEol;
    }
    out += std::string("$enddefinitions $end") + kEol;
}

}  // namespace

std::string MakeVcd(std::span<const RecordedLine> lines, const VcdOptions& options) {
    std::vector<size_t> all(lines.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    return MakeVcd(lines, all, options);
}

std::string MakeVcd(std::span<const RecordedLine> lines, std::span<const size_t> indices,
                    const VcdOptions& options) {
    std::vector<size_t> chosen;
    chosen.reserve(indices.size());
    for (size_t k : indices)
        if (k < lines.size()) chosen.push_back(k);
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

    const bool timeAxis = UsesTimeAxis(lines);
    std::string out;
    out.reserve(1024 + chosen.size() * 16);
    AppendHeader(out, options, timeAxis);
    if (chosen.empty()) return out;

    const RecordedLine& first = lines[chosen.front()];
    int64_t written = LineStart(lines, chosen.front(), timeAxis);
    AppendTime(out, written);
    out += std::string("$dumpvars") + kEol;
    for (int r = 0; r < 3; ++r) {
        const uint8_t value = first.*kRegisters[r].field;
        if (options.RegisterVectors) AppendVector(out, r, value);
        for (int bit = 0; bit < kRegisters[r].width; ++bit) AppendBit(out, r, bit, value);
    }
    out += std::string("$end") + kEol;

    RecordedLine shown = first;
    for (size_t i = 1; i < chosen.size(); ++i) {
        const RecordedLine& line = lines[chosen[i]];
        bool stamped = false;
        // Lines at the same time share one stamp; the net change is written.
        const int64_t time = LineStart(lines, chosen[i], timeAxis);
        for (int r = 0; r < 3; ++r) {
            const uint8_t before = shown.*kRegisters[r].field;
            const uint8_t now = line.*kRegisters[r].field;
            if (before == now) continue;
            if (!stamped && time != written) {
                AppendTime(out, time);
                written = time;
            }
            stamped = true;
            if (options.RegisterVectors) AppendVector(out, r, now);
            for (int bit = 0; bit < kRegisters[r].width; ++bit)
                if (((before ^ now) >> bit) & 1) AppendBit(out, r, bit, now);
            shown.*kRegisters[r].field = now;
        }
    }
    AppendTime(out, std::max(LineEnd(lines, chosen.back(), timeAxis), written + 1));
    return out;
}
