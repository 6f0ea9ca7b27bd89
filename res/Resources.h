/*
 * Gives access to the window layouts, the main menu and the strings, with lookup by number for
 * dialogs and strings.
 */
#pragma once
#include <string>

#include "platform/Template.h"

const DialogTemplate& AboutDialogTemplate();
const DialogTemplate& MainDialogTemplate();
const DialogTemplate& CalibrateDialogTemplate();
const DialogTemplate& SettingsDialogTemplate();
const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate& MainMenuTemplate();
// String table; empty for an unknown number.
std::string LoadResourceString(int id);
