// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte code of the main dialog's action fuzzer, shared by the target and
// the seed writer. An input is one set-up byte, then actions: an operation
// byte (taken modulo kOpCount) and its argument bytes. Running out of bytes
// answers every open box with its first button, cancels every open file
// dialog and ends every open modal dialog with Abbrechen.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Drawing.h"
#include "res/ResourceIds.h"

namespace monkey {

// The set-up byte's bits.
enum Setup : uint8_t {
    kValidSettings = 1,   // a valid Settings.dat (the defaults, a short gameport loop limit)
    kBrokenSettings = 2,  // else: a Settings.dat with a bad checksum; neither: none
    kGameport = 4,        // a gameport answers at 513
    kCircuit = 8,         // a circuit loops the LPT at 888 back to the gameport
    kRefuseClaims = 16,   // the system refuses access to every port
    kStuckAxis = 32,      // axis X1 never ends its pulse (with kValidSettings only)
    kBoard = 64,          // Connection.txt names the scripted board (an Uno) on /dev/ttyACM0
    kChip = 128,          // else: it names the scripted GPIO chip (a Pi's header)
};

enum Op : uint8_t {
    kClick,     // control index (into the window's numbered controls)
    kClickHot,  // index into kHotClicks (other windows: as kClick)
    kSelect,    // combo index, item index (one past the last: none)
    kType,      // edit index, text index (kRawText: length, bytes)
    kList,      // mode, line, count
    kTime,      // index into kTimesMs
    kMenu,      // index into the main menu's commands, then About and Close of the system menu
    kAnswer,    // the innermost box, file dialog or modal dialog: which answer
    kKey,       // even: Enter, odd: Escape
    kClose,     // the window's close box
    kSimulate,  // "Ports simulieren" clicked
    kModeless,  // window index, then one action on that window
    // on the window's tables (table index first; rows and columns as shown):
    kCell,      // mode (click, Control, Shift, rows chosen by keys), row, column, count
    kEditCell,  // row, column, text index (as kType)
    kHeader,    // column
    kTableKey,  // index into kTableKeys, index into kKeyModifiers
    kOpCount
};

// Clicks that matter most on the main dialog, so a short input reaches far.
// Only appended to: seeds name them by index.
inline constexpr std::array<int, 30> kHotClicks = {
    IDC_MODE_OFF,
    IDC_MODE_AUTOMATIC,
    IDC_MODE_MANUAL,
    IDC_PATTERN_LOAD,
    IDC_PATTERN_RUN,
    IDC_PATTERN_STOP,
    IDC_PATTERN_ENDLESS,
    IDC_PATTERN_LIMITED,
    IDC_PROTOCOL_CREATE,
    IDC_PROTOCOL_RUN,
    IDC_PROTOCOL_STOP,
    IDC_PROTOCOL_WITH_PATTERN,
    IDC_PROTOCOL_WITHOUT_PATTERN,
    IDC_PROTOCOL_SYNCHRONOUS,
    IDC_PROTOCOL_OWN_CYCLE,
    IDC_VIEWER_LOAD,
    IDC_VIEWER_NEXT,
    IDC_VIEWER_PREVIOUS,
    IDC_VIEWER_FIRST,
    IDC_VIEWER_LAST,
    IDC_LIST_SAVE,
    IDC_LIST_SAVE_AS,
    IDC_LIST_CLEAR,
    IDC_A_PANEL,
    IDC_E_PANEL,
    IDC_A1_BIT0,
    IDC_A3_BIT0,
    IDC_INVERT_ALL_OUTPUTS,
    IDC_LIST_SUPPRESSED,
    IDC_PATTERN_CREATE,
};

inline constexpr std::array<int, 14> kTimesMs = {0, 1, 2, 3, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 3000};
// Virtual time one input may ask for in all, so each input runs briefly.
inline constexpr int64_t kTimeBudgetMs = 8000;

// Keys a table takes: moving, editing, and the editor's own (Ctrl+C, Ctrl+V,
// Ctrl+Z, Ctrl+Y, Space on a bit).
inline constexpr std::array<KeyCode, 22> kTableKeys = {
    KeyCode::Left,  KeyCode::Right,  KeyCode::Up,     KeyCode::Down,      KeyCode::PageUp, KeyCode::PageDown,
    KeyCode::Home,  KeyCode::End,    KeyCode::Delete, KeyCode::Backspace, KeyCode::Insert, KeyCode::Space,
    KeyCode::Enter, KeyCode::Escape, KeyCode::F2,     KeyCode('C'),       KeyCode('V'),    KeyCode('Z'),
    KeyCode('Y'),   KeyCode('X'),    KeyCode('A'),    KeyCode('5'),
};
inline constexpr std::array<unsigned, 4> kKeyModifiers = {Modifier::None, Modifier::Control, Modifier::Shift,
                                                          Modifier::Control | Modifier::Shift};

// Typed texts: numbers in and out of every range, empty, too long, non-digits.
inline constexpr std::array<std::string_view, 20> kTexts = {
    "",
    "0",
    "1",
    "5",
    "10",
    "50",
    "100",
    "500",
    "1000",
    "100000",
    "100001",
    "4294967296",
    "99999999999999999999999",
    "abc",
    "-1",
    "1a2",
    " 5",
    "888",
    "\xC3\xA4",
    "2147483647",
};
inline constexpr uint8_t kLongText = 20;  // 300 nines
inline constexpr uint8_t kRawText = 21;   // a length byte and that many bytes follow
inline constexpr uint8_t kTextChoices = 22;

// What a file dialog can be answered with. Files the target writes into its
// folder before each input, names that do not exist, a folder, a wrong
// extension, and cancel (index 0).
inline constexpr std::array<std::string_view, 18> kFileChoices = {
    "",               // cancel
    "muster.txt",     // a valid pattern
    "schnell.txt",    // a valid pattern with zero times and a jump back
    "kaputt.txt",     // a byte no pattern has
    "fehlwert.txt",   // a row without its time
    "sprung.txt",     // a next step past the last row
    "leer.txt",       // empty
    "protokoll.prt",  // a valid protocol
    "kaputt.prt",     // a bad character
    "kopf.prt",       // the header only
    "neu",            // a new name without extension
    "neu.prt",
    "neu.txt",
    "neu.xls",
    "ordner",      // a folder
    "fehlt.txt",   // does not exist
    "falsch.doc",  // the wrong extension
    "muster",      // a pattern named without its extension
};

// Answers of a modal dialog.
enum ModalAnswer : uint8_t { kModalOk, kModalCancel, kModalEnter, kModalEscape, kModalClose, kModalAnswers };

// Main dialog combo boxes and edits, for seeds: the index among the
// window's combo boxes and edits in template order is what kSelect and kType
// take; the seed writer looks them up in the template.

}  // namespace monkey
