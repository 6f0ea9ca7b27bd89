// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of a table control: column headers, rows of cell texts with
// marks, the current cell, the selected rows, the sort.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Drawing.h"

// A cell's look beyond its text: colours (for the whole cell, or only for
// some of its characters), and a note the host shows when the pointer rests
// on the cell (a problem the cell has).
struct CellMark {
    std::optional<Color> background;
    std::optional<Color> text;
    std::string note;
    std::vector<int> chars;  // positions of the characters the colours are for; empty: all
    bool operator==(const CellMark&) const = default;
};

struct TableRow {
    std::vector<std::string> cells;
    std::vector<CellMark> marks;  // empty: no cell marked
    int64_t data = 0;             // the dialog's own key; rows move when sorted
    bool selected = false;
};

struct TableState {
    std::vector<std::string> headers;
    std::vector<TableRow> rows;
    std::vector<char> editable;  // per column
    bool sortable = false;       // a header click sorts
    int sortColumn = -1;         // -1: in the order added
    bool sortAscending = true;
    int currentRow = -1;
    int currentColumn = -1;
};
