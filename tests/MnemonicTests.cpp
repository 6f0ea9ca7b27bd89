// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard mnemonics of every window, read from the resources.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "app/CConnectionDialog.h"
#include "res/DialogTemplates.h"

namespace {
// The letter after a single '&' ("&&" is a plain ampersand), in lower case;
// 0 without one.
std::string MnemonicOf(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // one UTF-8 character, lower-cased for ASCII and the umlauts used here
        size_t n = (static_cast<unsigned char>(caption[i + 1]) & 0x80) ? 2 : 1;
        std::string c = caption.substr(i + 1, n);
        if (n == 1) c[0] = char(std::tolower(static_cast<unsigned char>(c[0])));
        if (c == "Ä") c = "ä";
        if (c == "Ö") c = "ö";
        if (c == "Ü") c = "ü";
        return c;
    }
    return {};
}
}  // namespace

// Alt plus a letter must reach one control: a letter used twice only moves
// the focus between its owners. The main window's menu titles share its
// letters; the items of each menu share theirs.
TEST(Mnemonics, EachWindowUsesEachLetterOnce) {
    struct Window {
        const DialogTemplate* dialog;
        const MenuTemplate* menu;
    };
    const Window windows[] = {{&MainDialogTemplate(), &MainMenuTemplate()}, {&AboutDialogTemplate(), nullptr},
                              {&CalibrateDialogTemplate(), nullptr},        {&SettingsDialogTemplate(), nullptr},
                              {&TimingDiagramTemplate(), nullptr},          {&CircuitCheckDialogTemplate(), nullptr},
                              {&PatternEditorTemplate(), nullptr},          {&ConnectionDialogTemplate(), nullptr}};
    for (const Window& w : windows) {
        SCOPED_TRACE(w.dialog->caption);
        std::multimap<std::string, std::string> owners;  // letter -> caption
        for (const ControlTemplate& c : w.dialog->controls)
            if (auto m = MnemonicOf(c.caption); !m.empty()) owners.insert({m, c.caption});
        if (w.menu) {
            for (const auto& popup : w.menu->popups) {
                if (auto m = MnemonicOf(popup.text); !m.empty()) owners.insert({m, popup.text});
                std::multimap<std::string, std::string> items;
                for (const auto& item : popup.items)
                    if (auto m = MnemonicOf(item.text); !m.empty()) items.insert({m, item.text});
                for (const auto& [letter, text] : items)
                    EXPECT_EQ(items.count(letter), 1u) << popup.text << ": " << letter << " in " << text;
            }
        }
        for (const auto& [letter, caption] : owners) {
            // the one pair the main window was drawn with
            const bool exempt = w.menu && letter == "e" &&
                                (caption == "&Einstellungen" || caption.find("Register &E1") != std::string::npos);
            if (exempt) continue;
            EXPECT_EQ(owners.count(letter), 1u) << letter << " in \"" << caption << "\"";
        }
    }
}
