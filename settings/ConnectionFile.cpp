// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ConnectionFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Host.h"
#include "ports/ConnectionKinds.h"

namespace {

// A real file is about a kilobyte; reading stops far above that, so a huge
// file cannot exhaust the memory.
constexpr size_t kMaxConnectionBytes = 64 * 1024;
// The names "kind" takes, as the table has them: "pc-ports, arduino oder gpio-chip".
std::string KindNamesText() {
    const auto kinds = ConnectionKinds();
    std::string text;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) text += i + 1 == kinds.size() ? " oder " : ", ";
        text += kinds[i].FileName;
    }
    return text;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

bool HasControlCharacter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

class Parser {
public:
    ConnectionParse Run(std::string_view bytes) {
        if (bytes.size() > kMaxConnectionBytes) return Fail(0, "Die Datei ist zu groß.");
        if (!IsUtf8(bytes)) return Fail(0, "Die Datei ist kein UTF-8-Text.");
        // Editors on Windows start a UTF-8 file with a byte order mark.
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        int number = 0;
        while (!bytes.empty()) {
            ++number;
            const size_t end = bytes.find('\n');
            std::string_view line = bytes.substr(0, end);
            bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on Windows
            if (line.empty() || line.front() == '#') continue;
            line_ = number;
            if (!TakeLine(line)) return Fail(number, problem_);
        }
        if (!sawKind_) return Fail(0, "Die Angabe \"kind\" fehlt.");
        if (auto failed = Settle()) return *failed;
        ConnectionParse result;
        result.Setting = setting_;
        return result;
    }

private:
    ConnectionParse Fail(int line, std::string problem) {
        ConnectionParse result;
        result.Ok = false;
        result.Line = line;
        result.Problem = line > 0 ? "Zeile " + std::to_string(line) + ": " + problem : std::move(problem);
        return result;
    }

    bool Refuse(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }

    bool TakeLine(std::string_view line) {
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return Refuse("\"Schlüssel=Wert\" erwartet, gelesen " + Quoted(line) + ".");
        const std::string key(line.substr(0, eq));
        const std::string_view value = line.substr(eq + 1);
        if (!seen_.insert(key).second) return Refuse("Der Schlüssel " + Quoted(key) + " ist doppelt angegeben.");
        if (HasControlCharacter(value)) return Refuse("Der Wert von " + Quoted(key) + " enthält ein Steuerzeichen.");
        if (key == "kind") {
            for (const ConnectionKindRow& k : ConnectionKinds())
                if (value == k.FileName) {
                    setting_.Kind = k.Kind;
                    sawKind_ = true;
                    return true;
                }
            return Refuse("Unbekannter Anschluss " + Quoted(value) + " (erwartet: " + KindNamesText() + ").");
        }
        for (const ConnectionKindRow& k : ConnectionKinds()) {
            if (k.KeyPrefix.empty() || key.size() <= k.KeyPrefix.size() || !key.starts_with(k.KeyPrefix) ||
                key[k.KeyPrefix.size()] != '.')
                continue;
            std::string problem;
            switch (k.TakeKey(setting_, std::string_view(key).substr(k.KeyPrefix.size() + 1), value, problem)) {
            case KeyTaken::Taken: return true;
            case KeyTaken::Unknown: return Refuse("Unbekannter Schlüssel " + Quoted(key) + ".");
            case KeyTaken::Bad: Defer(k.Kind, std::move(problem)); return true;
            }
        }
        return Refuse("Unbekannter Schlüssel " + Quoted(key) + ".");
    }

    // A bad value waits for the end: it makes the file bad only when its
    // kind is the one chosen. Another kind's settings fall back to their
    // defaults instead, so a bad wiring of the Arduino does not refuse the PC
    // ports. The first bad line of the file is the one named.
    void Defer(ConnectionKind kind, std::string problem) {
        for (const Deferred& d : deferred_)
            if (d.kind == kind) return;
        deferred_.push_back({kind, line_, std::move(problem)});
    }

    std::optional<ConnectionParse> Settle() {
        for (const Deferred& d : deferred_)
            if (d.kind == setting_.Kind) return Fail(d.line, d.problem);
        for (const ConnectionKindRow& k : ConnectionKinds()) {
            const bool bad =
                std::any_of(deferred_.begin(), deferred_.end(), [&k](const Deferred& d) { return d.kind == k.Kind; });
            std::string problem;
            if (!bad && (!k.CheckKeys || k.CheckKeys(setting_, problem))) continue;
            if (k.Kind == setting_.Kind) return Fail(0, problem);
            ResetKind(k);
        }
        return std::nullopt;
    }

    // A kind's keys back to what a file without them gives: the defaults'
    // keys, taken as a file would give them.
    void ResetKind(const ConnectionKindRow& k) {
        std::string text;
        k.FormatKeys(ConnectionSetting{}, text);
        for (std::string_view rest = text; !rest.empty();) {
            const size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            const size_t eq = line.find('=');
            const size_t from = k.KeyPrefix.size() + 1;
            std::string ignored;
            k.TakeKey(setting_, line.substr(from, eq - from), line.substr(eq + 1), ignored);
        }
    }

    struct Deferred {
        ConnectionKind kind;
        int line;
        std::string problem;
    };
    std::vector<Deferred> deferred_;
    int line_ = 0;

    ConnectionSetting setting_;
    std::set<std::string> seen_;
    bool sawKind_ = false;
    std::string problem_;
};

}  // namespace

std::string ConnectionFilePath(Host& host) { return host.SettingsFolder() + "Connection.txt"; }

std::string FormatConnectionFile(const ConnectionSetting& setting) {
    std::string text = "# Quendrix: der Anschluss der Schaltung (Fenster \"Anschluss\")\n";
    text += "kind=" + std::string(KindRow(setting.Kind).FileName) + "\n";
    for (const ConnectionKindRow& k : ConnectionKinds())
        if (k.FormatKeys) k.FormatKeys(setting, text);
    return text;
}

ConnectionParse ParseConnectionFile(std::string_view bytes) { return Parser().Run(bytes); }

ConnectionLoad LoadConnectionFile(Host& host) {
    namespace fs = std::filesystem;
    const std::string path = ConnectionFilePath(host);
    ConnectionLoad load;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return load;  // a first start

    std::string bytes;
    bool tooBig = false;
    const bool read = ReadRegularFile(path, [&](std::string_view piece) {
        if (bytes.size() + piece.size() > kMaxConnectionBytes) {
            tooBig = true;
            return false;
        }
        bytes.append(piece);
        return true;
    });
    const std::string tail = "\n\nEs werden die PC-Ports verwendet.";
    if (!read) {
        load.Result = ConnectionLoad::State::Unreadable;
        load.Reason = "Die Datei mit dem Anschluss kann nicht gelesen werden:\n" + path;
        load.Note = load.Reason + tail;
        return load;
    }
    const ConnectionParse parse =
        tooBig ? ConnectionParse{false, {}, 0, "Die Datei ist zu groß."} : ParseConnectionFile(bytes);
    if (!parse.Ok) {
        load.Result = ConnectionLoad::State::Bad;
        load.Reason = "Die Datei mit dem Anschluss ist fehlerhaft:\n" + path + "\n\n" + parse.Problem;
        load.Note = load.Reason + tail;
        return load;
    }
    load.Result = ConnectionLoad::State::Loaded;
    load.Setting = parse.Setting;
    return load;
}

SaveResult SaveConnectionFile(Host& host, const ConnectionSetting& setting) {
    const std::string bytes = FormatConnectionFile(setting);
    // What could not be read back is not written: a line break in a device
    // name, two bits on one pin.
    const ConnectionParse check = ParseConnectionFile(bytes);
    if (!check.Ok) return SaveResult::Fail("Der Anschluss wurde nicht gespeichert:\n" + check.Problem);
    // The user's config folder may not exist yet; if it cannot be made, the write fails and says so.
    std::error_code folderError;
    std::filesystem::create_directories(host.SettingsFolder(), folderError);
    const bool written = WriteFileWhole(ConnectionFilePath(host), [&bytes](const FilePut& put) { return put(bytes); });
    if (!written) return SaveResult::Fail("Fehler beim Speichern des Anschlusses:\n" + ConnectionFilePath(host));
    return {};
}
