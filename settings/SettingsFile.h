#pragma once
// Settings.dat beside the executable: 17 checked records and a checksum.
#include <string>

#include "settings/SettingsRecord.h"

class Dialog;
class Host;

// Writes the record through a temporary file that replaces Settings.dat only
// when it was written completely. On any failure the old file stays as it was,
// "Fehler beim Speichern der Einstellungen" is shown in front of owner and the
// result is false.
bool SaveSettings(Host& host, Dialog* owner, const SettingsRecord& record);

// Full path of the settings file.
std::string SettingsFilePath(Host& host);
