// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings.dat beside the executable: 17 checked records and a checksum.
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "settings/SettingsFormat.h"
#include "settings/SettingsRecord.h"

class Host;

// Writes the record through a temporary file that replaces Settings.dat only
// when it was written completely, keeping the file's mode; a link is written
// through to its target. A file that may not be written is refused; in a
// folder without room for the temporary file a writable file is written in
// place. A failure says "Fehler beim Speichern der Einstellungen" (for the
// caller's box, see app/SettingsBoxes.h).
SaveResult SaveSettings(Host& host, const SettingsRecord& record);

// Full path of the settings file.
std::string SettingsFilePath(Host& host);

// Why Settings.dat did not load, in the order the loader tests.
enum class SettingsLoadFailure {
    None,
    Open,      // the file cannot be opened
    Read,      // the reader stopped (see SettingsReadResult)
    Invalid,   // a check number does not complement its value
    Checksum,  // the total does not match
    IconRegister1,
    IconRegister3,
    IconGameport,
    MainIcon,  // an icon index outside its table
};

// Settings.dat as the loader takes it.
struct SettingsLoad {
    SettingsLoadFailure Failure = SettingsLoadFailure::None;
    // The values as far as they were read (Read.valuesRead, Read.recordsPassed).
    SettingsReadResult Read;
    // The address items, once the file has passed its checks.
    std::vector<std::string> LptItems, GameportItems;
};
SettingsLoad LoadSettingsFile(Host& host);

// What the box of a failed load says, and how: an error when the file could
// not be read, a warning when its values were refused. Empty for None.
struct SettingsLoadNote {
    std::string Text;
    bool Error = false;
};
SettingsLoadNote SettingsLoadFailureNote(SettingsLoadFailure failure);

// Items as the address fields hold them: each followed by a space.
std::string AddressListText(const std::vector<std::string>& items);

// The whole record from Settings.dat for a caller without the main window;
// a failure leaves record as it was and is returned for the caller to say.
SettingsLoadFailure LoadSettingsRecord(Host& host, SettingsRecord& record);
