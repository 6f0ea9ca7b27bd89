// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A circuit without hardware: a design file (Verilog, VHDL, a truth table or
// Boolean terms) run by a real simulator as a child process. The twelve
// outputs drive the design's inputs a1 and a3, its output e1 is measured.
// Each cycle is one line to the simulator ("advance, set the inputs, advance
// by the pause, answer") and one line back (E1 and the simulated time).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "ports/Circuit.h"
#include "ports/Connection.h"

class Host;

enum class DesignKind : uint8_t { Unknown, Verilog, Vhdl, TruthTable, Terms };
// By the file's extension: .v, .vhd/.vhdl, .wt, .term (any case).
DesignKind DesignKindOf(const std::string& path);

// One port of the design's module, as the simulator elaborated it.
struct DesignPort {
    std::string Name;
    bool Input = true;  // else an output
    int Width = 1;
};

// What compiling a design found: the module chosen, its ports, the
// simulator's warnings.
struct CompiledDesign {
    std::string Module;
    std::vector<DesignPort> Ports;
    std::string Warnings;
};

class SimulatedCircuit : public Circuit {
public:
    SimulatedCircuit(Host& host, SimulationSetting setting);
    ~SimulatedCircuit() override;

    // The first side opened compiles the design (once per connection: a file
    // changed later is compiled by the next connection) and starts the
    // simulator. A refusal says in German what is wrong with the design, or
    // how to install the simulator.
    CircuitResult Open(CircuitSide side) override;
    // Kept until the measurement, which sends them with the time to advance.
    CircuitResult WriteOutputs(uint8_t a1, uint8_t a3) override;
    void SwitchOff() override;
    // One line to the simulator and its answer. x and z read 0 (a note names
    // them once); no answer within the reply timeout, the design's own end or
    // the simulator killed fail the measurement and end the simulator.
    // A note to say once (bits read as x or z, a gap cut) comes as the text of
    // a measurement that is done.
    CircuitResult MeasureInputs(uint8_t& e1) override;
    void Close(CircuitSide side) override;
    // Ends the simulator; nothing of it is left running.
    void Release() override;
    void NominalTime(uint32_t sinceLastMs, uint32_t pauseMs) override;

    // "Verbindung testen": compiles anew and describes the module, its ports
    // and the warnings; false with the first errors.
    bool Test(std::string& text);

    const SimulationSetting& Setting() const { return setting_; }
    // Where the simulator's VCD goes when the setting asks for one; empty:
    // beside the design, named as it with .vcd.
    void SetVcdPath(std::string path) { vcdPath_ = std::move(path); }
    std::string VcdPath() const;
    // The simulator's process while it runs (tests look for its end); 0 when none.
    int ProcessId() const { return child_ ? child_->ProcessId() : 0; }
    // What the design printed ($display) since the last call.
    std::string TakeOutput();

private:
    bool Compile(CompiledDesign& design, std::string& reason);
    bool Start(std::string& reason);
    CircuitResult Lost(std::string text);
    std::string Named() const;
    int64_t ClockNs();
    std::string EndedText();

    Host& host_;
    SimulationSetting setting_;
    std::string vcdPath_;
    std::string folder_;   // our temporary folder while compiled
    std::string program_;  // the compiled simulation
    DesignKind kind_ = DesignKind::Unknown;
    std::string vhdlTop_;
    std::unique_ptr<ChildProcess> child_;
    bool outputsOpen_ = false, inputsOpen_ = false;
    uint8_t a1_ = 0, a3_ = 0;
    bool nominal_ = false;
    uint64_t nominalGapNs_ = 0, nominalPauseNs_ = 0;
    int64_t writtenAt_ = 0, measuredAt_ = 0;
    bool measuredOnce_ = false;
    uint8_t undefinedNamed_ = 0;  // the E1 bits a note has named as x or z
    bool cutSaid_ = false;
    std::string lost_;  // why the simulator is gone, until the next measurement says so
    std::string output_;
};
