// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/SimulatedCircuit.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "platform/FileIo.h"
#include "platform/Host.h"
#include "ports/DesignPorts.h"

namespace {
namespace fs = std::filesystem;

// A design beyond this is no exercise; the compiler would take minutes.
constexpr uintmax_t kLargestDesign = 16u * 1024 * 1024;
constexpr int kSendTimeoutMs = 1000;
// After its input closed, the simulator has this long to finish its VCD.
constexpr int kFinishMs = 500;

std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

// The last lines of what a program printed, for a message.
std::string Tail(const std::string& output, size_t lines = 8) {
    size_t end = output.size();
    while (end > 0 && (output[end - 1] == '\n' || output[end - 1] == '\r')) --end;
    size_t begin = end, n = 0;
    while (begin > 0 && !(output[begin - 1] == '\n' && ++n == lines)) --begin;
    return output.substr(begin, end - begin);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}
}  // namespace

DesignKind DesignKindOf(const std::string& path) {
    const std::string ext = Lower(fs::path(path).extension().string());
    if (ext == ".v") return DesignKind::Verilog;
    if (ext == ".vhd" || ext == ".vhdl") return DesignKind::Vhdl;
    if (ext == ".wt") return DesignKind::TruthTable;
    if (ext == ".term") return DesignKind::Terms;
    return DesignKind::Unknown;
}

SimulatedCircuit::SimulatedCircuit(Host& host, SimulationSetting setting) : host_(host), setting_(std::move(setting)) {}

SimulatedCircuit::~SimulatedCircuit() { Release(); }

std::string SimulatedCircuit::Named() const { return BaseName(setting_.File); }

std::string SimulatedCircuit::VcdPath() const {
    if (!vcdPath_.empty()) return vcdPath_;
    fs::path p(setting_.File);
    return p.replace_extension(".vcd").string();
}

int64_t SimulatedCircuit::ClockNs() {
    const auto counter = host_.QueryCounter();
    const auto frequency = host_.QueryFrequency();
    if (!counter || !frequency || *frequency <= 0) return 0;
    // whole seconds apart, so a counter in nanoseconds cannot overflow
    return *counter / *frequency * 1000000000 + *counter % *frequency * 1000000000 / *frequency;
}

bool SimulatedCircuit::Compile(CompiledDesign& design, std::string& reason) {
    const std::string& file = setting_.File;
    if (file.empty()) {
        reason = "Für die simulierte Schaltung ist keine Entwurfsdatei gewählt. Bitte unter „Einstellungen“ → "
                 "„Anschluss...“ eine wählen.";
        return false;
    }
    kind_ = DesignKindOf(file);
    if (kind_ == DesignKind::Unknown) {
        reason = "Die Datei " + Named() +
                 " ist keine Entwurfsdatei der simulierten Schaltung: erwartet wird Verilog (.v), VHDL (.vhd, "
                 ".vhdl), eine Wahrheitstabelle (.wt) oder Terme (.term).";
        return false;
    }
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        reason = "Die Entwurfsdatei „" + file + "“ ist nicht zu finden.";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "„" + file + "“ ist keine gewöhnliche Datei und kann kein Entwurf sein.";
        return false;
    }
    if (st.st_size == 0) {
        reason = "Die Entwurfsdatei " + Named() + " ist leer: sie beschreibt keine Schaltung.";
        return false;
    }
    if (uintmax_t(st.st_size) > kLargestDesign) {
        reason = "Die Entwurfsdatei " + Named() + " ist mit " + std::to_string(uintmax_t(st.st_size) >> 20) +
                 " MB zu groß für die simulierte Schaltung (höchstens " + std::to_string(kLargestDesign >> 20) +
                 " MB).";
        return false;
    }
    if (folder_.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quendrix-sim-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            reason = "Für das Übersetzen der Schaltung ließ sich kein temporärer Ordner anlegen.";
            return false;
        }
        folder_ = pattern;
    }
    DesignCompiler compiler{host_, folder_, file, Named(), VcdPath(), setting_.WriteVcd};
    const bool ok = kind_ == DesignKind::Vhdl ? CompileVhdl(compiler, design, program_, vhdlTop_, reason)
                                              : CompileVerilog(compiler, kind_, design, program_, reason);
    return ok;
}

bool SimulatedCircuit::Start(std::string& reason) {
    if (child_) return true;
    CompiledDesign design;
    if (program_.empty() && !Compile(design, reason)) {
        Release();
        return false;
    }
    ChildCommand command;
    command.LinePipes = true;
    // The design's own files ($readmemh, its own $dumpfile) are beside it.
    command.Folder = fs::path(setting_.File).parent_path().string();
    if (kind_ == DesignKind::Vhdl) {
        command.Program = "ghdl";
        command.Arguments = {"-r", "--std=08", "--workdir=" + folder_, vhdlTop_};
        if (setting_.WriteVcd) command.Arguments.push_back("--vcd=" + VcdPath());
    } else {
        command.Program = "vvp";
        // -n: $stop ends the run instead of opening vvp's prompt on our pipes.
        command.Arguments = {"-n", program_};
    }
    ChildStart start = host_.Devices().StartChildProcess(command);
    if (!start.Process) {
        reason = start.NotFound ? (kind_ == DesignKind::Vhdl ? SimulatorInstallText("GHDL", "ghdl")
                                                             : SimulatorInstallText("Icarus Verilog", "vvp"))
                                : start.Reason;
        Release();
        return false;
    }
    child_ = std::move(start.Process);
    lost_.clear();
    measuredOnce_ = false;
    undefinedNamed_ = 0;
    cutSaid_ = false;
    a1_ = a3_ = 0;
    return true;
}

CircuitResult SimulatedCircuit::Open(CircuitSide side) {
    std::string reason;
    if (!Start(reason)) return CircuitResult::Fail(reason);
    (side == CircuitSide::Outputs ? outputsOpen_ : inputsOpen_) = true;
    return {};
}

CircuitResult SimulatedCircuit::WriteOutputs(uint8_t a1, uint8_t a3) {
    if (!outputsOpen_ || !child_) return {};
    a1_ = a1;
    a3_ = uint8_t(a3 & 0x0F);
    if (!nominal_) writtenAt_ = ClockNs();
    return {};
}

void SimulatedCircuit::SwitchOff() {
    if (!outputsOpen_ || !child_) return;
    a1_ = a3_ = 0;
    if (!nominal_) writtenAt_ = ClockNs();
}

void SimulatedCircuit::NominalTime(uint32_t sinceLastMs, uint32_t pauseMs) {
    nominal_ = true;
    nominalGapNs_ = uint64_t(sinceLastMs) * 1000000;
    nominalPauseNs_ = uint64_t(pauseMs) * 1000000;
}

CircuitResult SimulatedCircuit::Lost(std::string text) {
    const std::string printed = child_ ? Tail(child_->TakeOutput()) : std::string();
    if (!printed.empty()) text += "\n\nAusgabe des Simulators:\n" + printed;
    if (child_) child_->Stop();
    child_.reset();
    outputsOpen_ = inputsOpen_ = false;
    return CircuitResult::Fail(text);
}

CircuitResult SimulatedCircuit::MeasureInputs(uint8_t& e1) {
    if (!child_ || (!outputsOpen_ && !inputsOpen_)) return {};
    // The simulated time: what the program's clock moved (capped between
    // cycles), or what a repeatable run says the cycle stands for.
    uint64_t gapNs = 0, pauseNs = 0;
    std::string note;
    if (nominal_) {
        gapNs = measuredOnce_ ? nominalGapNs_ : 0;
        pauseNs = nominalPauseNs_;
    } else {
        const int64_t now = ClockNs();
        gapNs = measuredOnce_ ? uint64_t(std::max<int64_t>(writtenAt_ - measuredAt_, 0)) : 0;
        pauseNs = uint64_t(std::max<int64_t>(now - writtenAt_, 0));
        const uint64_t longest = uint64_t(std::max(setting_.LongestGapMs, 0)) * 1000000;
        if (gapNs > longest) {
            if (!cutSaid_)
                note = "Zwischen zwei Zyklen vergingen " + std::to_string(gapNs / 1000000) +
                       " ms; die simulierte Schaltung rückt dann nur " + std::to_string(longest / 1000000) +
                       " ms vor (Einstellung des Anschlusses), damit eine lange Pause keine Stunde Simulation "
                       "kostet. Das wird nur einmal gesagt.";
            cutSaid_ = true;
            gapNs = longest;
        }
    }
    // At least a nanosecond, so an update clocked by this very write is seen.
    const uint64_t pause = std::max<uint64_t>(pauseNs, 1);
    const auto time = [](uint64_t ns) {
        return std::to_string(ns / 1000000) + " " + std::to_string(ns % 1000000) + " ";
    };
    const std::string line = time(gapNs) + std::to_string(a1_) + " " + std::to_string(a3_) + " " + time(pause) + "\n";
    std::string reason;
    if (!child_->Send(line, kSendTimeoutMs, reason)) return Lost(EndedText());
    std::string reply;
    switch (child_->ReadLine(reply, std::max(setting_.ReplyTimeoutMs, 1))) {
    case ChildReply::Line: break;
    case ChildReply::Ended: return Lost(EndedText());
    case ChildReply::TimedOut:
        return Lost("Die simulierte Schaltung " + Named() + " hat nach " + std::to_string(setting_.ReplyTimeoutMs) +
                    " ms nicht geantwortet: sie rechnet ohne Ende, etwa eine Rückkopplung ohne Verzögerung "
                    "(always ohne # oder Flanke). Die Simulation wurde beendet; „Einstellungen“ → „Anschluss...“ "
                    "gibt ihr mehr Zeit.");
    }
    if (!nominal_) measuredAt_ = ClockNs();
    measuredOnce_ = true;
    const size_t space = reply.find(' ');
    const std::string bits = reply.substr(0, space);
    if (bits.size() != 8)
        return Lost("Der Simulator der Schaltung " + Named() + " gab eine unerwartete Antwort: „" + reply + "“.");
    uint8_t value = 0, undefined = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = bits[size_t(7 - i)];
        if (c == '1' || c == 'H' || c == 'h')
            value = uint8_t(value | 1u << i);
        else if (c != '0' && c != 'L' && c != 'l')
            undefined = uint8_t(undefined | 1u << i);
    }
    if (inputsOpen_) e1 = value;
    if (const uint8_t fresh = uint8_t(undefined & ~undefinedNamed_); fresh && inputsOpen_) {
        undefinedNamed_ = uint8_t(undefinedNamed_ | fresh);
        std::string names;
        int count = 0;
        for (int i = 0; i < 8; ++i)
            if (fresh & 1u << i) names += std::string(count++ ? ", " : "") + "E1." + std::to_string(i);
        if (!note.empty()) note += "\n\n";
        note += std::string(count > 1 ? "Die Ausgänge " : "Der Ausgang ") + names + " der Schaltung " + Named() +
                (count > 1 ? " waren" : " war") + " unbestimmt (x) oder offen (z) und " +
                (count > 1 ? "werden" : "wird") +
                " als 0 gelesen. Ein Flipflop ohne Anfangswert bleibt x, bis ein Takt oder ein Rücksetzen ihn "
                "setzt (in Verilog: reg q = 0;). Jedes Bit wird dafür nur einmal genannt.";
    }
    return {CircuitStatus::Done, note};
}

std::string SimulatedCircuit::EndedText() {
    child_->WaitForEnd(kSendTimeoutMs);
    const ChildEnd end = child_->End();
    if (end.Signal != 0)
        return "Der Simulator der Schaltung " + Named() + " wurde von außen beendet (Signal " +
               std::to_string(end.Signal) + ").";
    if (end.Exited && end.Status == 0)
        return "Die simulierte Schaltung " + Named() + " hat sich selbst beendet ($finish oder $stop).";
    return "Der Simulator der Schaltung " + Named() + " endete mit dem Status " + std::to_string(end.Status) + ".";
}

void SimulatedCircuit::Close(CircuitSide side) { (side == CircuitSide::Outputs ? outputsOpen_ : inputsOpen_) = false; }

void SimulatedCircuit::Release() {
    if (child_) {
        // The wrapper ends at the end of its input, so a VCD is complete.
        child_->CloseInput();
        child_->WaitForEnd(kFinishMs);
        child_->Stop();
    }
    child_.reset();
    outputsOpen_ = inputsOpen_ = false;
    program_.clear();
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

std::string SimulatedCircuit::TakeOutput() {
    if (child_) output_ += child_->TakeOutput();
    return std::move(output_);
}

bool SimulatedCircuit::Test(std::string& text) {
    // compiled anew, in a folder of its own, whatever runs meanwhile
    SimulatedCircuit probe(host_, setting_);
    CompiledDesign design;
    std::string reason;
    if (!probe.Compile(design, reason)) {
        text = reason;
        return false;
    }
    text = "Übersetzt: " + setting_.File + "\nModul: " + design.Module + "\n";
    std::string inputs, outputs;
    for (const DesignPort& p : design.Ports) {
        std::string& list = p.Input ? inputs : outputs;
        if (!list.empty()) list += ", ";
        list += p.Name + (p.Width > 1 ? " [" + std::to_string(p.Width - 1) + ":0]" : "");
    }
    text += "Eingänge: " + (inputs.empty() ? std::string("keine") : inputs) + "\nAusgänge: " + outputs;
    if (!design.Warnings.empty()) text += "\n\nWarnungen:\n" + design.Warnings;
    return true;
}
