// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a protocol loaded into the viewer, as values, and how the
// stepping buttons move through them.
#include <cstdint>
#include <vector>

#include "protocol/ProtocolFormat.h"

class ProtocolViewerLines {
public:
    void Clear() {
        A1.clear();
        A3.clear();
        E1.clear();
        LineNumber = 1;
    }
    // Takes the values of a file read completely.
    void Load(ProtocolReadResult& read) {
        A1 = std::move(read.a1);
        A3 = std::move(read.a3);
        E1 = std::move(read.e1);
        LineNumber = int(A1.size()) + 1;
    }
    int Count() const { return int(A1.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }

    // From current line c of n lines: the line each button goes to.
    static int Previous(int c, int n) { return c == 0 ? n - 1 : c - 1; }
    static int Next(int c, int n) { return c >= n - 1 ? 0 : c + 1; }
    static int First(int, int) { return 0; }
    static int Last(int, int n) { return n - 1; }

    std::vector<uint8_t> A1, A3, E1;  // one element per loaded line
    int LineNumber = 1;               // the line after the last one loaded
};
