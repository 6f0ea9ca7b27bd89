// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ConnectionFile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Host.h"

namespace {

// A real file is about a kilobyte; reading stops far above that, so a huge
// file cannot exhaust the memory.
constexpr size_t kMaxConnectionBytes = 64 * 1024;
// Firmata numbers pins 0-127.

struct KindName {
    ConnectionKind kind;
    std::string_view name;
};
constexpr KindName kKindNames[] = {
    {ConnectionKind::PcPorts, "pc-ports"},
    {ConnectionKind::Arduino, "arduino"},
    {ConnectionKind::GpioChip, "gpio-chip"},
};

std::string_view KindText(ConnectionKind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return kKindNames[0].name;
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

// The bit a key names after its prefix ("A1.0" -> 0, "E1.7" -> 19); -1: none.
int LineOfKey(std::string_view name) {
    for (int line = 0; line < kCircuitLines; ++line)
        if (name == CircuitLineName(line)) return line;
    return -1;
}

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
            if (!TakeLine(line)) return Fail(number, problem_);
        }
        if (!sawKind_) return Fail(0, "Die Angabe \"kind\" fehlt.");
        if (!Distinct()) return Fail(0, problem_);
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
            for (const KindName& k : kKindNames)
                if (value == k.name) {
                    setting_.Kind = k.kind;
                    sawKind_ = true;
                    return true;
                }
            return Refuse("Unbekannter Anschluss " + Quoted(value) + " (erwartet: pc-ports, arduino oder gpio-chip).");
        }
        if (key == "arduino.device") {
            setting_.Arduino.Device = value;
            return true;
        }
        if (key == "gpio.chip") {
            setting_.Gpio.Chip = value;
            return true;
        }
        if (key.starts_with("arduino.")) {
            const int bit = LineOfKey(std::string_view(key).substr(8));
            if (bit < 0) return Refuse("Unbekannter Schlüssel " + Quoted(key) + ".");
            const int pin = ParseArduinoPin(value);
            if (pin < 0)
                return Refuse("Ungültiger Pin " + Quoted(value) + " für " + key +
                              " (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15).");
            setting_.Arduino.Pins[size_t(bit)] = pin;
            return true;
        }
        if (key.starts_with("gpio.")) {
            const int bit = LineOfKey(std::string_view(key).substr(5));
            if (bit < 0) return Refuse("Unbekannter Schlüssel " + Quoted(key) + ".");
            setting_.Gpio.Lines[size_t(bit)] = value;
            return true;
        }
        return Refuse("Unbekannter Schlüssel " + Quoted(key) + ".");
    }

    // Two bits on one pin or line would drive each other.
    bool Distinct() {
        const auto& pins = setting_.Arduino.Pins;
        for (int a = 0; a < kCircuitLines; ++a)
            for (int b = a + 1; b < kCircuitLines; ++b) {
                if (pins[size_t(a)] == pins[size_t(b)])
                    return Refuse("Pin " + ArduinoPinFileText(pins[size_t(a)]) + " ist " + CircuitLineName(a) +
                                  " und " + CircuitLineName(b) + " zugeordnet.");
                const std::string& line = setting_.Gpio.Lines[size_t(a)];
                if (!line.empty() && line == setting_.Gpio.Lines[size_t(b)])
                    return Refuse("Die Leitung " + Quoted(line) + " ist " + CircuitLineName(a) + " und " +
                                  CircuitLineName(b) + " zugeordnet.");
            }
        return true;
    }

    ConnectionSetting setting_;
    std::set<std::string> seen_;
    bool sawKind_ = false;
    std::string problem_;
};

}  // namespace

std::string ConnectionFilePath(Host& host) { return host.SettingsFolder() + "Connection.txt"; }

std::string CircuitLineName(int line) {
    if (line < 8) return "A1." + std::to_string(line);
    if (line < 12) return "A3." + std::to_string(line - 8);
    return "E1." + std::to_string(line - 12);
}

std::string FormatConnectionFile(const ConnectionSetting& setting) {
    std::string text = "# Quendrix: der Anschluss der Schaltung (Fenster \"Anschluss\")\n";
    text += "kind=" + std::string(KindText(setting.Kind)) + "\n";
    text += "arduino.device=" + setting.Arduino.Device + "\n";
    for (int line = 0; line < kCircuitLines; ++line)
        text +=
            "arduino." + CircuitLineName(line) + "=" + ArduinoPinFileText(setting.Arduino.Pins[size_t(line)]) + "\n";
    text += "gpio.chip=" + setting.Gpio.Chip + "\n";
    for (int line = 0; line < kCircuitLines; ++line)
        text += "gpio." + CircuitLineName(line) + "=" + setting.Gpio.Lines[size_t(line)] + "\n";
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

bool SaveConnectionFile(Host& host, Dialog* owner, const ConnectionSetting& setting) {
    const std::string bytes = FormatConnectionFile(setting);
    // What could not be read back is not written: a line break in a device
    // name, two bits on one pin.
    const ConnectionParse check = ParseConnectionFile(bytes);
    if (!check.Ok) {
        host.MessageBox(owner, "Der Anschluss wurde nicht gespeichert:\n" + check.Problem, "Fehler", MsgIcon::Error);
        return false;
    }
    // The user's config folder may not exist yet; if it cannot be made, the write fails and says so.
    std::error_code folderError;
    std::filesystem::create_directories(host.SettingsFolder(), folderError);
    const bool written = WriteFileWhole(ConnectionFilePath(host), [&bytes](const FilePut& put) { return put(bytes); });
    if (!written) {
        host.MessageBox(owner, "Fehler beim Speichern des Anschlusses:\n" + ConnectionFilePath(host), "Fehler",
                        MsgIcon::Error);
        return false;
    }
    return true;
}
