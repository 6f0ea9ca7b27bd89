// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ProtocolFormat.h"

#include <algorithm>
#include <charconv>

#include "platform/BitText.h"
#include "platform/FileIo.h"
#include "protocol/RecordedLine.h"

std::string ProtocolLine(std::string_view a1Bits, std::string_view a3Bits, std::string_view e1Bits) {
    std::string line;
    line.reserve(a1Bits.size() + a3Bits.size() + e1Bits.size() + 2);
    line.append(a1Bits);
    line += ' ';
    line.append(a3Bits);
    line += '\t';
    line.append(e1Bits);
    return line;
}

namespace {
// Right-aligned in its width with leading zeros; wider numbers keep all digits.
void AppendNumber(std::string& out, int value, size_t width) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    const size_t len = size_t(r.ptr - buf);
    if (len < width) out.append(width - len, '0');
    out.append(buf, len);
}
}  // namespace

std::string MakeProtocolFileName(const LocalTime& t) {
    std::string name;
    AppendNumber(name, t.day, 2);
    name += '-';
    AppendNumber(name, t.month, 2);
    name += '-';
    AppendNumber(name, t.year, 4);
    name += '_';
    AppendNumber(name, t.hour, 2);
    name += '-';
    AppendNumber(name, t.minute, 2);
    name += '-';
    AppendNumber(name, t.second, 2);
    name += ".prt";
    return name;
}

bool ProtocolWriter::Create(const std::string& path) { return file_.Create(path); }

bool ProtocolWriter::WriteLine(std::string_view line) {
    // one write for the line and its end: a line is in the file whole or is the failure
    std::string bytes;
    bytes.reserve(line.size() + 2);
    bytes.append(line);
    bytes += "\r\n";
    return file_.Write(bytes);
}

bool ProtocolWriter::Close() { return file_.Close(); }

bool WriteProtocolFile(const std::string& path, const std::vector<std::string_view>& lines) {
    return WriteFileWhole(path, [&lines](const FilePut& put) {
        std::string buf;
        buf.reserve(64 * 1024);
        bool ok = true;
        auto add = [&](std::string_view s) {
            buf.append(s);
            buf += "\r\n";
            if (buf.size() >= 60 * 1024) {
                ok = ok && put(buf);
                buf.clear();
            }
        };
        add(ProtocolHeader);
        for (std::string_view l : lines) add(l);
        return ok && put(buf);
    });
}

namespace {
// One field: digits up to its separator, which is then passed. The line is
// scanned as if one blank were appended to it; that blank ends the last field.
ProtocolScan ScanField(std::string_view line, size_t& pos, bool tabEnds, size_t length, uint8_t& value,
                       std::string& display) {
    const size_t start = display.size();
    for (;; ++pos) {
        if (pos > line.size()) return ProtocolScan::InvalidCharacter;  // the text ended
        const char c = pos == line.size() ? ' ' : line[pos];
        if (c == ' ' || (tabEnds && c == '\t')) break;
        if (c < '0' || c > '9') return ProtocolScan::InvalidCharacter;
        display += c;
    }
    const std::string_view field = std::string_view(display).substr(start);
    value = BitTextValue(field);
    if (field.size() != length) return ProtocolScan::InvalidSequence;
    ++pos;
    return ProtocolScan::Ok;
}
}  // namespace

ProtocolScan ScanProtocolLine(std::string_view line, ProtocolValues& values, std::string& display) {
    values = {};
    const size_t start = display.size();
    size_t pos = 0;
    ProtocolScan r = ScanField(line, pos, false, 8, values.a1, display);
    if (r == ProtocolScan::Ok) {
        display += ' ';
        r = ScanField(line, pos, true, 4, values.a3, display);
    }
    if (r == ProtocolScan::Ok) {
        display += '\t';
        r = ScanField(line, pos, false, 8, values.e1, display);
    }
    if (r != ProtocolScan::Ok) display.resize(start);
    return r;
}

void ProtocolReader::Reserve(size_t fileBytes) {
    const size_t lines = fileBytes / (ProtocolLineLayout::Length + 2) + 1;  // CR LF
    result_.a1.reserve(lines);
    result_.a3.reserve(lines);
    result_.e1.reserve(lines);
    result_.lines.reserve(lines, lines * ProtocolLineLayout::Length);
}

bool ProtocolReader::Feed(std::string_view chunk) {
    if (ended_) return false;
    if (!headerSkipped_) {
        const size_t lf = chunk.find('\n');
        if (lf == std::string_view::npos) return true;
        headerSkipped_ = true;
        chunk.remove_prefix(lf + 1);
    }
    while (!chunk.empty()) {
        // The writer's lines with their CR LF, without a search for the LF:
        // the layout has no LF in it.
        constexpr size_t kWritten = ProtocolLineLayout::Length + 2;
        if (carry_.empty() && !skipping_ && chunk.size() >= kWritten && chunk[kWritten - 2] == '\r' &&
            chunk[kWritten - 1] == '\n' && TakeLaidOutLine(chunk.substr(0, kWritten - 2))) {
            dataChars_ += kWritten - 2;
            chunk.remove_prefix(kWritten);
            continue;
        }
        const size_t lf = chunk.find('\n');
        const std::string_view part = chunk.substr(0, lf);
        chunk.remove_prefix(lf == std::string_view::npos ? chunk.size() : lf + 1);
        if (skipping_) {  // the rest of a line judged already
            if (lf != std::string_view::npos) skipping_ = false;
            continue;
        }
        if (lf == std::string_view::npos) {
            // the line goes on in the next chunk
            carry_.append(part.substr(0, std::min(part.size(), kKeptLineBytes - carry_.size())));
            if (carry_.size() < kKeptLineBytes) break;
            // No accepted line needs more than its start: a line this long is
            // judged now, so a file without line ends never fills the memory.
            TakeLine(carry_);
            carry_.clear();
            skipping_ = true;
            if (ended_) return false;
            continue;
        }
        std::string_view line = part;
        if (!carry_.empty()) {
            carry_.append(part.substr(0, std::min(part.size(), kKeptLineBytes - carry_.size())));
            line = carry_;
        }
        // a CR directly before the LF belongs to the line end
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        TakeLine(line);
        carry_.clear();
        if (ended_) return false;
    }
    return true;
}

ProtocolReadResult ProtocolReader::Finish() {
    if (!headerSkipped_) {
        result_.status = ProtocolReadStatus::NoLineEnd;
    } else {
        if (!ended_ && !carry_.empty()) TakeLine(carry_);  // the last line, without a line end
        if (!failed_) result_.status = dataChars_ == 0 ? ProtocolReadStatus::NoData : ProtocolReadStatus::Loaded;
    }
    ended_ = true;
    carry_.clear();
    return std::move(result_);
}

bool ProtocolReader::TakeLaidOutLine(std::string_view line) {
    if (!HasProtocolLineLayout(line)) return false;
    using L = ProtocolLineLayout;
    uint8_t a1 = 0, a3 = 0, e1 = 0;
    if (!DigitBitTextValue(line.substr(L::A1At, 8), a1) || !DigitBitTextValue(line.substr(L::A3At, 4), a3) ||
        !DigitBitTextValue(line.substr(L::E1At, 8), e1))
        return false;
    result_.a1.push_back(a1);
    result_.a3.push_back(a3);
    result_.e1.push_back(e1);
    if (keepTexts_) result_.lines.push_back(line);
    return true;
}

void ProtocolReader::TakeLine(std::string_view line) {
    if (line.empty()) {
        ended_ = true;  // the data end at the first empty line
        return;
    }
    dataChars_ += line.size();
    // The writer's own lines, checked and taken as they are.
    if (TakeLaidOutLine(line)) return;
    ProtocolValues v;
    display_.clear();
    const ProtocolScan s = ScanProtocolLine(line, v, display_);
    if (s != ProtocolScan::Ok) {
        result_.status = s == ProtocolScan::InvalidCharacter ? ProtocolReadStatus::InvalidCharacter
                                                             : ProtocolReadStatus::InvalidSequence;
        failed_ = ended_ = true;
        return;
    }
    result_.a1.push_back(v.a1);
    result_.a3.push_back(v.a3);
    result_.e1.push_back(v.e1);
    if (keepTexts_) result_.lines.push_back(display_);
}

ProtocolReadResult ReadProtocol(std::string_view bytes) {
    ProtocolReader reader;
    reader.Reserve(bytes.size());
    reader.Feed(bytes);
    return reader.Finish();
}
