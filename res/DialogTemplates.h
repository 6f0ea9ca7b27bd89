// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/Template.h"

// The layout of every window: its controls, texts, sizes and menu.

// The program's name: the main window's caption and the caption of the
// boxes that carry the program's name.
inline constexpr char kProgramName[] = "Quendrix";

const DialogTemplate& AboutDialogTemplate();
const DialogTemplate& MainDialogTemplate();
const DialogTemplate& CalibrateDialogTemplate();
const DialogTemplate& SettingsDialogTemplate();
const DialogTemplate& TimingDiagramTemplate();
const DialogTemplate& CircuitCheckDialogTemplate();
const DialogTemplate& PatternEditorTemplate();
// The window "Anschluss", with one radio button per kind of connection in
// the order given (its control number and its text with the mnemonic).
struct RadioChoice {
    int id;
    std::string_view text;
};
DialogTemplate BuildConnectionTemplate(std::span<const RadioChoice> kinds);
const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate& MainMenuTemplate();
// String table; empty for an unknown number.
std::string LoadResourceString(int id);
