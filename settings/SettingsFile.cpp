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

bool WriteAll(std::FILE* f, const std::string& bytes) {
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// A settings file that is a link is written where the link leads, so the
// link stays.
bool FollowLinks(std::filesystem::path& p) {
    namespace fs = std::filesystem;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return !ec || ec == std::errc::no_such_file_or_directory;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return false;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return false;  // a loop of links
}

// Writes through a temporary file beside the target that replaces it only
// when complete, with the old file's mode. Without a temporary file (a folder
// we may not write to) a writable file is written in place. A file without
// any write bit is read-only for everyone: even a process that could write it
// anyway (root) leaves it alone.
bool WriteSettingsBytes(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    fs::path target = path;
    if (!FollowLinks(target)) return false;
    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    const bool exists = fs::exists(old);
    if (exists) {
        constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if (!fs::is_regular_file(old) || (old.permissions() & anyWrite) == fs::perms::none) return false;
        // Opening for update changes nothing and asks the system whether we may.
        std::FILE* probe = std::fopen(target.c_str(), "r+b");
        if (!probe) return false;
        std::fclose(probe);
    }

    const fs::path temp = target.string() + ".tmp";
    // Something else of that name (a folder, a link) is not ours to replace.
    const fs::file_status inTheWay = fs::symlink_status(temp, ec);
    std::FILE* f = fs::exists(inTheWay) && !fs::is_regular_file(inTheWay) ? nullptr : std::fopen(temp.c_str(), "wb");
    if (f) {
        bool ok = WriteAll(f, bytes);
        if (ok && exists) {
            fs::permissions(temp, old.permissions(), fs::perm_options::replace, ec);
            ok = !ec;
        }
        if (ok) {
            fs::rename(temp, target, ec);
            ok = !ec;
        }
        if (!ok) fs::remove(temp, ec);
        return ok;
    }
    if (!exists) return false;

    f = std::fopen(target.c_str(), "r+b");
    if (!f || !WriteAll(f, bytes)) return false;
    fs::resize_file(target, bytes.size(), ec);
    return !ec;
}

}  // namespace

std::string SettingsFilePath(Host& host) { return host.SettingsFolder() + "Settings.dat"; }

bool SaveSettings(Host& host, Dialog* owner, const SettingsRecord& record) {
    // The user's config folder may not exist yet; if it cannot be made, the write fails and says so.
    std::error_code folderError;
    std::filesystem::create_directories(host.SettingsFolder(), folderError);
    if (!WriteSettingsBytes(SettingsFilePath(host), FormatSettingsFile(record))) {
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
