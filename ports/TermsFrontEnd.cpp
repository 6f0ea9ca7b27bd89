// SPDX-License-Identifier: GPL-3.0-or-later
// Boolean terms: one equation "E1.0 = A1.0 & !A1.1 | A1.2" a line (or
// several, each ended by ';'), NOT over AND over XOR over OR.
#include <array>
#include <cstdint>
#include <vector>

#include "ports/DesignFrontEnds.h"
#include "ports/DesignText.h"

namespace {

using namespace design_text;

// Parentheses deeper than this are refused. The parser keeps its own stacks
// and the module gets a wire per long subexpression, so nothing recurses;
// the bound keeps a runaway file's message short and clear.
constexpr int kMaxNesting = 1000;
// 10,000 operators simulate at about 17 ms a cycle; a million would take
// seconds a cycle, so more is refused rather than left to hang.
constexpr size_t kMaxGates = 1000000;
// The delays of E1.0 ... E1.7 inside a feedback loop. Zero-delay feedback
// that oscillates would spin vvp at one instant for ever; a delay lets
// simulated time move on. 10-17 ps are far below the 1 ns the circuit gets at
// least between writing and measuring, so a loop of all eight bits settles
// within it. They differ so that a latch whose two inputs are released at
// once settles (the lower bit changes first, the assignment's inertia drops
// the other's change) instead of oscillating in step for ever.
constexpr std::array<std::string_view, 8> kFeedbackDelay = {"0.010", "0.011", "0.012", "0.013",
                                                            "0.014", "0.015", "0.016", "0.017"};
// A subexpression's text longer than this becomes a wire of its own.
constexpr size_t kWireAfter = 100;

enum class Tok : uint8_t { Bit, Const, Not, And, Xor, Or, Open, Close, Equals, Semicolon, LineEnd, End };

struct Token {
    Tok kind = Tok::End;
    int value = 0;
    int line = 1;
    int column = 1;
    std::string_view text;
};

enum class Op : uint8_t { Leaf, Not, And, Xor, Or };

// Children come before their parent; leaves are the first kLeaves nodes.
struct Node {
    Op op;
    int32_t a;
    int32_t b;
};
constexpr int32_t kConst0 = kBits;
constexpr int32_t kLeaves = kBits + 2;

int Precedence(Op op) {
    switch (op) {
    case Op::Leaf: return 4;
    case Op::Not: return 3;
    case Op::And: return 2;
    case Op::Xor: return 1;
    case Op::Or: return 0;
    }
    return 0;
}

struct Equation {
    int eBit;
    int32_t first;  // its nodes: [first, root]
    int32_t root;
};

class TermsReader {
public:
    TermsReader(std::string_view text, std::string_view fileName) : cur_(text), fileName_(fileName) {
        for (int32_t k = 0; k < kLeaves; ++k) nodes_.push_back({Op::Leaf, k, 0});
    }

    GeneratedVerilog Run() {
        GeneratedVerilog result;
        if (!Read()) {
            result.ErrorText = std::move(error_);
            return result;
        }
        result.Verilog = Write();
        result.Ok = true;
        return result;
    }

private:
    bool Fail(const Token& at, const std::string& text) {
        error_ = ErrorFrame(fileName_, at.line, at.column) + text;
        return false;
    }

    static std::string Before(const Token& t) {
        if (t.kind == Tok::LineEnd) return "am Zeilenende";
        if (t.kind == Tok::End) return "am Dateiende";
        return "vor " + Quoted(t.text);
    }

    bool Next(Token& t) {
        for (;;) {
            const char32_t c = cur_.Peek();
            if (IsSpace(c)) {
                cur_.Advance();
            } else if (c == '#') {
                seenText_ = true;
                while (cur_.Peek() != '\n' && cur_.Peek() != kEnd) cur_.Advance();
            } else {
                break;
            }
        }
        t = Token{};
        t.line = cur_.Line();
        t.column = cur_.Column();
        t.text = cur_.Bytes();
        const char32_t c = cur_.Peek();
        if (c == kEnd) return true;
        if (c == '\n') {
            t.kind = Tok::LineEnd;
            cur_.Advance();
            return true;
        }
        seenText_ = true;
        if (IsAsciiLetter(c)) {
            t.text = ReadWord(cur_);
            if (auto bit = BitOfName(t.text)) {
                t.kind = Tok::Bit;
                t.value = *bit;
            } else if (SameWord(t.text, "NICHT") || SameWord(t.text, "NOT")) {
                t.kind = Tok::Not;
            } else if (SameWord(t.text, "UND") || SameWord(t.text, "AND")) {
                t.kind = Tok::And;
            } else if (SameWord(t.text, "ODER") || SameWord(t.text, "OR")) {
                t.kind = Tok::Or;
            } else if (SameWord(t.text, "XOR")) {
                t.kind = Tok::Xor;
            } else {
                return Fail(t, UnknownNameText(t.text));
            }
            return true;
        }
        if (IsAsciiDigit(c)) {
            t.text = ReadWord(cur_);
            if (t.text != "0" && t.text != "1")
                return Fail(t, "unbekannte Zahl " + Quoted(t.text) + " (Konstanten sind 0 und 1)");
            t.kind = Tok::Const;
            t.value = t.text[0] - '0';
            return true;
        }
        const std::string_view rest = cur_.Rest();
        const size_t width = cur_.Bytes().size();
        bool doubled = false;  // "&&", "||"
        switch (c) {
        case '!':
        case '~':
        case 0xAC: t.kind = Tok::Not; break;
        case '&':
            doubled = rest.size() > 1 && rest[1] == '&';
            t.kind = Tok::And;
            break;
        case '*':
        case 0xB7:
        case 0x22C5:
        case 0x2227: t.kind = Tok::And; break;
        case '^':
        case 0x2295: t.kind = Tok::Xor; break;
        case '|':
            doubled = rest.size() > 1 && rest[1] == '|';
            t.kind = Tok::Or;
            break;
        case '+':
        case 0x2228: t.kind = Tok::Or; break;
        case '(': t.kind = Tok::Open; break;
        case ')': t.kind = Tok::Close; break;
        case '=': t.kind = Tok::Equals; break;
        case ';': t.kind = Tok::Semicolon; break;
        default: return Fail(t, "unbekanntes Zeichen " + QuotedCharacter(cur_));
        }
        t.text = rest.substr(0, doubled ? 2 : width);
        cur_.Advance();
        if (doubled) cur_.Advance();
        return true;
    }

    bool Read() {
        Token t;
        for (;;) {
            if (!Next(t)) return false;
            if (t.kind == Tok::LineEnd || t.kind == Tok::Semicolon) continue;
            if (t.kind == Tok::End) break;
            if (t.kind != Tok::Bit || t.value < kFirstE)
                return Fail(t, "eine Gleichung beginnt mit einem E-Bit, nicht mit " + Quoted(t.text));
            const int e = t.value - kFirstE;
            if (definedLine_[e] != 0)
                return Fail(t, CircuitLineName(t.value) + " ist schon in Zeile " + Number(uint64_t(definedLine_[e])) +
                                   " festgelegt");
            definedLine_[e] = t.line;
            current_ = e;
            Token eq;
            if (!Next(eq)) return false;
            if (eq.kind != Tok::Equals) return Fail(eq, "nach " + Quoted(t.text) + " fehlt " + Quoted("="));
            const auto first = int32_t(nodes_.size());
            int32_t root = 0;
            if (!Expression(root)) return false;
            equations_.push_back({t.value, first, root});
        }
        if (equations_.empty()) {
            if (!seenText_) return Fail(Token{}, "die Datei ist leer");
            return Fail(t, "die Datei enthält keine Gleichung (etwa E1.0 = A1.0 & A1.1)");
        }
        // The first use in the file of a bit no equation sets.
        const Token* undefined = nullptr;
        for (const Token& use : firstUse_) {
            if (use.kind != Tok::Bit || definedLine_[use.value - kFirstE] != 0) continue;
            if (!undefined || use.line < undefined->line ||
                (use.line == undefined->line && use.column < undefined->column))
                undefined = &use;
        }
        if (undefined)
            return Fail(*undefined,
                        CircuitLineName(undefined->value) + " wird benutzt, aber keine Gleichung legt es fest");
        return true;
    }

    struct Pending {
        Op op;
        bool open;
        int column;
    };

    // Shunting-yard on explicit stacks, up to the line end, ';' or the file's
    // end; root is the expression's node.
    bool Expression(int32_t& root) {
        ops_.clear();
        values_.clear();
        bool operand = true;
        int depth = 0;
        Token t;
        for (;;) {
            if (!Next(t)) return false;
            if (operand) {
                switch (t.kind) {
                case Tok::Not:
                    if (!CountGate(t)) return false;
                    ops_.push_back({Op::Not, false, t.column});
                    continue;
                case Tok::Open:
                    if (++depth > kMaxNesting)
                        return Fail(t, "zu tief verschachtelt: höchstens " + Number(kMaxNesting) + " Klammerebenen");
                    ops_.push_back({Op::Leaf, true, t.column});
                    continue;
                case Tok::Bit:
                    if (t.value >= kFirstE) Use(t);
                    values_.push_back(t.value);
                    operand = false;
                    continue;
                case Tok::Const:
                    values_.push_back(kConst0 + t.value);
                    operand = false;
                    continue;
                default: return Fail(t, "es fehlt ein Operand " + Before(t));
                }
            }
            switch (t.kind) {
            case Tok::And:
            case Tok::Xor:
            case Tok::Or: {
                const Op op = t.kind == Tok::And ? Op::And : t.kind == Tok::Xor ? Op::Xor : Op::Or;
                while (!ops_.empty() && !ops_.back().open && Precedence(ops_.back().op) >= Precedence(op)) Apply();
                if (!CountGate(t)) return false;
                ops_.push_back({op, false, t.column});
                operand = true;
                continue;
            }
            case Tok::Close:
                while (!ops_.empty() && !ops_.back().open) Apply();
                if (ops_.empty()) return Fail(t, Quoted(")") + " ohne passende " + Quoted("("));
                ops_.pop_back();
                --depth;
                continue;
            case Tok::LineEnd:
            case Tok::Semicolon:
            case Tok::End:
                while (!ops_.empty()) {
                    if (ops_.back().open)
                        return Fail(t, "es fehlt " + Quoted(")") + " zur " + Quoted("(") + " in Spalte " +
                                           Number(uint64_t(ops_.back().column)));
                    Apply();
                }
                root = values_.back();
                return true;
            case Tok::Bit:
            case Tok::Const:
            case Tok::Not:
            case Tok::Open: return Fail(t, "es fehlt ein Operator vor " + Quoted(t.text));
            default: return Fail(t, "unerwartetes " + Quoted(t.text));
            }
        }
    }

    bool CountGate(const Token& t) {
        if (++gates_ > kMaxGates) return Fail(t, "zu viele Verknüpfungen: höchstens eine Million");
        return true;
    }

    void Use(const Token& t) {
        const int e = t.value - kFirstE;
        reads_[current_] |= uint8_t(1u << e);
        if (firstUse_[e].kind != Tok::Bit) firstUse_[e] = t;
    }

    void Apply() {
        const Op op = ops_.back().op;
        ops_.pop_back();
        if (op == Op::Not) {
            nodes_.push_back({Op::Not, values_.back(), 0});
        } else {
            const int32_t b = values_.back();
            values_.pop_back();
            nodes_.push_back({op, values_.back(), b});
        }
        values_.back() = int32_t(nodes_.size() - 1);
    }

    // Bits inside a feedback loop: those that read themselves through the
    // equations.
    uint8_t FeedbackBits() const {
        std::array<uint8_t, 8> reach = reads_;
        for (int round = 0; round < 8; ++round) {
            for (int e = 0; e < 8; ++e) {
                uint8_t more = reach[e];
                for (int j = 0; j < 8; ++j)
                    if (reach[e] & (1u << j)) more |= reach[j];
                reach[e] = more;
            }
        }
        uint8_t loop = 0;
        for (int e = 0; e < 8; ++e)
            if (reach[e] & (1u << e)) loop |= uint8_t(1u << e);
        return loop;
    }

    std::string Write() {
        ModuleWriter module;
        const uint8_t feedback = FeedbackBits();
        std::vector<std::string> text(nodes_.size());
        std::vector<uint8_t> precedence(nodes_.size(), 4);
        // A run of one operator, "a & b & c ...", is kept as its operands and
        // written as a balanced tree of wires: a chain as deep as the run
        // would carry every input change down all of it.
        std::vector<std::vector<std::string>> run(nodes_.size());
        for (int32_t k = 0; k < kBits; ++k) text[size_t(k)] = VerilogName(k);
        text[size_t(kConst0)] = "1'b0";
        text[size_t(kConst0 + 1)] = "1'b1";
        static const char* const symbols[] = {"", "~", " & ", " ^ ", " | "};
        auto set = [&](int32_t k, std::string t, int level) {
            if (t.size() > kWireAfter) {
                t = module.Wire(t);
                level = 4;
            }
            text[size_t(k)] = std::move(t);
            precedence[size_t(k)] = uint8_t(level);
        };
        auto finish = [&](int32_t k) {
            if (run[size_t(k)].empty()) return;
            const Op op = nodes_[size_t(k)].op;
            std::string t = module.Join(symbols[int(op)], std::move(run[size_t(k)]));
            run[size_t(k)] = {};
            set(k, std::move(t), Precedence(op));
        };
        // A subexpression's text, parenthesised below the operator's level;
        // an inner node's text is used once, so it is moved out.
        auto operand = [&](int32_t child, int level) {
            finish(child);
            std::string t = child < kLeaves ? text[size_t(child)] : std::move(text[size_t(child)]);
            if (precedence[size_t(child)] < level) return "(" + t + ")";
            return t;
        };
        for (const Equation& eq : equations_) {
            for (int32_t k = eq.first; k <= eq.root && k >= kLeaves; ++k) {
                const Node& n = nodes_[size_t(k)];
                const int level = Precedence(n.op);
                if (n.op == Op::Not) {
                    // Verilog's unary operator takes a primary: "~~a" must be "~(~a)".
                    set(k, "~" + operand(n.a, level + 1), level);
                    continue;
                }
                std::vector<std::string>& items = run[size_t(k)];
                // Only the left operand continues the run; a right one of the
                // same operator was in parentheses and stays a group.
                if (n.a >= kLeaves && nodes_[size_t(n.a)].op == n.op)
                    items = std::move(run[size_t(n.a)]);
                else
                    items.push_back(operand(n.a, level));
                items.push_back(operand(n.b, level + 1));
            }
            finish(eq.root);
            const int e = eq.eBit - kFirstE;
            const bool delayed = feedback & (1u << e);
            module.Assign(eq.eBit, text[size_t(eq.root)], delayed ? kFeedbackDelay[size_t(e)] : std::string_view{});
        }
        return module.Finish(fileName_);
    }

    Cursor cur_;
    std::string_view fileName_;
    std::string error_;
    bool seenText_ = false;
    std::vector<Node> nodes_;
    std::vector<Equation> equations_;
    std::vector<Pending> ops_;
    std::vector<int32_t> values_;
    size_t gates_ = 0;
    int current_ = 0;
    std::array<int, 8> definedLine_{};
    std::array<uint8_t, 8> reads_{};
    std::array<Token, 8> firstUse_{};
};

}  // namespace

GeneratedVerilog TermsToVerilog(std::string_view text, std::string_view fileName) {
    return TermsReader(text, fileName).Run();
}
