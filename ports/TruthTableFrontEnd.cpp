// SPDX-License-Identifier: GPL-3.0-or-later
// Truth tables: a header of bit names, then rows of 0, 1 and '-'.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ports/DesignFrontEnds.h"
#include "ports/DesignText.h"

namespace {

using namespace design_text;

// Turns the text of a truth table into a Verilog module. The header fixes which cell belongs to
// which bit; each row then becomes masks over the A and E columns, and rows with the same A masks
// are merged. The merged patterns are expanded over the A combinations, which finds contradictions
// and fills the output table that is printed as a case statement. The steps must run in this
// order, since each works on members the one before has filled. The first step that fails leaves
// its message in the shared error text and ends the run.
struct Column {
    int bit;
    int aIndex;  // among the header's A columns, or -1 for an E column
};

// The rows that share one A pattern, merged: which E bits they set, to what,
// and the first row that set each.
struct Pattern {
    // A '-' leaves the bit 0 in both care and value, so value has no bit outside care. With two A
    // columns, the cells "1 -" give care 01 and value 01 in binary.
    uint16_t care = 0;  // over the header's A columns
    uint16_t value = 0;
    uint8_t defined = 0;  // E1 bits given as 0 or 1
    uint8_t ones = 0;
    // An entry counts only where defined has the same bit.
    std::array<int32_t, 8> line{};
};

struct Conflict {
    int32_t later = 0;  // the row the message points at; 0: none
    int32_t earlier = 0;
    int bit = 0;  // E1 bit
    bool laterValue = false;
    // Bit k stands for the header's A column with index k, not for a bit number of the circuit.
    uint16_t combination = 0;
};

// Good for one Run: the cursor is used up by it and the vectors only grow.
class TableReader {
public:
    TableReader(std::string_view text, std::string_view fileName) : text_(text), cur_(text), fileName_(fileName) {}

    GeneratedVerilog Run() {
        GeneratedVerilog result;
        if (!Header() || !Rows() || !Contradictions()) {
            result.ErrorText = std::move(error_);
            return result;
        }
        result.Verilog = Write();
        result.Ok = true;
        return result;
    }

private:
    // The result is false in every case, so a step can record its message and give up in one
    // return statement.
    bool Fail(int line, int column, const std::string& text) {
        error_ = ErrorFrame(fileName_, line, column) + text;
        return false;
    }

    // Stops in front of the line end, which the callers need to see that the row is over.
    void SkipComment() {
        while (cur_.Peek() != '\n' && cur_.Peek() != kEnd) cur_.Advance();
    }

    // Within a line: past spaces, the '|' between columns and a comment, to
    // the next character that counts (a line end or the file's end too).
    char32_t NextCell() {
        for (;;) {
            const char32_t c = cur_.Peek();
            if (IsSpace(c) || c == '|')
                cur_.Advance();
            else if (c == '#')
                SkipComment();
            else
                return c;
        }
    }

    bool Header() {
        for (;;) {
            const char32_t c = cur_.Peek();
            if (IsSpace(c) || c == '\n') {
                cur_.Advance();
            } else if (c == '#') {
                // Keeps a file of nothing but comments apart from an empty one; the two get
                // different messages.
                seenText_ = true;
                SkipComment();
            } else {
                break;
            }
        }
        if (cur_.Peek() == kEnd) {
            if (!seenText_) return Fail(1, 1, "die Datei ist leer");
            return Fail(
                cur_.Line(), cur_.Column(),
                "die Datei enthält keine Tabelle: es fehlt die Kopfzeile mit den Bitnamen (etwa A1.0 A1.1 E1.0)");
        }
        const int line = cur_.Line();
        // Where each bit was named in the header, 0 for not yet; a second mention quotes this
        // column.
        std::array<int, kBits> seenAt{};
        for (;;) {
            const char32_t c = NextCell();
            if (c == '\n' || c == kEnd) break;
            // Taken before ReadWord moves the cursor, so that a message points at the start of the
            // word.
            const int column = cur_.Column();
            if (IsAsciiLetter(c)) {
                const std::string_view word = ReadWord(cur_);
                const auto bit = BitOfName(word);
                if (!bit) return Fail(line, column, UnknownNameText(word));
                if (seenAt[size_t(*bit)] != 0)
                    return Fail(line, column,
                                Quoted(word) + " steht schon in Spalte " + Number(uint64_t(seenAt[size_t(*bit)])) +
                                    " der Kopfzeile");
                seenAt[size_t(*bit)] = column;
                const bool input = *bit < kFirstE;
                // The index is the size of aBits_ before the push below, so aBits_[aIndex] is the
                // column's own bit. The header "A1.0 E1.0 A1.1" gives the indices 0, -1 and 1.
                columns_.push_back({*bit, input ? int(aBits_.size()) : -1});
                if (input) aBits_.push_back(*bit);
                continue;
            }
            if (c == '0' || c == '1' || c == '-')
                return Fail(line, column,
                            "die erste Zeile der Tabelle nennt die Bits (etwa A1.0 A1.1 E1.0), nicht " +
                                QuotedCharacter(cur_));
            return Fail(line, column, "unbekanntes Zeichen " + QuotedCharacter(cur_));
        }
        // Equal sizes mean that no column is an E column. This also catches a header line without
        // any name, so columns_ is not empty once Header succeeds.
        if (aBits_.size() == columns_.size())
            return Fail(line, 1, "die Kopfzeile nennt kein E-Bit (etwa A1.0 A1.1 E1.0)");
        return true;
    }

    bool Rows() {
        size_t rows = 0;
        // Header and the loop below both stop on a line end or at the end of the file, so there is
        // a line end to step over whenever this loop is entered.
        while (cur_.Peek() != kEnd) {
            cur_.Advance();  // the line end before this line
            const int line = cur_.Line();
            size_t cells = 0;
            // Just behind the last cell read, where a message about missing values points.
            int endColumn = 1;
            uint16_t care = 0;
            uint16_t value = 0;
            uint8_t defined = 0;
            uint8_t ones = 0;
            // Each character is a cell of its own and separators are optional: "10-1" is four
            // cells.
            for (;;) {
                const char32_t c = NextCell();
                if (c == '\n' || c == kEnd) break;
                if (c != '0' && c != '1' && c != '-')
                    return Fail(line, cur_.Column(),
                                "unbekanntes Zeichen " + QuotedCharacter(cur_) + " (in den Zeilen stehen 0, 1 und -)");
                // Must come before the lookup below, which would otherwise read past the end of
                // columns_.
                if (cells == columns_.size())
                    return Fail(line, cur_.Column(),
                                "zu viele Werte: die Kopfzeile hat " + Number(columns_.size()) + " Spalten");
                const Column& column = columns_[cells];
                // A '-' sets no mask bit: under an A column the row holds for both values, under
                // an E column it says nothing about that output.
                if (c != '-') {
                    if (column.aIndex >= 0) {
                        care |= uint16_t(1u << column.aIndex);
                        if (c == '1') value |= uint16_t(1u << column.aIndex);
                    } else {
                        defined |= uint8_t(1u << (column.bit - kFirstE));
                        if (c == '1') ones |= uint8_t(1u << (column.bit - kFirstE));
                    }
                }
                ++cells;
                endColumn = cur_.Column() + 1;
                cur_.Advance();
            }
            // Blank lines and comment lines have no cells and do not count as rows.
            if (cells == 0) continue;
            if (cells < columns_.size())
                return Fail(line, endColumn,
                            "zu wenige Werte: die Kopfzeile hat " + Number(columns_.size()) + " Spalten, die Zeile " +
                                Number(cells));
            Add(line, care, value, defined, ones);
            ++rows;
        }
        if (rows == 0) return Fail(cur_.Line(), cur_.Column(), "die Tabelle hat keine Zeile mit Werten");
        return true;
    }

    // Keeps the conflict whose later row comes first in the file; on a tie the one noted first
    // stays.
    void Note(const Conflict& c) {
        if (conflict_.later == 0 || c.later < conflict_.later) conflict_ = c;
    }

    // Merges a row into the pattern with the same A masks, or starts a new one. Repeated rows
    // therefore cost no extra work in Contradictions.
    void Add(int32_t line, uint16_t care, uint16_t value, uint8_t defined, uint8_t ones) {
        // Care in the low half and value in the high half; value is widened first so that the
        // shift loses no bits. Care 1 and value 1 give 0x10001.
        const uint32_t key = care | uint32_t(value) << 16;
        auto [it, added] = index_.try_emplace(key, uint32_t(patterns_.size()));
        if (added) {
            patterns_.emplace_back();
            patterns_.back().care = care;
            patterns_.back().value = value;
        }
        // Taken only after the emplace_back above, which may move the elements.
        Pattern& p = patterns_[it->second];
        for (int b = 0; b < 8; ++b) {
            const uint8_t mask = uint8_t(1u << b);
            if (!(defined & mask)) continue;
            if (!(p.defined & mask)) {
                p.defined |= mask;
                p.ones |= ones & mask;
                p.line[size_t(b)] = line;
            } else if ((p.ones ^ ones) & mask) {
                // Rows arrive in file order, so the current row is the later one. The A columns
                // given as '-' show up as 0 in the reported combination.
                Note({line, p.line[size_t(b)], b, bool(ones & mask), value});
            }
        }
    }

    // Rows with different A patterns contradict where both hold for one
    // combination of the header's A bits. Each distinct pattern visits the
    // combinations it covers: at most 4096 for each of at most 3^12
    // patterns, however long the file.
    bool Contradictions() {
        // What the patterns visited so far say about one combination of the A bits; line holds the
        // lowest row seen for each bit's value.
        struct Cell {
            uint8_t defined = 0;
            uint8_t ones = 0;
            std::array<int32_t, 8> line{};
        };
        const auto all = uint16_t((1u << aBits_.size()) - 1);
        // Without A columns this is a single cell, for the one empty combination.
        std::vector<Cell> cells(size_t(1) << aBits_.size());
        for (const Pattern& p : patterns_) {
            const auto free = uint16_t(all & ~p.care);
            // Walks through all subsets of the free bits, downwards: free 101 gives 101, 100, 001,
            // 000. The end test sits at the bottom of the loop because 0 must be visited too, and
            // the step after 0 would start again at free.
            for (uint16_t s = free;; s = uint16_t((s - 1) & free)) {
                const auto combination = uint16_t(p.value | s);
                Cell& cell = cells[combination];
                for (int b = 0; b < 8; ++b) {
                    const uint8_t mask = uint8_t(1u << b);
                    if (!(p.defined & mask)) continue;
                    const int32_t line = p.line[size_t(b)];
                    if (!(cell.defined & mask)) {
                        cell.defined |= mask;
                        cell.ones |= p.ones & mask;
                        cell.line[size_t(b)] = line;
                    } else if ((cell.ones ^ p.ones) & mask) {
                        const int32_t other = cell.line[size_t(b)];
                        // Patterns are ordered by their first row, but that row may have had '-'
                        // for this bit. So either of the two lines can be the later one.
                        if (line > other)
                            Note({line, other, b, bool(p.ones & mask), combination});
                        else
                            Note({other, line, b, bool(cell.ones & mask), combination});
                    } else if (line < cell.line[size_t(b)]) {
                        // For the same reason an agreeing pattern visited later can bring a lower
                        // line, and messages should name the earliest row.
                        cell.line[size_t(b)] = line;
                    }
                }
                if (s == 0) break;
            }
        }
        // Indexed by combination, as Write expects. Bits that no row sets stay 0.
        for (const Cell& cell : cells) ones_.push_back(cell.ones);
        if (conflict_.later == 0) return true;
        const Conflict& c = conflict_;
        std::string text = "Widerspruch zu Zeile " + Number(uint64_t(c.earlier)) + ": " +
                           CircuitLineName(kFirstE + c.bit) + " ist dort " + (c.laterValue ? "0" : "1") + ", hier " +
                           (c.laterValue ? "1" : "0");
        if (!aBits_.empty()) {
            text += " (bei";
            for (size_t k = 0; k < aBits_.size(); ++k)
                text += " " + CircuitLineName(aBits_[k]) + "=" + ((c.combination >> k) & 1 ? "1" : "0");
            text += ")";
        }
        return Fail(c.later, CellColumn(c.later, kFirstE + c.bit), text);
    }

    // The column of the bit's cell in a row, read again (only for a message).
    int CellColumn(int32_t line, int bit) const {
        // The row has already passed Rows, so it holds a cell for each column, all in front of any
        // comment. The search below has no other end and relies on this.
        size_t wanted = 0;
        while (columns_[wanted].bit != bit) ++wanted;
        Cursor cur(text_);
        while (cur.Line() < line) cur.Advance();
        for (size_t cell = 0;; cur.Advance()) {
            const char32_t c = cur.Peek();
            if (c == '0' || c == '1' || c == '-') {
                if (cell == wanted) return cur.Column();
                ++cell;
            }
        }
    }

    // The table as a function of the header's A bits, one case item per
    // combination with an E bit 1: iverilog compiles and runs a full table of
    // twelve inputs in milliseconds, where one wire per row took seconds.
    std::string Write() {
        ModuleWriter module;
        const size_t inputs = aBits_.size();
        std::string row = "1'b0";
        // Without A columns there is nothing to select on, so the outputs become constants taken
        // from ones_[0].
        if (inputs > 0) {
            std::string width = Number(inputs);
            std::string f = "    // The E bits (E1.7 first) for each combination of ";
            // Highest index first, here and in the loops below: the leftmost part of a Verilog
            // concatenation is the most significant, so a[0] is aBits_[0]. The header comment, the
            // case labels and the call must keep the same order.
            for (size_t a = inputs; a-- > 0;) f += CircuitLineName(aBits_[a]) + (a > 0 ? " " : "");
            f += "\n    function [7:0] table_row;\n        input [" + Number(inputs - 1) + ":0] a;\n        case (a)\n";
            for (size_t c = 0; c < ones_.size(); ++c) {
                // The default branch covers these. With two inputs, combination 1 with only E bit
                // 0 set prints 2'b01: table_row = 8'b00000001.
                if (ones_[c] == 0) continue;
                f += "        " + width + "'b";
                for (size_t a = inputs; a-- > 0;) f += (c >> a) & 1 ? '1' : '0';
                f += ": table_row = 8'b";
                for (int b = 8; b-- > 0;) f += (ones_[c] >> b) & 1 ? '1' : '0';
                f += ";\n";
            }
            f += "        default: table_row = 8'b0;\n        endcase\n    endfunction\n    wire [7:0] row = "
                 "table_row({";
            for (size_t a = inputs; a-- > 0;) f += VerilogName(aBits_[a]) + (a > 0 ? ", " : "");
            f += "});\n";
            module.Raw(f);
        }
        for (const Column& column : columns_) {
            if (column.aIndex >= 0) continue;
            const int e = column.bit - kFirstE;
            if (inputs > 0)
                module.Assign(column.bit, "row[" + Number(uint64_t(e)) + "]");
            else
                module.Assign(column.bit, ones_[0] & (1u << e) ? "1'b1" : "1'b0");
        }
        return module.Finish(fileName_);
    }

    // A view only: the caller's text must outlive the reader, and CellColumn reads it a second
    // time.
    std::string_view text_;
    Cursor cur_;
    std::string_view fileName_;
    std::string error_;
    bool seenText_ = false;
    // In header order: cell n of a row belongs to columns_[n].
    std::vector<Column> columns_;
    std::vector<int> aBits_;
    // From the masks to a position in patterns_; a position stays valid when the vector grows, a
    // pointer would not.
    std::unordered_map<uint32_t, uint32_t> index_;
    std::vector<Pattern> patterns_;
    Conflict conflict_;
    std::vector<uint8_t> ones_;  // the E bits set, by combination of the header's A bits
};

}  // namespace

GeneratedVerilog TruthTableToVerilog(std::string_view text, std::string_view fileName) {
    return TableReader(text, fileName).Run();
}
