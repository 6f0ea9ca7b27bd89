#pragma once
// Settings.dat beside the executable: 17 checked records and a checksum.
#include <string>

#include "settings/SettingsRecord.h"

class Dialog;
class Host;

// Writes the record; on a file that cannot be created shows
// "Fehler beim Speichern der Einstellungen" in front of owner and returns false.
bool SaveSettings(Host& host, Dialog* owner, const SettingsRecord& record);

// Full path of the settings file.
std::string SettingsFilePath(Host& host);
