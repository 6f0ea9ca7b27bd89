// SPDX-License-Identifier: GPL-3.0-or-later
// The truth table and the terms on arbitrary bytes (the first byte chooses
// which). Beyond not crashing or hanging: each gives a module or one message
// in the German frame, and a module always declares the ports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ports/DesignFrontEnds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const GeneratedVerilog g = data[0] & 1 ? TruthTableToVerilog(text, "datei.wt") : TermsToVerilog(text, "datei.term");
    if (g.Ok) {
        if (!g.ErrorText.empty() || g.Verilog.find("module quendrix_design(") == std::string::npos ||
            g.Verilog.find("output wire e1_7);") == std::string::npos ||
            g.Verilog.substr(g.Verilog.size() - 10) != "endmodule\n")
            std::abort();
    } else {
        const std::string_view frame = data[0] & 1 ? "Fehler in datei.wt, Zeile " : "Fehler in datei.term, Zeile ";
        if (!g.Verilog.empty() || g.ErrorText.compare(0, frame.size(), frame) != 0 ||
            g.ErrorText.find(", Spalte ") == std::string::npos)
            std::abort();
    }
    return 0;
}
