// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/FileIo.h"
#include "platform/Host.h"
#include "settings/SettingsFormat.h"

namespace {

// A real settings file is a few hundred bytes; reading stops here so that a
// huge file cannot exhaust the memory. The checksum lies far before it.
constexpr size_t kMaxSettingsBytes = 64 << 20;

// What is no regular file (a folder, a named pipe) does not open.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    return ReadRegularFile(path, [&bytes](std::string_view piece) {
        bytes.append(piece);
        return bytes.size() < kMaxSettingsBytes;
    });
}

// A file without any write bit is read-only for everyone: even a process
// that could replace it anyway (root) leaves it alone, and one we may not
// write is not replaced either. In a folder we may not
// write to, a writable file is written over in place.
bool WriteSettingsBytes(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status old = fs::status(path, ec);
    if (fs::exists(old)) {
        constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if (!fs::is_regular_file(old) || (old.permissions() & anyWrite) == fs::perms::none) return false;
        // Opening for update changes nothing and asks the system whether we may.
        std::FILE* probe = std::fopen(path.c_str(), "r+b");
        if (!probe) return false;
        std::fclose(probe);
    }
    return WriteFileWhole(
        path, [&bytes](const FilePut& put) { return put(bytes); }, WriteInPlace::WhenFolderIsClosed);
}

}  // namespace

std::string SettingsFilePath(Host& host) { return host.SettingsFolder() + "Settings.dat"; }

SaveResult SaveSettings(Host& host, const SettingsRecord& record) {
    // The user's config folder may not exist yet; if it cannot be made, the write fails and says so.
    std::error_code folderError;
    std::filesystem::create_directories(host.SettingsFolder(), folderError);
    if (!WriteSettingsBytes(SettingsFilePath(host), FormatSettingsFile(record)))
        return SaveResult::Fail("Fehler beim Speichern der Einstellungen");
    return {};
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

SettingsLoadFailure LoadSettingsRecord(Host& host, SettingsRecord& record) {
    const SettingsLoad load = LoadSettingsFile(host);
    if (load.Failure != SettingsLoadFailure::None) return load.Failure;
    record = load.Read.values;
    record.LptAddresses = AddressListText(load.LptItems);
    record.GameportAddresses = AddressListText(load.GameportItems);
    return SettingsLoadFailure::None;
}

SettingsLoadNote SettingsLoadFailureNote(SettingsLoadFailure failure) {
    const char* text = "";
    bool error = false;
    switch (failure) {
    case SettingsLoadFailure::None: return {};
    case SettingsLoadFailure::Open:
        text = "Fehler beim Laden der Einstellungen";
        error = true;
        break;
    case SettingsLoadFailure::Read:
        text = "Fehler beim Lesen der Einstellungen";
        error = true;
        break;
    case SettingsLoadFailure::Invalid: text = "Die gelesenen Daten sind ungültig"; break;
    case SettingsLoadFailure::Checksum: text = "Die gelesenen Daten sind fehlerhaft"; break;
    case SettingsLoadFailure::IconRegister1: text = "Fehler bei der Iconauswahl des Register1"; break;
    case SettingsLoadFailure::IconRegister3: text = "Fehler bei der Iconauswahl des Register3"; break;
    case SettingsLoadFailure::IconGameport: text = "Fehler bei der Iconauswahl des Gameport Register"; break;
    case SettingsLoadFailure::MainIcon: text = "Fehler bei der Haupt-Iconauswahl"; break;
    }
    return {text, error};
}
