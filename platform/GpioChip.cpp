// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/GpioChip.h"

#include <algorithm>

namespace {
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Names(const std::vector<const GpioChipInfo*>& chips) {
    std::string t;
    for (const auto* c : chips) t += (t.empty() ? "" : ", ") + c->Name;
    return t;
}
}  // namespace

int GpioNumberOfName(std::string_view name) {
    if (name.size() < 5 || name.substr(0, 4) != "GPIO" || (name.size() > 5 && name[4] == '0')) return -1;
    int n = 0;
    for (const char c : name.substr(4)) {
        if (c < '0' || c > '9' || n > 9999) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool IsRaspberryPiHeaderChip(const GpioChipInfo& chip) {
    return chip.Label == "pinctrl-bcm2835" || chip.Label == "pinctrl-bcm2711" || chip.Label == "pinctrl-rp1";
}

int GpioLineOfName(const GpioChipInfo& chip, std::string_view name) {
    const auto named = std::find(chip.LineNames.begin(), chip.LineNames.end(), name);
    if (named != chip.LineNames.end()) return int(named - chip.LineNames.begin());
    const int n = GpioNumberOfName(name);
    return IsRaspberryPiHeaderChip(chip) && n >= 0 && unsigned(n) < chip.LineCount ? n : -1;
}

bool IsGpioChipPathOrName(const std::string& wanted) {
    return wanted.find('/') != std::string::npos ||
           (StartsWith(wanted, "gpiochip") && AllDigits(wanted.substr(sizeof "gpiochip" - 1)));
}

const GpioChipInfo* FindGpioChip(const std::vector<GpioChipInfo>& chips, const std::string& wanted,
                                 std::string& reason) {
    std::vector<const GpioChipInfo*> byLabel, byLine, byNumber;
    for (const auto& c : chips) {
        if (c.Label == wanted) byLabel.push_back(&c);
        if (std::find(c.LineNames.begin(), c.LineNames.end(), wanted) != c.LineNames.end())
            byLine.push_back(&c);
        else if (GpioLineOfName(c, wanted) >= 0)
            byNumber.push_back(&c);  // a Pi whose kernel calls the line otherwise
    }
    const auto& found = !byLabel.empty() ? byLabel : !byLine.empty() ? byLine : byNumber;
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
        reason = "Mehrere GPIO-Chips passen zu „" + wanted + "“ (" + Names(found) +
                 "). Bitte den Chip mit seinem Namen wählen, etwa " + found.front()->Name + ".";
        return nullptr;
    }
    reason = "Kein GPIO-Chip heißt „" + wanted + "“ oder hat eine Leitung dieses Namens.";
    if (chips.empty()) {
        reason += " Das System meldet keinen GPIO-Chip, den dieser Benutzer öffnen darf.";
    } else {
        reason += " Gefunden:";
        for (const auto& c : chips) reason += "\n" + GpioChipTitle(c);
    }
    return nullptr;
}

std::string GpioChipTitle(const GpioChipInfo& chip) {
    return chip.Name + " (" + (chip.Label.empty() ? "ohne Bezeichnung" : chip.Label) + ", " +
           std::to_string(chip.LineCount) + (chip.LineCount == 1 ? " Leitung)" : " Leitungen)");
}

std::string GpioNoRightText(const std::string& path, const std::string& userName, bool groupExists, bool inGroup) {
    const std::string user = userName.empty() ? "BENUTZER" : userName;
    const std::string rule = "/etc/udev/rules.d/60-gpio.rules mit der Zeile\n"
                             "SUBSYSTEM==\"gpio\", KERNEL==\"gpiochip*\", GROUP=\"gpio\", MODE=\"0660\"\n"
                             "anlegen, dann sudo udevadm control --reload && sudo udevadm trigger";
    std::string t = "Kein Zugriff auf den GPIO-Chip " + path + ": Zugriff verweigert (EACCES).\n";
    if (!groupExists) {
        t += "Auf diesem System darf nur root die GPIO-Chips öffnen. Dafür eine Gruppe gpio anlegen und den "
             "Benutzer aufnehmen:\nsudo groupadd -f gpio && sudo usermod -aG gpio " +
             user + "\nund die Chips der Gruppe geben: " + rule + ", danach neu anmelden.";
    } else if (!inGroup) {
        t += "Benutzer in die Gruppe gpio aufnehmen: sudo usermod -aG gpio " + user + ", danach neu anmelden.";
    } else {
        t +=
            "Der Benutzer ist in der Gruppe gpio, der Chip gehört ihr aber nicht. Die Chips der Gruppe geben: " + rule +
            ".";
    }
    return t;
}
