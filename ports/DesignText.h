// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the truth table and the terms share: reading the text character by
// character with its line and column, the bit names, the German frame of a
// message, and writing the module.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/Connection.h"

namespace design_text {

// A malformed UTF-8 sequence reads as this one character (one byte wide).
constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr char32_t kEnd = 0xFFFFFFFE;

// Reads text as UTF-8 code points. A BOM at the start is skipped; "\r\n"
// reads as one '\n'; a lone '\r' is left to the reader (both take it as a
// space).
class Cursor {
public:
    explicit Cursor(std::string_view text);
    char32_t Peek() const { return current_; }
    // The bytes of the current character.
    std::string_view Bytes() const { return text_.substr(offset_, width_); }
    void Advance();
    int Line() const { return line_; }
    int Column() const { return column_; }
    size_t Offset() const { return offset_; }
    std::string_view Rest() const { return text_.substr(offset_); }

private:
    void Decode();
    std::string_view text_;
    size_t offset_ = 0;
    size_t width_ = 0;
    char32_t current_ = kEnd;
    int line_ = 1;
    int column_ = 1;
};

inline bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == 0xA0; }
inline bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool IsWordChar(char32_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '.' || c == '_'; }

// Reads a word (letters, digits, '.', '_') from the cursor's character on.
std::string_view ReadWord(Cursor& cur);
bool SameWord(std::string_view word, std::string_view upper);

// The twenty bits are the circuit's lines: 0-7 A1.0-A1.7, 8-11 A3.0-A3.3,
// 12-19 E1.0-E1.7; CircuitLineName gives a bit's name ("A1.0").
constexpr int kBits = kCircuitLines;
constexpr int kFirstE = kCircuitOutputLines;
// The bit a name means (any case), or nothing.
std::optional<int> BitOfName(std::string_view word);
std::string VerilogName(int bit);  // "a1_0"

// The character as a message quotes it: „$“, or U+0007 for one not printable.
std::string QuotedCharacter(const Cursor& cur);
std::string Quoted(std::string_view text);
std::string UnknownNameText(std::string_view word);

// "Fehler in NAME, Zeile L, Spalte C: " with NAME the last path component.
std::string ErrorFrame(std::string_view fileName, int line, int column);

// The module's text: its wires, then the assignments of the E bits.
class ModuleWriter {
public:
    // A new scalar wire holding expr; returns its name.
    std::string Wire(std::string_view expr);
    // Lines of the module's body as they are.
    void Raw(std::string_view lines) { body_ += lines; }
    // delay: the assignment's delay in ns as Verilog text, or empty.
    void Assign(int eBit, std::string_view expr, std::string_view delay = {});
    // The terms joined by an associative operator (" | "), as a balanced
    // tree of wires of a few terms each: no expression grows with the file,
    // and the depth grows with its logarithm.
    std::string Join(std::string_view symbol, std::vector<std::string> terms);
    std::string Finish(std::string_view sourceName);

private:
    std::string body_;
    uint32_t wires_ = 0;
    bool assigned_[8] = {};
};

std::string Number(uint64_t value);

}  // namespace design_text
