#include "settings/SettingsFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Host.h"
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

SettingsLoad LoadSettingsFile(Host& host) {
    using Failure = SettingsReadResult::Failure;
    SettingsLoad load;
    std::string bytes;
    if (!ReadWholeFile(SettingsFilePath(host), bytes)) {
        load.Failure = SettingsLoadFailure::Open;
        return load;
    }
    load.Read = ReadSettingsBytes(bytes);
    switch (load.Read.failure) {
    case Failure::None: break;
    case Failure::Read: load.Failure = SettingsLoadFailure::Read; return load;
    case Failure::Invalid: load.Failure = SettingsLoadFailure::Invalid; return load;
    case Failure::Checksum: load.Failure = SettingsLoadFailure::Checksum; return load;
    }
    // Only runs of digits become items; everything else, the line break
    // taken before the text included, is dropped.
    load.LptItems = SplitAddressList(Cp1252ToUtf8(load.Read.lptText));
    load.GameportItems = SplitAddressList(Cp1252ToUtf8(load.Read.gameportText));
    const SettingsRecord& v = load.Read.values;
    // the order in which the icons are taken: the first index outside its table fails
    if (v.IconRegister1 >= kIconSetCount)
        load.Failure = SettingsLoadFailure::IconRegister1;
    else if (v.IconRegister3 >= kIconSetCount)
        load.Failure = SettingsLoadFailure::IconRegister3;
    else if (v.IconGameport >= kIconSetCount)
        load.Failure = SettingsLoadFailure::IconGameport;
    else if (v.MainIcon >= kMainIconCount)
        load.Failure = SettingsLoadFailure::MainIcon;
    return load;
}

std::string AddressListText(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += item + ' ';
    return text;
}

bool LoadSettingsRecord(Host& host, Dialog* owner, SettingsRecord& record) {
    const SettingsLoad load = LoadSettingsFile(host);
    if (load.Failure != SettingsLoadFailure::None) {
        ShowSettingsLoadFailure(host, owner, load.Failure);
        return false;
    }
    record = load.Read.values;
    record.LptAddresses = AddressListText(load.LptItems);
    record.GameportAddresses = AddressListText(load.GameportItems);
    return true;
}

void ShowSettingsLoadFailure(Host& host, Dialog* owner, SettingsLoadFailure failure) {
    const char* text = "";
    MsgIcon icon = MsgIcon::Warning;
    switch (failure) {
    case SettingsLoadFailure::None: return;
    case SettingsLoadFailure::Open:
        text = "Fehler beim Laden der Einstellungen";
        icon = MsgIcon::Error;
        break;
    case SettingsLoadFailure::Read:
        text = "Fehler beim Lesen der Einstellungen";
        icon = MsgIcon::Error;
        break;
    case SettingsLoadFailure::Invalid: text = "Die gelesenen Daten sind ungültig"; break;
    case SettingsLoadFailure::Checksum: text = "Die gelesenen Daten sind fehlerhaft"; break;
    case SettingsLoadFailure::IconRegister1: text = "Fehler bei der Iconauswahl des Register1"; break;
    case SettingsLoadFailure::IconRegister3: text = "Fehler bei der Iconauswahl des Register3"; break;
    case SettingsLoadFailure::IconGameport: text = "Fehler bei der Iconauswahl des Gameport Register"; break;
    case SettingsLoadFailure::MainIcon: text = "Fehler bei der Haupt-Iconauswahl"; break;
    }
    host.MessageBox(owner, text, "Fehler", icon);
}
