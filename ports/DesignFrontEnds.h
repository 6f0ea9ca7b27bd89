// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Truth tables (*.wt) and Boolean terms (*.term) written as Verilog for the
// simulated circuit. The module is `quendrix_design` with scalar ports
// a1_0..a1_7, a3_0..a3_3 (inputs, all twelve declared) and e1_0..e1_7
// (outputs, all eight declared; a bit the file leaves out is driven 0).
// Both read in linear time without recursion; the README's section "Truth
// tables and Boolean terms" is the format's description for users.
#include <string>
#include <string_view>

struct GeneratedVerilog {
    bool Ok = false;
    std::string Verilog;    // the module, when Ok
    std::string ErrorText;  // German, when not Ok: "Fehler in NAME, Zeile L, Spalte C: ..."
};

// fileName names the file in the message; only its last path component is
// shown. Lines and columns count from 1, columns in characters (a tab is one).
GeneratedVerilog TruthTableToVerilog(std::string_view text, std::string_view fileName);
GeneratedVerilog TermsToVerilog(std::string_view text, std::string_view fileName);
