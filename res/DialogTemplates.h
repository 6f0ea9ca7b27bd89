// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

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
const DialogTemplate& ConnectionDialogTemplate();
const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate& MainMenuTemplate();
// String table; empty for an unknown number.
std::string LoadResourceString(int id);
