// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/Vcd.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <string_view>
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

// A header section: its keyword, its text indented on a line of its own, $end.
void AppendSection(std::string& out, std::string_view keyword, std::string_view text) {
    out.append(keyword).append(kEol);
    out.append("    ").append(text).append(kEol);
    out.append("$end").append(kEol);
}

void AppendHeader(std::string& out, const VcdOptions& options, bool timeAxis) {
    if (!options.Date.empty()) AppendSection(out, "$date", options.Date);
    AppendSection(out, "$version", "Quendrix");
    if (!timeAxis) AppendSection(out, "$comment", "Protokoll ohne Zeiten: eine Zeiteinheit je Zeile, Zeile 1 bei 0");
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

// The lines as the writer sees them: line k through at(k), the chosen ones
// through chosen(i), i < chosenCount, ascending.
struct Source {
    size_t count = 0;
    std::function<RecordedLine(size_t)> at;
    size_t chosenCount = 0;
    std::function<size_t(size_t)> chosen;
    bool timeAxis = false;

    int64_t Start(size_t k) const { return timeAxis ? *at(k).TimeUs : int64_t(k); }
    // As LineEnd: where the next line starts; the last lasts as long as the one before.
    int64_t End(size_t k) const {
        if (k + 1 < count) return Start(k + 1);
        const int64_t start = Start(k);
        const int64_t last = k > 0 ? start - Start(k - 1) : 1;
        return start + (last > 0 ? last : 1);
    }
};

// Text goes to the sink in pieces of about this size, so a long protocol is
// never held as a whole.
constexpr size_t kPieceBytes = 64 * 1024;

bool WriteSource(const Source& src, const VcdOptions& options, const VcdSink& sink) {
    std::string out;
    out.reserve(kPieceBytes + 1024);
    AppendHeader(out, options, src.timeAxis);
    if (src.chosenCount == 0) return sink(out);

    const size_t firstIndex = src.chosen(0);
    const RecordedLine first = src.at(firstIndex);
    int64_t written = src.Start(firstIndex);
    AppendTime(out, written);
    out += std::string("$dumpvars") + kEol;
    for (int r = 0; r < 3; ++r) {
        const uint8_t value = first.*kRegisters[r].field;
        if (options.RegisterVectors) AppendVector(out, r, value);
        for (int bit = 0; bit < kRegisters[r].width; ++bit) AppendBit(out, r, bit, value);
    }
    out += std::string("$end") + kEol;

    RecordedLine shown = first;
    for (size_t i = 1; i < src.chosenCount; ++i) {
        if (out.size() >= kPieceBytes) {
            if (!sink(out)) return false;
            out.clear();
        }
        const size_t k = src.chosen(i);
        const RecordedLine line = src.at(k);
        bool stamped = false;
        // Lines at the same time share one stamp; the net change is written.
        const int64_t time = src.Start(k);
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
    AppendTime(out, std::max(src.End(src.chosen(src.chosenCount - 1)), written + 1));
    return sink(out);
}

std::string ToText(const Source& src, const VcdOptions& options) {
    std::string text;
    WriteSource(src, options, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

}  // namespace

bool WriteVcd(size_t count, const std::function<RecordedLine(size_t)>& lineAt, const VcdOptions& options,
              const VcdSink& sink) {
    Source src;
    src.count = count;
    src.at = lineAt;
    src.chosenCount = count;
    src.chosen = [](size_t i) { return i; };
    // as UsesTimeAxis, through the accessor
    src.timeAxis = count > 0;
    std::optional<int64_t> before;
    for (size_t k = 0; k < count && src.timeAxis; ++k) {
        const auto t = lineAt(k).TimeUs;
        if (!t || *t < 0 || (before && *t < *before)) src.timeAxis = false;
        before = t;
    }
    return WriteSource(src, options, sink);
}

std::string MakeVcd(std::span<const RecordedLine> lines, const VcdOptions& options) {
    std::string text;
    WriteVcd(
        lines.size(), [lines](size_t k) { return lines[k]; }, options,
        [&text](std::string_view piece) {
            text.append(piece);
            return true;
        });
    return text;
}

std::string MakeVcd(std::span<const RecordedLine> lines, std::span<const size_t> indices, const VcdOptions& options) {
    std::vector<size_t> chosen;
    chosen.reserve(indices.size());
    for (size_t k : indices)
        if (k < lines.size()) chosen.push_back(k);
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

    Source src;
    src.count = lines.size();
    src.at = [lines](size_t k) { return lines[k]; };
    src.chosenCount = chosen.size();
    src.chosen = [&chosen](size_t i) { return chosen[i]; };
    src.timeAxis = UsesTimeAxis(lines);
    return ToText(src, options);
}
