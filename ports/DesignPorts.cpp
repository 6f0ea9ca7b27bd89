// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/DesignPorts.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "platform/FileIo.h"
#include "platform/Host.h"
#include "ports/DesignFrontEnds.h"

namespace {
namespace fs = std::filesystem;

constexpr const char* kWrapper = "quendrix_wrapper";
constexpr int kCompileTimeoutMs = 60000;
constexpr size_t kMessagesShown = 5;
// A generated design or a compiled simulation beyond this is not read.
constexpr size_t kLargestText = 256u * 1024 * 1024;

bool ReadText(const std::string& path, std::string& text) {
    text.clear();
    return ReadRegularFile(path,
                           [&](std::string_view piece) {
                               text.append(piece);
                               return text.size() <= kLargestText;
                           }) &&
           text.size() <= kLargestText;
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteFileWhole(path, [&](const FilePut& put) { return put(text); });
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

struct Pass {
    bool Ran = false;
    bool Ok = false;
    std::string Output;
};

// One compiler pass to its end, its output collected. Not ran: reason says why.
Pass RunPass(Host& host, const ChildCommand& command, const std::string& tool, const std::string& package,
             std::string& reason) {
    Pass pass;
    ChildStart start = host.Devices().StartChildProcess(command);
    if (!start.Process) {
        reason = start.NotFound ? SimulatorInstallText(tool, package) : start.Reason;
        return pass;
    }
    if (!start.Process->WaitForEnd(kCompileTimeoutMs)) {
        start.Process->Stop();
        reason = "Das Übersetzen mit " + command.Program + " dauerte länger als " +
                 std::to_string(kCompileTimeoutMs / 1000) + " s und wurde abgebrochen.";
        return pass;
    }
    pass.Ran = true;
    const ChildEnd end = start.Process->End();
    pass.Ok = end.Exited && end.Status == 0;
    pass.Output = start.Process->TakeOutput();
    return pass;
}

std::string FirstLines(const std::string& text, size_t lines) {
    size_t end = 0;
    for (size_t n = 0; n < lines && end < text.size(); ++n) {
        const size_t nl = text.find('\n', end);
        end = nl == std::string::npos ? text.size() : nl + 1;
    }
    std::string s = text.substr(0, end);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// A failed pass's errors in German; output that names no line of a file is
// shown as it begins, after head.
std::string PassErrors(const Pass& pass, const std::string& source, const std::string& named, const std::string& head) {
    const std::string messages = CompilerMessages(pass.Output, source, named, true);
    return messages.empty() ? head + FirstLines(pass.Output, 8) : messages;
}

bool ParseInt(std::string_view s, int& value) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// "a1_3" -> register "a1", bit 3; false for other names.
bool ScalarPort(const std::string& name, std::string& reg, int& bit) {
    if (name.size() != 4 || name[2] != '_') return false;
    reg = name.substr(0, 2);
    if (reg != "a1" && reg != "a3" && reg != "e1") return false;
    bit = name[3] - '0';
    return bit >= 0 && bit < (reg == "a3" ? 4 : 8);
}

int RegisterWidth(const std::string& reg) { return reg == "a3" ? 4 : 8; }

std::string AllowedText() {
    return "Erlaubt sind die Eingänge a1 [7:0] und a3 [3:0] und der Ausgang e1 [7:0], oder einzelne Bits "
           "a1_0 ... a1_7, a3_0 ... a3_3 und e1_0 ... e1_7.";
}

bool HasE1(const ElaboratedModule& m) {
    std::string reg;
    int bit = 0;
    return std::any_of(m.Ports.begin(), m.Ports.end(), [&](const DesignPort& p) {
        return p.Name == "e1" || (ScalarPort(p.Name, reg, bit) && reg == "e1");
    });
}

std::string PortList(const ElaboratedModule& m) {
    std::string s;
    for (const DesignPort& p : m.Ports) s += (s.empty() ? "" : ", ") + p.Name;
    return s.empty() ? "ohne Anschlüsse" : s;
}
}  // namespace

std::string SimulatorInstallText(const std::string& tool, const std::string& package) {
    return tool + " ist nicht installiert: das Programm „" + package +
           "“ fehlt. Die simulierte Schaltung braucht es; installieren mit\n  sudo apt install " + package;
}

std::vector<ElaboratedModule> ParseVvpModules(const std::string& vvp) {
    std::vector<ElaboratedModule> modules;
    ElaboratedModule* current = nullptr;
    size_t pos = 0;
    while (pos < vvp.size()) {
        size_t end = vvp.find('\n', pos);
        if (end == std::string::npos) end = vvp.size();
        const std::string_view line(vvp.data() + pos, end - pos);
        pos = end + 1;
        if (line.substr(0, 2) == "S_" && line.find(" .scope ") != std::string_view::npos) {
            current = nullptr;
            const size_t kind = line.find(".scope module, \"");
            if (kind == std::string_view::npos) continue;
            // .scope module, "instance" "module" file line[, file line 0, S_parent];
            const size_t q1 = line.find('"', kind + 15);
            const size_t q2 = line.find('"', q1 + 1);
            const size_t q3 = line.find('"', q2 + 1);
            const size_t q4 = line.find('"', q3 + 1);
            if (q4 == std::string_view::npos) continue;
            const std::string name(line.substr(q3 + 1, q4 - q3 - 1));
            const bool root = line.find(", S_", q4) == std::string_view::npos;
            auto found =
                std::find_if(modules.begin(), modules.end(), [&](const ElaboratedModule& m) { return m.Name == name; });
            if (found != modules.end()) {
                found->Root = found->Root || root;
                continue;  // another instance: its ports are known
            }
            modules.push_back({name, root, {}});
            current = &modules.back();
            continue;
        }
        if (!current) continue;
        const size_t info = line.find(".port_info ");
        if (info == std::string_view::npos) {
            if (line.find(".scope") != std::string_view::npos) current = nullptr;
            continue;
        }
        // .port_info 0 /INPUT 8 "a1";
        const size_t slash = line.find('/', info);
        const size_t sp1 = line.find(' ', slash);
        const size_t sp2 = line.find(' ', sp1 + 1);
        const size_t q1 = line.find('"', sp2);
        const size_t q2 = line.find('"', q1 + 1);
        if (q2 == std::string_view::npos) continue;
        DesignPort port;
        const std::string_view dir = line.substr(slash + 1, sp1 - slash - 1);
        port.Input = dir == "INPUT";
        if (dir == "INOUT") port.Width = -1;  // refused by the check
        int width = 1;
        if (ParseInt(line.substr(sp1 + 1, sp2 - sp1 - 1), width) && port.Width != -1) port.Width = width;
        port.Name = std::string(line.substr(q1 + 1, q2 - q1 - 1));
        current->Ports.push_back(port);
    }
    return modules;
}

const ElaboratedModule* ChooseDesignModule(const std::vector<ElaboratedModule>& modules, const std::string& named,
                                           std::string& reason) {
    for (bool root : {true, false}) {
        std::vector<const ElaboratedModule*> found;
        for (const auto& m : modules)
            if (m.Name != kWrapper && m.Root == root && HasE1(m)) found.push_back(&m);
        if (found.size() == 1) return found[0];
        if (found.size() > 1) {
            reason = "In " + named + " haben mehrere Module einen Ausgang e1: ";
            for (size_t i = 0; i < found.size(); ++i) reason += (i ? ", " : "") + found[i]->Name;
            reason += ". Die simulierte Schaltung braucht genau eines.";
            return nullptr;
        }
    }
    reason = "In " + named + " hat kein Modul einen Ausgang e1 (output [7:0] e1, oder einzeln e1_0 ... e1_7).";
    if (!modules.empty()) {
        reason += " Module darin:";
        for (const auto& m : modules) reason += "\n  " + m.Name + " (" + PortList(m) + ")";
    }
    return nullptr;
}

bool CheckDesignPorts(const std::string& module, const std::vector<DesignPort>& ports, std::string& reason) {
    const std::string of = " des Moduls " + module;
    for (const DesignPort& p : ports) {
        std::string reg;
        int bit = 0;
        const bool scalar = ScalarPort(p.Name, reg, bit);
        if (!scalar && p.Name != "a1" && p.Name != "a3" && p.Name != "e1") {
            reason = "Der Anschluss „" + p.Name + "“" + of + " gehört nicht zur Schaltung. " + AllowedText();
            return false;
        }
        if (!scalar) reg = p.Name;
        const bool output = reg == "e1";
        if (p.Width < 0 || p.Input == output) {
            reason = "Der Anschluss " + p.Name + of + " muss ein " + (output ? "Ausgang (output)" : "Eingang (input)") +
                     " sein.";
            return false;
        }
        const int width = scalar ? 1 : RegisterWidth(reg);
        if (p.Width != width) {
            reason = "Der Anschluss " + p.Name + of + " ist " + std::to_string(p.Width) + " Bit breit; er muss " +
                     (width == 1 ? std::string("1 Bit")
                                 : std::to_string(width) + " Bit ([" + std::to_string(width - 1) + ":0])") +
                     " breit sein.";
            return false;
        }
        if (scalar && std::any_of(ports.begin(), ports.end(), [&](const DesignPort& q) { return q.Name == reg; })) {
            reason = "Das Modul " + module + " hat " + reg + " und " + p.Name +
                     " zugleich: ein Register ist entweder ein Vektor oder einzelne Bits.";
            return false;
        }
    }
    return true;
}

std::string CompilerMessages(const std::string& output, const std::string& source, const std::string& named,
                             bool errors) {
    std::string text;
    size_t shown = 0, more = 0, pos = 0;
    bool lastShown = false;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(pos, end - pos);
        pos = end + 1;
        // file:line: text, or file:line:col: text (ghdl)
        const size_t c1 = line.find(':');
        if (c1 == std::string::npos || c1 == 0) continue;
        const size_t c2 = line.find(':', c1 + 1);
        int number = 0, column = 0;
        if (c2 == std::string::npos || !ParseInt(std::string_view(line).substr(c1 + 1, c2 - c1 - 1), number)) continue;
        size_t rest = c2 + 1;
        const size_t c3 = line.find(':', rest);
        if (c3 != std::string::npos && ParseInt(std::string_view(line).substr(rest, c3 - rest), column)) rest = c3 + 1;
        std::string message = line.substr(rest);
        while (!message.empty() && message.front() == ' ') message.erase(0, 1);
        // "file:line:        : more" continues the message before
        if (!message.empty() && message.front() == ':') {
            if (lastShown)
                text += " " + message.substr(message.find_first_not_of(": ") == std::string::npos
                                                 ? message.size()
                                                 : message.find_first_not_of(": "));
            continue;
        }
        lastShown = false;
        const bool warning = message.rfind("warning:", 0) == 0 || message.rfind("note:", 0) == 0;
        if (warning == errors) continue;
        for (const char* prefix : {"error: ", "warning: ", "note: "})
            if (message.rfind(prefix, 0) == 0) message.erase(0, std::char_traits<char>::length(prefix));
        if (shown == kMessagesShown) {
            ++more;
            continue;
        }
        std::string file = line.substr(0, c1);
        if (file == source || fs::path(file).filename() == fs::path(source).filename())
            file = named;
        else if (fs::path(file).filename().string().rfind(kWrapper, 0) == 0)
            file = "der Anbindung der Schaltung";
        else
            file = fs::path(file).filename().string();
        text += std::string(text.empty() ? "" : "\n") + (errors ? "Fehler in " : "Warnung in ") + file + ", Zeile " +
                std::to_string(number) + (column ? ", Spalte " + std::to_string(column) : "") + ": " + message;
        ++shown;
        lastShown = true;
    }
    if (more) text += "\n(und " + std::to_string(more) + " weitere)";
    return text;
}

std::string VerilogWrapper(const std::string& module, const std::vector<DesignPort>& ports,
                           const std::string& vcdPath) {
    std::string connections, e1Bits[8];
    bool scalarE1 = false;
    for (const DesignPort& p : ports) {
        std::string reg;
        int bit = 0;
        std::string to = p.Name;
        if (ScalarPort(p.Name, reg, bit)) {
            to = reg + "[" + std::to_string(bit) + "]";
            if (reg == "e1") {
                scalarE1 = true;
                to = p.Name;
                e1Bits[bit] = p.Name;
            }
        }
        connections += std::string(connections.empty() ? "" : ", ") + "." + p.Name + "(" + to + ")";
    }
    std::string w = "`timescale 1ns/1ps\nmodule " + std::string(kWrapper) +
                    ";\n"
                    "    reg [7:0] a1 = 8'd0;\n"
                    "    reg [3:0] a3 = 4'd0;\n"
                    "    wire [7:0] e1;\n";
    if (scalarE1) {
        std::string concat;
        for (int bit = 7; bit >= 0; --bit) {
            if (!e1Bits[bit].empty()) w += "    wire " + e1Bits[bit] + ";\n";
            concat += (bit == 7 ? "" : ", ") + (e1Bits[bit].empty() ? std::string("1'b0") : e1Bits[bit]);
        }
        w += "    assign e1 = {" + concat + "};\n";
    }
    w += "    " + module + " dut (" + connections + ");\n";
    w += "    integer fin, fout, got;\n"
         "    reg [63:0] gms, gns, pms, pns;\n"
         "    reg [31:0] v1, v3;\n"
         "    initial begin\n"
         "        fin = $fopen(\"/dev/fd/3\", \"r\");\n"
         "        fout = $fopen(\"/dev/fd/4\", \"w\");\n";
    if (!vcdPath.empty()) {
        std::string literal = "\"";
        for (char c : vcdPath) {
            if (c == '\\' || c == '"') literal += '\\';
            literal += c;
        }
        w += "        $dumpfile(" + literal + "\");\n        $dumpvars(0, dut);\n";
    }
    // One line per cycle: advance, set the inputs, advance by the pause,
    // answer. Times come as milliseconds and nanoseconds, as VHDL's 32-bit
    // integers need them.
    w += "        forever begin\n"
         "            got = $fscanf(fin, \"%d %d %d %d %d %d\", gms, gns, v1, v3, pms, pns);\n"
         "            if (got != 6) $finish;\n"
         "            #(gms * 1000000 + gns);\n"
         "            a1 = v1[7:0];\n"
         "            a3 = v3[3:0];\n"
         "            #(pms * 1000000 + pns);\n"
         "            $fdisplay(fout, \"%b %0t\", e1, $time);\n"
         "            $fflush(fout);\n"
         "        end\n"
         "    end\n"
         "endmodule\n";
    return w;
}

bool CompileVerilog(const DesignCompiler& c, DesignKind kind, CompiledDesign& design, std::string& program,
                    std::string& reason) {
    std::string source = c.File;
    if (kind == DesignKind::TruthTable || kind == DesignKind::Terms) {
        std::string text, verilog;
        if (!ReadText(c.File, text)) {
            reason = "Die Entwurfsdatei „" + c.File + "“ ließ sich nicht lesen.";
            return false;
        }
        if (!GenerateDesignVerilog(kind, text, c.File, verilog, reason)) return false;
        source = c.Folder + "/design.v";
        if (!WriteText(source, verilog)) {
            reason = "Die aus " + c.Named + " erzeugte Schaltung ließ sich nicht in den temporären Ordner schreiben.";
            return false;
        }
    }
    // Without a timescale a design counts in seconds; ours is nanoseconds.
    const std::string commands = c.Folder + "/timescale.cf";
    const std::string check = c.Folder + "/check.vvp";
    if (!WriteText(commands, "+timescale+1ns/1ps\n")) {
        reason = "Der temporäre Ordner " + c.Folder + " nimmt keine Datei an.";
        return false;
    }
    ChildCommand first{"iverilog", {"-o", check, "-c", commands, source}, c.Folder, false};
    Pass pass = RunPass(c.host, first, "Icarus Verilog", "iverilog", reason);
    if (!pass.Ran) return false;
    if (!pass.Ok) {
        reason = PassErrors(pass, source, c.Named, "Icarus Verilog meldet zu " + c.Named + ":\n");
        return false;
    }
    std::string vvp;
    if (!ReadText(check, vvp)) {
        reason = "Die übersetzte Schaltung ließ sich nicht lesen (" + check + ").";
        return false;
    }
    const std::vector<ElaboratedModule> modules = ParseVvpModules(vvp);
    const ElaboratedModule* chosen = ChooseDesignModule(modules, c.Named, reason);
    if (!chosen || !CheckDesignPorts(chosen->Name, chosen->Ports, reason)) return false;
    design.Module = chosen->Name;
    design.Ports = chosen->Ports;
    design.Warnings = CompilerMessages(pass.Output, source, c.Named, false);

    const std::string wrapper = c.Folder + "/" + kWrapper + ".v";
    if (!WriteText(wrapper, VerilogWrapper(design.Module, design.Ports, c.WriteVcd ? c.VcdPath : std::string()))) {
        reason = "Der temporäre Ordner " + c.Folder + " nimmt keine Datei an.";
        return false;
    }
    program = c.Folder + "/simulation.vvp";
    // -s: only the wrapper runs, not a test bench the file may hold.
    ChildCommand second{"iverilog", {"-o", program, "-c", commands, "-s", kWrapper, source, wrapper}, c.Folder, false};
    pass = RunPass(c.host, second, "Icarus Verilog", "iverilog", reason);
    if (!pass.Ran) return false;
    if (!pass.Ok) {
        reason = "Die Schaltung " + c.Named + " ließ sich mit ihrer Anbindung nicht übersetzen:\n" +
                 PassErrors(pass, source, c.Named, "");
        return false;
    }
    return true;
}

bool GenerateDesignVerilog(DesignKind kind, const std::string& text, const std::string& file, std::string& verilog,
                           std::string& reason) {
    GeneratedVerilog generated =
        kind == DesignKind::TruthTable ? TruthTableToVerilog(text, file) : TermsToVerilog(text, file);
    if (!generated.Ok) {
        reason = generated.ErrorText;
        return false;
    }
    verilog = std::move(generated.Verilog);
    return true;
}

namespace {
// ---- VHDL: the entity's ports, read from the design's text ----
struct Token {
    std::string Text;  // identifiers in lower case
    bool Word = false;
    bool Number = false;
};

std::vector<Token> VhdlTokens(const std::string& text) {
    std::vector<Token> tokens;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (letter(c)) {
            size_t j = i;
            while (j < text.size() && (letter(text[j]) || digit(text[j]) || text[j] == '_')) ++j;
            tokens.push_back({Lower(text.substr(i, j - i)), true, false});
            i = j;
        } else if (digit(c)) {
            size_t j = i;
            while (j < text.size() && (digit(text[j]) || text[j] == '_')) ++j;
            tokens.push_back({text.substr(i, j - i), false, true});
            i = j;
        } else if (c == '"') {
            const size_t j = text.find('"', i + 1);
            tokens.push_back({"\"\"", false, false});
            i = j == std::string::npos ? text.size() : j + 1;
        } else if (c == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
            tokens.push_back({text.substr(i, 3), false, false});
            i += 3;
        } else if (c == ':' && i + 1 < text.size() && text[i + 1] == '=') {
            tokens.push_back({":=", false, false});
            i += 2;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else {
            tokens.push_back({std::string(1, c), false, false});
            ++i;
        }
    }
    return tokens;
}

struct VhdlEntity {
    ElaboratedModule Module;
    std::string Unsupported;  // a port whose type the wrapper cannot drive: why
};

bool StdLogicType(const std::string& type) {
    return type == "std_logic" || type == "std_ulogic" || type == "std_logic_vector" || type == "std_ulogic_vector" ||
           type == "unsigned" || type == "signed";
}

std::vector<VhdlEntity> ParseVhdlEntities(const std::string& text) {
    const std::vector<Token> t = VhdlTokens(text);
    std::vector<VhdlEntity> entities;
    const auto at = [&](size_t i) -> const std::string& {
        static const std::string none;
        return i < t.size() ? t[i].Text : none;
    };
    // From a "(" to the ")" that closes it (or past the last token).
    const auto closing = [&](size_t k) {
        for (int depth = 0; k < t.size(); ++k) {
            if (at(k) == "(") ++depth;
            if (at(k) == ")" && --depth == 0) break;
        }
        return k;
    };
    for (size_t i = 0; i + 2 < t.size(); ++i) {
        if (at(i) != "entity" || !t[i + 1].Word || at(i + 2) != "is") continue;
        VhdlEntity entity;
        entity.Module.Name = at(i + 1);
        size_t k = i + 3;
        if (at(k) == "generic" && at(k + 1) == "(") {
            k = closing(k + 1) + 2;  // ")" ";"
        }
        if (at(k) == "port" && at(k + 1) == "(") {
            k += 2;
            while (k < t.size() && at(k) != ")") {
                // [signal] names : [mode] type [(L downto R)] [:= default] ;
                if (at(k) == "signal") ++k;
                std::vector<std::string> names;
                while (k < t.size() && t[k].Word) {
                    names.push_back(at(k++));
                    if (at(k) == ",") ++k;
                }
                if (at(k) != ":") break;
                ++k;
                std::string mode = "in";
                if (at(k) == "in" || at(k) == "out" || at(k) == "inout" || at(k) == "buffer" || at(k) == "linkage")
                    mode = at(k++);
                std::string type;
                while (k < t.size() && t[k].Word) {
                    type = at(k++);
                    if (at(k) == ".") ++k;
                }
                int width = 1;
                bool ranged = false, fromZero = true;
                if (at(k) == "(") {
                    int lhs = 0, rhs = 0;
                    if (t.size() > k + 4 && t[k + 1].Number && (at(k + 2) == "downto" || at(k + 2) == "to") &&
                        t[k + 3].Number && at(k + 4) == ")" && ParseInt(at(k + 1), lhs) && ParseInt(at(k + 3), rhs)) {
                        ranged = true;
                        width = std::abs(lhs - rhs) + 1;
                        fromZero = std::min(lhs, rhs) == 0;
                    }
                    k = closing(k) + 1;
                }
                while (k < t.size() && at(k) != ";" && at(k) != ")") {
                    if (at(k) == "(") k = closing(k);  // a default value's parentheses
                    ++k;
                }
                if (at(k) == ";") ++k;
                const bool vector = type != "std_logic" && type != "std_ulogic";
                for (const std::string& name : names) {
                    DesignPort port{name, mode == "in", width};
                    if (mode == "inout" || mode == "linkage") port.Width = -1;
                    if (entity.Unsupported.empty() && (!StdLogicType(type) || vector != ranged || !fromZero))
                        entity.Unsupported = "Der Anschluss " + name + " der Entity " + entity.Module.Name +
                                             " hat den Typ „" + type +
                                             "“; die simulierte Schaltung treibt std_logic und std_ulogic, als Vektor "
                                             "std_logic_vector, std_ulogic_vector, unsigned oder signed mit den "
                                             "Indizes ab 0 (z. B. (7 downto 0)).";
                    entity.Module.Ports.push_back(port);
                }
            }
        }
        entities.push_back(std::move(entity));
    }
    return entities;
}

std::string VhdlWrapper(const std::string& entity, const std::vector<DesignPort>& ports) {
    std::string signals, map, assigns;
    bool e1Driven[8] = {};
    for (const DesignPort& p : ports) {
        std::string reg;
        int bit = 0;
        const bool scalar = ScalarPort(p.Name, reg, bit);
        if (!scalar) reg = p.Name;
        const std::string own = "d_" + p.Name;
        signals += "    signal " + own + " : std_logic" +
                   (scalar ? std::string() : "_vector(" + std::to_string(p.Width - 1) + " downto 0)") + ";\n";
        map += std::string(map.empty() ? "" : ", ") + p.Name + " => " + own;
        for (int i = scalar ? bit : 0; i < (scalar ? bit + 1 : p.Width); ++i) {
            const std::string mine = own + (scalar ? "" : "(" + std::to_string(i) + ")");
            const std::string wire = reg + "(" + std::to_string(i) + ")";
            if (reg == "e1") {
                e1Driven[i] = true;
                assigns += "    " + wire + " <= " + mine + ";\n";
            } else {
                assigns += "    " + mine + " <= " + wire + ";\n";
            }
        }
    }
    for (int i = 0; i < 8; ++i)
        if (!e1Driven[i]) assigns += "    e1(" + std::to_string(i) + ") <= '0';\n";
    return "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\nuse std.textio.all;\n\n"
           "entity " +
           std::string(kWrapper) + " is\nend entity;\n\narchitecture cycle of " + kWrapper +
           " is\n"
           "    signal a1 : std_logic_vector(7 downto 0) := (others => '0');\n"
           "    signal a3 : std_logic_vector(3 downto 0) := (others => '0');\n"
           "    signal e1 : std_logic_vector(7 downto 0);\n" +
           signals + "begin\n    dut : entity work." + entity + " port map (" + map + ");\n" + assigns +
           // One line per cycle, as the Verilog wrapper reads it.
           "    process\n"
           "        file fin : text open read_mode is \"/dev/fd/3\";\n"
           "        file fout : text open write_mode is \"/dev/fd/4\";\n"
           "        variable l, o : line;\n"
           "        variable gms, gns, v1, v3, pms, pns : integer;\n"
           "    begin\n"
           "        while not endfile(fin) loop\n"
           "            readline(fin, l);\n"
           "            read(l, gms); read(l, gns); read(l, v1); read(l, v3); read(l, pms); read(l, pns);\n"
           "            wait for gms * 1 ms + gns * 1 ns;\n"
           "            a1 <= std_logic_vector(to_unsigned(v1, 8));\n"
           "            a3 <= std_logic_vector(to_unsigned(v3, 4));\n"
           "            wait for pms * 1 ms + pns * 1 ns;\n"
           "            write(o, to_string(e1));\n"
           "            write(o, string'(\" \"));\n"
           "            write(o, to_string(now / 1 ns));\n"
           "            writeline(fout, o);\n"
           "            flush(fout);\n"
           "        end loop;\n"
           "        std.env.finish;\n"
           "    end process;\n"
           "end architecture;\n";
}
}  // namespace

bool CompileVhdl(const DesignCompiler& c, CompiledDesign& design, std::string& program, std::string& top,
                 std::string& reason) {
    const auto ghdl = [&](std::vector<std::string> arguments, Pass& pass) {
        arguments.insert(arguments.begin() + 1, {"--std=08", "--workdir=" + c.Folder});
        pass = RunPass(c.host, {"ghdl", arguments, c.Folder, false}, "GHDL", "ghdl", reason);
        return pass.Ran;
    };
    Pass pass;
    if (!ghdl({"-a", c.File}, pass)) return false;
    if (!pass.Ok) {
        reason = PassErrors(pass, c.File, c.Named, "GHDL meldet zu " + c.Named + ":\n");
        return false;
    }
    const std::string warnings = CompilerMessages(pass.Output, c.File, c.Named, false);
    std::string text;
    if (!ReadText(c.File, text)) {
        reason = "Die Entwurfsdatei „" + c.File + "“ ließ sich nicht lesen.";
        return false;
    }
    const std::vector<VhdlEntity> entities = ParseVhdlEntities(text);
    std::vector<ElaboratedModule> modules;
    for (const VhdlEntity& e : entities) modules.push_back(e.Module);
    const ElaboratedModule* chosen = ChooseDesignModule(modules, c.Named, reason);
    if (!chosen) return false;
    const VhdlEntity& entity = entities[size_t(chosen - modules.data())];
    if (!entity.Unsupported.empty()) {
        reason = entity.Unsupported;
        return false;
    }
    if (!CheckDesignPorts(chosen->Name, chosen->Ports, reason)) return false;
    design.Module = chosen->Name;
    design.Ports = chosen->Ports;
    design.Warnings = warnings;
    const std::string wrapper = c.Folder + "/" + kWrapper + ".vhd";
    if (!WriteText(wrapper, VhdlWrapper(design.Module, design.Ports))) {
        reason = "Der temporäre Ordner " + c.Folder + " nimmt keine Datei an.";
        return false;
    }
    if (!ghdl({"-a", wrapper}, pass)) return false;
    if (pass.Ok && !ghdl({"-e", kWrapper}, pass)) return false;
    if (!pass.Ok) {
        reason = "Die Schaltung " + c.Named + " ließ sich mit ihrer Anbindung nicht übersetzen:\n" +
                 PassErrors(pass, c.File, c.Named, "");
        return false;
    }
    program = c.Folder;
    top = kWrapper;
    return true;
}
