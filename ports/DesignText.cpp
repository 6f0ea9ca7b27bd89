// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/DesignText.h"

#include <algorithm>
#include <charconv>

namespace design_text {

Cursor::Cursor(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") offset_ = 3;
    Decode();
}

void Cursor::Decode() {
    if (offset_ >= text_.size()) {
        current_ = kEnd;
        width_ = 0;
        return;
    }
    const auto b0 = static_cast<unsigned char>(text_[offset_]);
    if (b0 < 0x80) {
        current_ = b0;
        width_ = 1;
        if (b0 == '\r' && offset_ + 1 < text_.size() && text_[offset_ + 1] == '\n') {
            current_ = '\n';
            width_ = 2;
        }
        return;
    }
    size_t n = 0;
    char32_t c = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, c = b0 & 0x07, min = 0x10000;
    }
    current_ = kInvalid;
    width_ = 1;
    if (n == 0 || offset_ + n > text_.size()) return;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text_[offset_ + k]);
        if ((b & 0xC0) != 0x80) return;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
    current_ = c;
    width_ = n;
}

void Cursor::Advance() {
    if (current_ == kEnd) return;
    if (current_ == '\n') {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
    offset_ += width_;
    Decode();
}

std::string_view ReadWord(Cursor& cur) {
    const size_t start = cur.Offset();
    const std::string_view rest = cur.Rest();
    while (IsWordChar(cur.Peek())) cur.Advance();
    return rest.substr(0, cur.Offset() - start);
}

bool SameWord(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
        char c = word[k];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != upper[k]) return false;
    }
    return true;
}

std::optional<int> BitOfName(std::string_view word) {
    if (word.size() != 4 || word[2] != '.' || word[3] < '0' || word[3] > '9') return std::nullopt;
    const int index = word[3] - '0';
    if (SameWord(word.substr(0, 2), "A1") && index < 8) return index;
    if (SameWord(word.substr(0, 2), "A3") && index < 4) return 8 + index;
    if (SameWord(word.substr(0, 2), "E1") && index < 8) return kFirstE + index;
    return std::nullopt;
}

std::string VerilogName(int bit) {
    if (bit < 8) return "a1_" + std::to_string(bit);
    if (bit < kFirstE) return "a3_" + std::to_string(bit - 8);
    return "e1_" + std::to_string(bit - kFirstE);
}

std::string Quoted(std::string_view text) { return "\u201E" + std::string(text) + "\u201C"; }

std::string QuotedCharacter(const Cursor& cur) {
    const char32_t c = cur.Peek();
    if (c == kInvalid) return "(kein gültiges UTF-8)";
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFEFF || (c >= 0x2028 && c <= 0x202F)) {
        static const char digits[] = "0123456789ABCDEF";
        std::string out = "U+";
        for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 15];
        return out;
    }
    return Quoted(cur.Bytes());
}

std::string UnknownNameText(std::string_view word) {
    return "unbekannter Name " + Quoted(word) + " (bekannt sind A1.0 bis A1.7, A3.0 bis A3.3 und E1.0 bis E1.7)";
}

std::string Number(uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ErrorFrame(std::string_view fileName, int line, int column) {
    const size_t slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    return "Fehler in " + std::string(fileName) + ", Zeile " + Number(uint64_t(line)) + ", Spalte " +
           Number(uint64_t(column)) + ": ";
}

std::string ModuleWriter::Wire(std::string_view expr) {
    std::string name = "w" + Number(wires_++);
    body_ += "    wire ";
    body_ += name;
    body_ += " = ";
    body_ += expr;
    body_ += ";\n";
    return name;
}

void ModuleWriter::Assign(int eBit, std::string_view expr, std::string_view delay) {
    assigned_[eBit - kFirstE] = true;
    body_ += "    assign ";
    if (!delay.empty()) {
        body_ += '#';
        body_ += delay;
        body_ += ' ';
    }
    body_ += VerilogName(eBit);
    body_ += " = ";
    body_ += expr;
    body_ += ";\n";
}

std::string ModuleWriter::Join(std::string_view symbol, std::vector<std::string> terms) {
    constexpr size_t kPerWire = 16;
    auto joined = [&](size_t from, size_t to) {
        std::string expr;
        for (size_t j = from; j < to; ++j) {
            if (j > from) expr += symbol;
            expr += terms[j];
        }
        return expr;
    };
    while (terms.size() > kPerWire) {
        std::vector<std::string> wires;
        for (size_t k = 0; k < terms.size(); k += kPerWire)
            wires.push_back(Wire(joined(k, std::min(k + kPerWire, terms.size()))));
        terms = std::move(wires);
    }
    return joined(0, terms.size());
}

std::string ModuleWriter::Finish(std::string_view sourceName) {
    const size_t slash = sourceName.find_last_of('/');
    if (slash != std::string_view::npos) sourceName.remove_prefix(slash + 1);
    std::string out = "// Written by Quendrix from ";
    // A line end in the name would end the comment.
    for (char c : sourceName) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += "; change that file, not this one.\n`timescale 1ns/1ps\nmodule quendrix_design(\n";
    for (int bit = 0; bit < kBits; ++bit) {
        out += bit < kFirstE ? "    input wire " : "    output wire ";
        out += VerilogName(bit);
        out += bit + 1 < kBits ? ",\n" : ");\n";
    }
    out += body_;
    for (int e = 0; e < 8; ++e) {
        if (!assigned_[e]) out += "    assign " + VerilogName(kFirstE + e) + " = 1'b0;\n";
    }
    out += "endmodule\n";
    return out;
}

}  // namespace design_text
