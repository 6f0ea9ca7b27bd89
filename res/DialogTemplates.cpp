// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/DialogTemplates.h"

#include "platform/Host.h"
#include "res/IconTables.h"
#include "res/ResourceIds.h"

namespace {
using K = ControlKind;
using namespace Style;

ControlTemplate C(int id, K kind, std::string caption, int x, int y, int w, int h, unsigned style = None,
                  std::vector<std::string> items = {}, int image = 0) {
    return ControlTemplate{id, kind, std::move(caption), x, y, w, h, style, std::move(items), image};
}

DialogTemplate BuildMain() {
    DialogTemplate d;
    d.id = IDD_MAIN;
    d.caption = kProgramName;
    d.w = 496;
    d.h = 335;
    d.menu = &MainMenuTemplate();
    d.minimizeBox = true;
    auto& c = d.controls;
    c.push_back(C(-1, K::EtchedLine, "", 0, 0, 496, 1));

    // register panel
    c.push_back(C(-1, K::GroupBox, "Aktuelle Werte", 7, 4, 330, 124));
    c.push_back(
        C(IDC_A_PANEL, K::PushLikeCheckBox, "  Register &A1" + std::string(59, ' ') + "Register A3", 14, 15, 270, 12));
    for (int i = 0; i < 8; ++i)
        c.push_back(C(IDC_A1_BIT0 + i, K::IconButton, "", 14 + 22 * i, 29, 20, 20, Disabled, {}, IDI_ROUND_GREEN_OFF));
    for (int i = 0; i < 4; ++i)
        c.push_back(
            C(IDC_A3_BIT0 + i, K::IconButton, "", 196 + 22 * i, 29, 20, 20, Disabled, {}, IDI_ROUND_YELLOW_OFF));
    for (int i = 0; i < 12; ++i) {
        int x = i < 8 ? 14 + 22 * i : 196 + 22 * (i - 8);
        c.push_back(C(kOutputInvertBoxes[i], K::CheckBox, "", x + 6, 51, 10, 10, Disabled));
    }
    c.push_back(C(IDC_INVERT_ALL_OUTPUTS, K::PushLikeCheckBox, "Alle Invert.", 288, 29, 44, 20, Disabled));
    c.push_back(C(IDC_E_PANEL, K::PushLikeCheckBox, "  Register &E1", 14, 67, 174, 12));
    for (int i = 0; i < 8; ++i)
        c.push_back(C(kE1Buttons[i], K::IconButton, "", 14 + 22 * i, 81, 20, 20, Disabled, {}, IDI_ROUND_RED_OFF));
    for (int i = 0; i < 8; ++i)
        c.push_back(C(IDC_INVERT_INPUT_BIT0 + i, K::CheckBox, "", 20 + 22 * i, 103, 10, 10, Disabled));
    c.push_back(C(IDC_INVERT_ALL_INPUTS, K::PushLikeCheckBox, "Alle Invert.", 196, 81, 44, 20, Disabled));
    c.push_back(C(IDC_SIMULATE, K::CheckBox, "Ports simulieren", 256, 86, 76, 10));

    // viewer
    c.push_back(C(-1, K::GroupBox, "Protokollanzeige", 343, 4, 146, 86));
    c.push_back(C(IDC_VIEWER_LOAD, K::PushButton, "Protokoll laden", 350, 15, 132, 14));
    c.push_back(C(IDC_VIEWER_FIRST, K::PushButton, "|<<", 350, 33, 30, 14, Disabled));
    c.push_back(C(IDC_VIEWER_PREVIOUS, K::PushButton, "<<", 384, 33, 30, 14, Disabled));
    c.push_back(C(IDC_VIEWER_NEXT, K::PushButton, ">>", 418, 33, 30, 14, Disabled));
    c.push_back(C(IDC_VIEWER_LAST, K::PushButton, ">>|", 452, 33, 30, 14, Disabled));
    c.push_back(C(IDC_LABEL_REG1, K::Label, "Reg.1:", 350, 55, 30, 8, Disabled));
    c.push_back(C(IDC_SHOWN_REG1, K::Label, "0", 385, 53, 27, 12, Disabled | RightAlign | Sunken));
    c.push_back(C(IDC_LABEL_REG3, K::Label, "Reg.3:", 418, 55, 30, 8, Disabled));
    c.push_back(C(IDC_SHOWN_REG3, K::Label, "0", 455, 53, 27, 12, Disabled | RightAlign | Sunken));
    c.push_back(C(IDC_LABEL_REG13, K::Label, "Reg.1+3:", 350, 72, 34, 8, Disabled));
    c.push_back(C(IDC_SHOWN_REG13, K::Label, "0", 385, 70, 27, 12, Disabled | RightAlign | Sunken));
    c.push_back(C(IDC_LABEL_GAMEPORT, K::Label, "Gamep.:", 418, 72, 30, 8, Disabled));
    c.push_back(C(IDC_SHOWN_GAMEPORT, K::Label, "0", 455, 70, 27, 12, Disabled | RightAlign | Sunken));

    // addresses
    c.push_back(C(-1, K::GroupBox, "LPT Basisadresse", 343, 94, 71, 34));
    c.push_back(C(IDC_LPT_ADDRESS, K::ComboList, "", 350, 107, 57, 80, VScroll, {"632", "888", "908", "956"}));
    c.push_back(C(-1, K::GroupBox, "Gameport Adresse", 418, 94, 71, 34));
    c.push_back(C(IDC_GAMEPORT_ADDRESS, K::ComboList, "", 425, 107, 57, 80, VScroll, {"513", "544"}));

    // output signal
    c.push_back(C(-1, K::GroupBox, "Ausgangssignal", 7, 132, 60, 72));
    c.push_back(C(IDC_MODE_OFF, K::RadioButton, "Aus", 14, 146, 48, 10, Disabled | Group));
    c.push_back(C(IDC_MODE_AUTOMATIC, K::RadioButton, "Automatik", 14, 162, 50, 10, Disabled));
    c.push_back(C(IDC_MODE_MANUAL, K::RadioButton, "Manuell", 14, 178, 48, 10, Disabled));

    // pattern
    c.push_back(C(-1, K::GroupBox, "Ausgabemuster", 71, 132, 266, 72));
    c.push_back(C(IDC_PATTERN_LOAD, K::PushButton, "&Muster laden", 78, 144, 64, 14, Disabled | Group));
    c.push_back(C(IDC_PATTERN_CREATE, K::PushButton, "M&uster erstellen", 78, 162, 64, 14, Disabled));
    c.push_back(C(IDC_PATTERN_LABEL, K::Label, " Muster", 148, 146, 28, 8, Disabled));
    c.push_back(C(IDC_PATTERN_STATUS, K::Label, " NICHT GELADEN", 178, 144, 152, 12, Disabled | Sunken));
    c.push_back(C(IDC_PATTERN_LIMITED, K::RadioButton, "", 148, 164, 10, 10, Disabled | Group));
    c.push_back(C(IDC_PATTERN_ENDLESS, K::RadioButton, "endlos", 276, 164, 40, 10, Disabled));
    c.push_back(C(IDC_PATTERN_DURATION, K::Edit, "", 160, 162, 44, 13, Disabled | Group | DigitsOnly));
    c.push_back(C(IDC_PATTERN_CRITERION, K::ComboList, "", 208, 162, 62, 60, Disabled | VScroll,
                  {"Millisekunden", "Schritte", "Durchgänge"}));
    c.push_back(C(IDC_PATTERN_RUN, K::PushButton, "Aus&führen", 148, 182, 60, 14, Disabled));
    c.push_back(C(IDC_PATTERN_STOP, K::PushButton, "Stop&p", 212, 182, 60, 14, Disabled));

    // receive protocol
    c.push_back(C(-1, K::GroupBox, "Empfangsprotokollierung", 7, 208, 330, 120));
    c.push_back(C(IDC_PROTOCOL_CREATE, K::PushButton, "Proto&koll erstellen", 14, 220, 80, 14, Disabled | Group));
    c.push_back(C(IDC_PROTOCOL_RECORDING_LABEL, K::Label, " Aufzeichnung", 100, 223, 48, 8, Disabled));
    c.push_back(C(IDC_PROTOCOL_STATUS, K::Label, " NICHT ERSTELLT", 150, 220, 180, 12, Disabled | Sunken));
    c.push_back(
        C(IDC_PROTOCOL_WITHOUT_PATTERN, K::RadioButton, "ohne Ausgangsmuster", 14, 246, 100, 10, Disabled | Group));
    c.push_back(C(IDC_PROTOCOL_WITH_PATTERN, K::RadioButton, "mit Ausgangsmuster", 14, 262, 100, 10, Disabled));
    c.push_back(C(IDC_PROTOCOL_DURATION, K::Edit, "", 130, 244, 40, 13, Disabled | Group | DigitsOnly));
    c.push_back(
        C(IDC_PROTOCOL_CRITERION, K::ComboList, "", 174, 244, 60, 50, Disabled | VScroll, {"Sekunden", "Zeilen"}));
    c.push_back(C(IDC_PROTOCOL_LONG_LABEL, K::Label, "lang", 238, 246, 20, 8, Disabled));
    c.push_back(
        C(IDC_PROTOCOL_SYNCHRONOUS, K::RadioButton, "synchron zum Ausgabemuster", 130, 264, 120, 10, Disabled | Group));
    c.push_back(C(IDC_PROTOCOL_OWN_CYCLE, K::RadioButton, "im", 130, 280, 22, 10, Disabled));
    c.push_back(C(IDC_PROTOCOL_CYCLE, K::Edit, "", 154, 278, 40, 13, Disabled | Group | DigitsOnly));
    c.push_back(C(IDC_PROTOCOL_CYCLE_LABEL, K::Label, "ms Zyklus", 198, 280, 40, 8, Disabled));
    c.push_back(C(IDC_PROTOCOL_RUN, K::PushButton, "Ausfü&hren", 14, 306, 60, 14, Disabled));
    c.push_back(C(IDC_PROTOCOL_STOP, K::PushButton, "&Beenden", 80, 306, 60, 14, Disabled));

    // protocol list
    c.push_back(C(IDC_LIST_SUPPRESSED, K::PushLikeCheckBox, " &Register A1/3" + std::string(8, ' ') + "Register E1",
                  343, 134, 146, 12, Group));
    c.push_back(C(IDC_PROTOCOL_LIST, K::ListBox, "", 343, 148, 146, 156, VScroll));
    c.push_back(C(IDC_LIST_SAVE, K::PushButton, "&Speichern", 343, 310, 44, 14));
    c.push_back(C(IDC_LIST_SAVE_AS, K::PushButton, "Speicher&n unter", 390, 310, 56, 14));
    c.push_back(C(IDC_LIST_CLEAR, K::PushButton, "&Löschen", 449, 310, 40, 14));
    return d;
}

DialogTemplate BuildAbout() {
    DialogTemplate d;
    d.id = IDD_ABOUTBOX;
    d.caption = "Info über Quendrix";
    d.w = 249;
    d.h = 66;
    d.controls = {
        C(-1, K::Bitmap, "", 7, 7, 40, 40, None, {}, IDB_ABOUT),
        C(-1, K::Label, "Quendrix Version 1.0\n\nErproben digitaler Schaltungen\nam Parallelport und am Gameport", 54,
          10, 130, 48, None),
        C(IDOK, K::PushButton, "OK", 192, 7, 50, 14, Default | Group),
    };
    return d;
}

DialogTemplate BuildCalibrate() {
    DialogTemplate d;
    d.id = IDD_CALIBRATE;
    d.caption = "Gameport Kalibrierung";
    d.w = 496;
    d.h = 146;
    static const char* axes[4] = {" X1", " Y1", " X2", " Y2"};
    static const char* rows[4] = {"Maximalwert:", "Mittelwert:", "Minimalwert:", "Aktueller Wert:"};
    for (int a = 0; a < 4; ++a) {
        int x = 7 + 122 * a;
        d.controls.push_back(C(-1, K::GroupBox, axes[a], x, 4, 116, 112));
        const int* ids[4] = {kCalMax, kCalMid, kCalMin, kCalCur};
        for (int r = 0; r < 4; ++r) {
            d.controls.push_back(C(-1, K::Label, rows[r], x + 6, 15 + 25 * r, 100, 8));
            d.controls.push_back(C(ids[r][a], K::Label, "", x + 6, 24 + 25 * r, 104, 12, Sunken));
        }
    }
    d.controls.push_back(C(IDOK, K::PushButton, "OK", 7, 124, 60, 14, Group));
    d.controls.push_back(C(IDC_CAL_UPDATE, K::PushButton, "&Aktualisieren", 148, 124, 200, 14, Default));
    d.controls.push_back(C(IDCANCEL, K::PushButton, "Abbrechen", 429, 124, 60, 14));
    return d;
}

DialogTemplate BuildSettings() {
    DialogTemplate d;
    d.id = IDD_SETTINGS;
    d.caption = "Einstellungen";
    d.w = 363;
    d.h = 241;
    std::vector<std::string> mainIcons, iconSets;
    for (const auto& m : kMainIcons) mainIcons.push_back(m.name);
    for (const auto& i : kIconSets) iconSets.push_back(i.name);
    const std::string addressHint = "Die Adressen müssen Dezimal\neingegeben werden.\nDie einzelnen Adressen werden "
                                    "durch ein Leerzeichen getrennt.";
    // Icon combo boxes are drop-down lists: a typed text would save an index
    // of -1, which no file can load back.
    d.controls = {
        C(IDOK, K::PushButton, "&OK", 149, 198, 50, 14, Group),
        C(IDCANCEL, K::PushButton, "&Abbrechen", 149, 220, 50, 14),
        C(-1, K::Label, "Pause zwischen dem Ausgeben\nder Signale und dem Einlesen der Antwort:", 7, 7, 115, 25),
        C(IDC_SET_PAUSE, K::Edit, "", 7, 30, 40, 14, DigitsOnly),
        C(-1, K::Label, "ms", 49, 30, 10, 13),
        C(-1, K::Label, "Verwendetes Haupt-Icon:", 133, 7, 84, 8),
        C(IDC_SET_MAIN_ICON, K::ComboList, "", 133, 17, 83, 235, VScroll, mainIcons),
        C(-1, K::Label, "Anzahl der Schleifendurchläufe bis\nein Gameportfehler gemeldet wird:", 7, 50, 115, 17),
        C(-1, K::Label, "Icon-Register1:", 141, 34, 51, 8),
        C(IDC_SET_ICON_REG1, K::ComboList, "", 141, 45, 70, 152, VScroll, iconSets),
        C(-1, K::Label, "Icon-Register3:", 141, 61, 51, 8),
        C(IDC_SET_ICON_REG3, K::ComboList, "", 141, 72, 70, 152, VScroll, iconSets),
        C(-1, K::Label, "Icon-Gameport:", 141, 88, 52, 8),
        C(IDC_SET_ICON_GAMEPORT, K::ComboList, "", 141, 99, 70, 152, VScroll, iconSets),
        C(IDC_SET_LOOP_LIMIT, K::Edit, "", 7, 65, 107, 14, DigitsOnly),
        C(-1, K::Label, "Adressen des LPT's:", 232, 7, 65, 8),
        C(IDC_SET_LPT_ADDRESSES, K::Edit, "", 232, 17, 124, 60),
        C(-1, K::Label, addressHint, 232, 79, 98, 45),
        C(-1, K::Label, "Adressen des Gameports:", 232, 121, 84, 8),
        C(IDC_SET_GAMEPORT_ADDRESSES, K::Edit, "", 232, 130, 124, 60),
        C(-1, K::Label, addressHint, 232, 191, 98, 41),
        C(-1, K::Label, "Standardwert der Musterdauer:", 7, 87, 103, 8),
        C(IDC_SET_PATTERN_DURATION, K::Edit, "", 7, 95, 50, 14, DigitsOnly),
        C(-1, K::Label, "Standardauswahl des\nMusterabbruchkriteriums:", 7, 113, 84, 18),
        C(IDC_SET_PATTERN_CRITERION, K::Edit, "", 7, 130, 40, 14, DigitsOnly),
        C(-1, K::Label, "Standardwert der Protokolldauer:", 7, 149, 108, 8),
        C(IDC_SET_PROTOCOL_DURATION, K::Edit, "", 7, 157, 40, 14, DigitsOnly),
        C(-1, K::Label, "Standardauswahl des\nProtokollabbruchkriteriums:", 7, 175, 89, 16),
        C(IDC_SET_PROTOCOL_CRITERION, K::Edit, "", 7, 191, 40, 14, DigitsOnly),
        C(-1, K::Label, "Standard Protokoll Zykluszeit:", 7, 209, 96, 8),
        C(IDC_SET_PROTOCOL_CYCLE, K::Edit, "", 7, 219, 53, 14, DigitsOnly),
        C(-1, K::Label, "ms", 63, 223, 10, 8),
        C(IDC_SET_CALIBRATE, K::PushButton, "&Gameport kalibrieren", 130, 146, 89, 14, Default),
    };
    return d;
}

DialogTemplate BuildTimingDiagram() {
    DialogTemplate d;
    d.id = IDD_TIMING_DIAGRAM;
    d.caption = "Zeitdiagramm";
    d.w = 420;
    d.h = 240;
    d.resizable = true;
    // The drawing first: it takes the keys when the window opens.
    d.controls = {
        C(IDC_TIMING_DIAGRAM, K::Drawn, "", 0, 28, 420, 212),
        C(IDC_TIMING_SAVE_IMAGE, K::PushButton, "Als &Bild speichern...", 4, 5, 78, 14),
        C(-1, K::Label,
          "Linksklick: Cursor 1, Rechtsklick oder Umschalt+Klick: Cursor 2, Entf: Cursor löschen\n"
          "Klick auf A1, A3 oder E1 (oder ↑/↓ und Leertaste): Bits auf- und zuklappen; Busse in Hex\n"
          "N / Umschalt+N: nächste / vorige Zeile, die die Prüfung abweichend fand (rot markiert)",
          88, 1, 332, 26),
    };
    return d;
}

// The circuit check's result: one row per protocol line, beside the main window.
DialogTemplate BuildCircuitCheck() {
    DialogTemplate d;
    d.id = IDD_CIRCUIT_CHECK;
    d.caption = "Gegen die Schaltung prüfen";
    d.w = 330;
    d.h = 232;
    d.minimizeBox = true;
    d.controls = {
        C(IDC_CHECK_STATUS, K::Label, "", 7, 7, 316, 18),
        C(IDC_CHECK_LIST, K::Table, "", 7, 27, 316, 138, Sortable,
          {"Zeile", "A1", "A3", "E1 aufgezeichnet", "E1 gemessen", "Abweichende Bits"}),
        C(IDC_CHECK_SUMMARY, K::Label, "", 7, 169, 316, 10),
        C(IDC_CHECK_ONLY_DIFFERING, K::CheckBox, "Nur &abweichende Zeilen", 7, 185, 110, 10, Group),
        C(IDC_CHECK_PERIOD_LABEL, K::Label, "Zeilenabstand (ms):", 180, 186, 70, 8),
        C(IDC_CHECK_PERIOD, K::Edit, "", 253, 184, 70, 13, DigitsOnly),
        C(IDC_CHECK_START, K::PushButton, "&Starten", 7, 210, 70, 14, Default),
        C(IDC_CHECK_STOP, K::PushButton, "Sto&pp", 83, 210, 70, 14, Disabled),
        C(IDC_CHECK_SAVE_AS, K::PushButton, "Speichern &unter...", 159, 210, 80, 14, Disabled),
        C(IDCANCEL, K::PushButton, "Schließen", 253, 210, 70, 14),
    };
    return d;
}

// The pattern editor: the rows as a table (the step's number, its three cells
// and the value's twelve bits between value and time), row buttons on the
// right, the problem of the current row, the preview of one pass, file and
// hand-over buttons at the bottom.
DialogTemplate BuildPatternEditor() {
    DialogTemplate d;
    d.id = IDD_PATTERN_EDITOR;
    d.caption = "Muster bearbeiten";
    d.w = 560;
    d.h = 380;
    d.minimizeBox = true;
    std::vector<std::string> columns = {"Schritt", "Nächster Schritt", "Wert"};
    for (int b = 0; b < 12; ++b) columns.push_back(b < 8 ? "A1." + std::to_string(b) : "A3." + std::to_string(b - 8));
    columns.push_back("Zeit (ms)");
    d.controls = {
        C(IDC_EDITOR_FILE, K::Label, "", 7, 5, 466, 9),
        C(IDC_EDITOR_TABLE, K::Table, "", 7, 16, 466, 180, None, std::move(columns)),
        C(IDC_EDITOR_ADD_ROW, K::PushButton, "Zeile &anfügen", 480, 16, 73, 14),
        C(IDC_EDITOR_INSERT_ROW, K::PushButton, "Zeile &einfügen", 480, 33, 73, 14),
        C(IDC_EDITOR_REMOVE_ROWS, K::PushButton, "Zeile &löschen", 480, 50, 73, 14),
        C(IDC_EDITOR_MOVE_UP, K::PushButton, "Nach o&ben", 480, 70, 73, 14),
        C(IDC_EDITOR_MOVE_DOWN, K::PushButton, "Nach &unten", 480, 87, 73, 14),
        C(IDC_EDITOR_COPY, K::PushButton, "&Kopieren", 480, 107, 73, 14),
        C(IDC_EDITOR_PASTE, K::PushButton, "Ein&fügen", 480, 124, 73, 14),
        C(IDC_EDITOR_UNDO, K::PushButton, "&Rückgängig", 480, 144, 73, 14),
        C(IDC_EDITOR_REDO, K::PushButton, "Wiederh&olen", 480, 161, 73, 14),
        C(IDC_EDITOR_PROBLEM, K::Label, "", 7, 200, 546, 26),
        C(-1, K::Label, "Vorschau: ein Durchlauf des Musters", 7, 228, 546, 9),
        C(IDC_EDITOR_PREVIEW, K::Drawn, "", 7, 238, 546, 112),
        C(IDC_EDITOR_OPEN, K::PushButton, "&Öffnen...", 7, 358, 70, 14),
        C(IDC_EDITOR_SAVE_AS, K::PushButton, "&Speichern unter...", 83, 358, 80, 14),
        C(IDC_EDITOR_HAND_OVER, K::PushButton, "In das &Hauptfenster laden", 169, 358, 110, 14),
        C(IDCANCEL, K::PushButton, "Schließen", 483, 358, 70, 14),
    };
    return d;
}

// The connection to the circuit: the kind, its device or chip, and which pin
// or line carries each of the twenty bits.
}  // namespace

DialogTemplate BuildConnectionTemplate(std::span<const RadioChoice> kinds) {
    DialogTemplate d;
    d.id = IDD_CONNECTION;
    d.caption = "Anschluss";
    // one line per kind; the window was laid out for three
    const int dy = 13 * (int(kinds.size()) - 3);
    // below the device and the chip: the simulated circuit's design and its VCD
    const int sy = dy + 33;
    d.w = 300;
    d.h = 262 + sy;
    for (size_t i = 0; i < kinds.size(); ++i)
        d.controls.push_back(C(kinds[i].id, K::RadioButton, std::string(kinds[i].text), 7, 7 + 13 * int(i), 200, 10,
                               i == 0 ? Group : None));
    const ControlTemplate rest[] = {
        C(IDC_CONN_DEVICE_LABEL, K::Label, "Gerät des Arduino:", 7, 52 + dy, 66, 8, Group),
        C(IDC_CONN_DEVICE, K::Combo, "", 76, 50 + dy, 154, 80, VScroll),
        C(IDC_CONN_CHIP_LABEL, K::Label, "GPIO-Chip:", 7, 69 + dy, 66, 8),
        C(IDC_CONN_CHIP, K::Combo, "", 76, 67 + dy, 154, 80, VScroll),
        C(IDC_CONN_REFRESH, K::PushButton, "Neu s&uchen", 236, 50 + dy, 57, 14),
        C(IDC_CONN_DESIGN_LABEL, K::Label, "Entwu&rf:", 7, 86 + dy, 66, 8),
        C(IDC_CONN_DESIGN, K::Edit, "", 76, 84 + dy, 154, 13),
        C(IDC_CONN_DESIGN_CHOOSE, K::PushButton, "Datei &wählen...", 236, 84 + dy, 57, 14),
        C(IDC_CONN_DESIGN_VCD, K::CheckBox, "&VCD der Netze des Entwurfs beim Entwurf schreiben", 76, 102 + dy, 217,
          10),
        C(-1, K::Label, "Zuordnung der Bits:", 7, 88 + sy, 100, 8),
        C(IDC_CONN_MAPPING, K::Table, "", 7, 98 + sy, 186, 138, None, {"Bit", "Arduino-Pin", "GPIO-Leitung"}),
        C(IDC_CONN_HINT, K::Label,
          "Arduino: D0-D13 und A0-A7 (Uno, Nano) oder die Firmata-Nummer des Pins.\n\n"
          "GPIO-Chip: der Name der Leitung (z. B. GPIO17) oder ihre Nummer.\n\n"
          "Eine Zelle ändert sich durch Tippen oder Doppelklick.",
          199, 98 + sy, 94, 96),
        C(IDC_CONN_DEFAULTS, K::PushButton, "Standard&zuordnung", 199, 202 + sy, 94, 14),
        C(IDC_CONN_TEST, K::PushButton, "Verbindung &testen", 199, 222 + sy, 94, 14),
        C(-1, K::EtchedLine, "", 7, 242 + sy, 286, 1),
        C(IDOK, K::PushButton, "&Speichern", 177, 246 + sy, 56, 14, Default),
        C(IDCANCEL, K::PushButton, "Abbrechen", 237, 246 + sy, 56, 14),
    };
    d.controls.insert(d.controls.end(), std::begin(rest), std::end(rest));
    return d;
}

namespace {

MenuTemplate BuildMenu() {
    MenuTemplate m;
    m.id = IDR_MAINMENU;
    m.popups = {
        {"Programm", {{"Beenden", ID_PROGRAM_EXIT}}},
        {"&Einstellungen",
         {{"Reset", ID_SETTINGS_RESET},
          {"", 0},
          {"Manuelle Einstellungen", ID_SETTINGS_EDIT},
          {"Standardeinstellung", ID_SETTINGS_DEFAULTS},
          {"", 0},
          {"Ans&chluss...", ID_SETTINGS_CONNECTION}}},
        {"Mus&ter", {{"Muster &bearbeiten...", ID_PATTERN_EDIT}}},
        {"Pr&otokoll",
         {{"&Zeitdiagramm...", ID_PROTOCOL_TIMING},
          {"Als &VCD exportieren...", ID_PROTOCOL_VCD},
          {"Als VCD mit Registervektoren e&xportieren...", ID_PROTOCOL_VCD_VECTORS},
          {"Gegen die Schaltung &prüfen...", ID_PROTOCOL_CHECK}}},
        {"Hilfe", {{"Info über Quendrix...", ID_HELP_ABOUT}}},
    };
    return m;
}
}  // namespace

const DialogTemplate& AboutDialogTemplate() {
    static const DialogTemplate t = BuildAbout();
    return t;
}
const DialogTemplate& MainDialogTemplate() {
    static const DialogTemplate t = BuildMain();
    return t;
}
const DialogTemplate& CalibrateDialogTemplate() {
    static const DialogTemplate t = BuildCalibrate();
    return t;
}
const DialogTemplate& SettingsDialogTemplate() {
    static const DialogTemplate t = BuildSettings();
    return t;
}
const DialogTemplate& TimingDiagramTemplate() {
    static const DialogTemplate t = BuildTimingDiagram();
    return t;
}
const DialogTemplate& CircuitCheckDialogTemplate() {
    static const DialogTemplate t = BuildCircuitCheck();
    return t;
}
const DialogTemplate& PatternEditorTemplate() {
    static const DialogTemplate t = BuildPatternEditor();
    return t;
}
const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate* t :
         {&AboutDialogTemplate(), &MainDialogTemplate(), &CalibrateDialogTemplate(), &SettingsDialogTemplate(),
          &TimingDiagramTemplate(), &CircuitCheckDialogTemplate(), &PatternEditorTemplate()})
        if (t->id == id) return t;
    return nullptr;
}
const MenuTemplate& MainMenuTemplate() {
    static const MenuTemplate m = BuildMenu();
    return m;
}

std::string LoadResourceString(int id) {
    if (id == IDS_ABOUTBOX) return "&Info über Quendrix...";
    return {};
}
