#include "settings/SettingsFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/CMainDialog.h"
#include "platform/Host.h"
#include "res/Resource.h"
#include "settings/SettingsFormat.h"

namespace {

// A real settings file is a few hundred bytes; reading stops here so that a
// huge file cannot exhaust the memory. The checksum lies far before it.
constexpr std::streamsize kMaxSettingsBytes = 64 << 20;

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    bytes.clear();
    char buf[4096];
    while (std::streamsize(bytes.size()) < kMaxSettingsBytes) {
        f.read(buf, sizeof buf);
        bytes.append(buf, size_t(f.gcount()));
        if (!f) break;
    }
    return !f.bad();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

std::string SettingsFilePath(Host& host) { return host.SettingsFolder() + "Settings.dat"; }

bool SaveSettings(Host& host, Dialog* owner, const SettingsRecord& record) {
    const std::string path = SettingsFilePath(host);
    const std::string temp = path + ".tmp";
    const std::string bytes = FormatSettingsFile(record);

    // The user's config folder may not exist yet; if it cannot be made, the write fails and says so.
    std::error_code folderError;
    std::filesystem::create_directories(host.SettingsFolder(), folderError);
    std::error_code ec;
    const bool written = WriteWholeFile(temp, bytes);
    if (written) std::filesystem::rename(temp, path, ec);
    if (!written || ec) {
        // Only a temp file that we created is removed: a directory of that name stays.
        if (std::filesystem::is_regular_file(temp, ec)) std::filesystem::remove(temp, ec);
        host.MessageBox(owner, "Fehler beim Speichern der Einstellungen", "Fehler", MsgIcon::Error);
        return false;
    }
    return true;
}

bool CMainDialog::LoadSettings() {
    using Failure = SettingsReadResult::Failure;
    std::string bytes;
    if (!ReadWholeFile(SettingsFilePath(GetHost()), bytes)) {
        MessageBox("Fehler beim Laden der Einstellungen", "Fehler", MsgIcon::Error);
        return false;
    }
    const SettingsReadResult read = ReadSettingsBytes(bytes);

    // The numeric fields take the file's values as they are read; the criterion
    // boxes follow once their record has passed its check.
    const SettingsRecord& v = read.values;
    for (int record = 1; record <= read.valuesRead; ++record) {
        switch (record) {
        case 1: DefaultPatternDuration = v.DefaultPatternDuration; break;
        case 2:
            DefaultPatternCriterion = v.DefaultPatternCriterion;
            if (read.recordsPassed >= 2) ComboSelect(IDC_PATTERN_CRITERION, DefaultPatternCriterion);
            break;
        case 3: DefaultProtocolDuration = v.DefaultProtocolDuration; break;
        case 4:
            DefaultProtocolCriterion = v.DefaultProtocolCriterion;
            if (read.recordsPassed >= 4) ComboSelect(IDC_PROTOCOL_CRITERION, DefaultProtocolCriterion);
            break;
        case 5: DefaultProtocolCycleMs = v.DefaultProtocolCycleMs; break;
        case 6:
        case 7: break;  // the texts wait until the whole file has passed
        case 8: PauseMs = v.PauseMs; break;
        case 9: GameportLoopLimit = v.GameportLoopLimit; break;
        case 10:
        case 11:
        case 12:
        case 13: GameportCalibration[record - 10] = v.GameportCalibration[record - 10]; break;
        case 14: IconRegister1 = v.IconRegister1; break;
        case 15: IconRegister3 = v.IconRegister3; break;
        case 16: IconGameport = v.IconGameport; break;
        case 17: MainIcon = v.MainIcon; break;
        default: break;
        }
    }

    switch (read.failure) {
    case Failure::None: break;
    case Failure::Read:
        MessageBox("Fehler beim Lesen der Einstellungen", "Fehler", MsgIcon::Error);
        return false;
    case Failure::Invalid:
        MessageBox("Die gelesenen Daten sind ungültig", "Fehler", MsgIcon::Warning);
        return false;
    case Failure::Checksum:
        MessageBox("Die gelesenen Daten sind fehlerhaft", "Fehler", MsgIcon::Warning);
        return false;
    }

    // Only runs of digits become items; everything else, the line break
    // taken before the text included, is dropped.
    auto fillList = [this](int combo, std::string& field, const std::string& taken) {
        ComboReset(combo);
        field.clear();
        for (const std::string& item : SplitAddressList(Cp1252ToUtf8(taken))) {
            ComboAdd(combo, item);
            field += item;
            field += ' ';
        }
    };
    fillList(IDC_LPT_ADDRESS, LptAddresses, read.lptText);
    fillList(IDC_GAMEPORT_ADDRESS, GameportAddresses, read.gameportText);

    if (!ApplyIconIndices()) {
        // The same order as ApplyIconIndices: the first index outside its table failed.
        const char* message = IconRegister1 >= kIconSetCount   ? "Fehler bei der Iconauswahl des Register1"
                              : IconRegister3 >= kIconSetCount ? "Fehler bei der Iconauswahl des Register3"
                              : IconGameport >= kIconSetCount  ? "Fehler bei der Iconauswahl des Gameport Register"
                                                               : "Fehler bei der Haupt-Iconauswahl";
        MessageBox(message, "Fehler", MsgIcon::Warning);
        return false;
    }

    UpdateData(false);
    return true;
}
