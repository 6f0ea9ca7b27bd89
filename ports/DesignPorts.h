// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compiling a design for the simulated circuit: the compiler passes, what
// their output says in German, the module with an e1 port and its ports
// checked, and the wrapper that speaks the cycle's lines with the design.
#include <string>
#include <vector>

#include "ports/SimulatedCircuit.h"

class Host;

struct DesignCompiler {
    Host& host;
    std::string Folder;   // our temporary folder
    std::string File;     // the user's design
    std::string Named;    // its name in messages
    std::string VcdPath;  // where the simulator's VCD goes, when WriteVcd
    bool WriteVcd = false;
};

// What a missing tool (a compiler pass or the simulator) says: how to install it.
std::string SimulatorInstallText(const std::string& tool, const std::string& package);

// Verilog (or a truth table or terms, written as Verilog first) through
// iverilog: program is the compiled simulation for vvp.
bool CompileVerilog(const DesignCompiler& c, DesignKind kind, CompiledDesign& design, std::string& program,
                    std::string& reason);
// VHDL through ghdl (--std=08): top is the wrapper's unit for ghdl -r.
bool CompileVhdl(const DesignCompiler& c, CompiledDesign& design, std::string& program, std::string& top,
                 std::string& reason);

// A truth table or terms (text of file) as Verilog of the module
// quendrix_design; false with the front end's German message.
bool GenerateDesignVerilog(DesignKind kind, const std::string& text, const std::string& file, std::string& verilog,
                           std::string& reason);

// A module as the compiled simulation lists it.
struct ElaboratedModule {
    std::string Name;
    bool Root = true;  // not inside another module
    std::vector<DesignPort> Ports;
};
// The modules of iverilog's .vvp text, each once, in order.
std::vector<ElaboratedModule> ParseVvpModules(const std::string& vvp);
// The module with an e1 port (a top one before one inside a test bench);
// null with a German reason when none or several have one.
const ElaboratedModule* ChooseDesignModule(const std::vector<ElaboratedModule>& modules, const std::string& named,
                                           std::string& reason);
// The ports must be a1 [7:0], a3 [3:0] (inputs, each optional) and e1 [7:0]
// (output), or single bits a1_0 ... a3_3, e1_0 ... e1_7; false with a
// German reason naming the port.
bool CheckDesignPorts(const std::string& module, const std::vector<DesignPort>& ports, std::string& reason);

// A compiler's "file:line: text" (or "file:line:col: text") lines in German:
// "Fehler in zaehler.v, Zeile 3: syntax error". errors: the errors, else
// the warnings. source is shown as named.
std::string CompilerMessages(const std::string& output, const std::string& source, const std::string& named,
                             bool errors);

// The Verilog wrapper of module with these ports.
std::string VerilogWrapper(const std::string& module, const std::vector<DesignPort>& ports, const std::string& vcdPath);
