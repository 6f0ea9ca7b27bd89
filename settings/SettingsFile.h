#pragma once
// Settings.dat beside the executable: 17 checked records and a checksum.
#include <string>

#include "settings/SettingsRecord.h"

class Dialog;
class Host;

// Writes the record through a temporary file that replaces Settings.dat only
// when it was written completely, keeping the file's mode; a link is written
// through to its target. A file that may not be written is refused; in a
// folder without room for the temporary file a writable file is written in
// place. On failure "Fehler beim Speichern der Einstellungen" is shown in
// front of owner and the result is false.
bool SaveSettings(Host& host, Dialog* owner, const SettingsRecord& record);

// Full path of the settings file.
std::string SettingsFilePath(Host& host);
