// SPDX-License-Identifier: GPL-3.0-or-later
// The seed inputs of the action fuzzer: what the user-level tests do, written
// as action sequences (fuzz/Monkey.h). Run the target with
// QUENDRIX_MONKEY_WRITE_SEEDS=<folder> to write them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/CCircuitCheckDialog.h"
#include "app/CConnectionDialog.h"
#include "app/CPatternEditorDialog.h"
#include "fuzz/Monkey.h"
#include "res/DialogTemplates.h"

namespace {
using namespace monkey;

template <class C, class V>
uint8_t IndexOf(const C& c, const V& v) {
    const auto it = std::find(c.begin(), c.end(), v);
    if (it == c.end()) {
        std::fprintf(stderr, "seed names something the action set lacks\n");
        std::exit(1);
    }
    return uint8_t(it - c.begin());
}

std::vector<int> ControlsOf(const DialogTemplate& t, bool (*keep)(ControlKind)) {
    std::vector<int> ids;
    for (const auto& c : t.controls)
        if (c.id >= 0 && keep(c.kind)) ids.push_back(c.id);
    return ids;
}

class Seed {
public:
    explicit Seed(uint8_t setup) { b_.push_back(setup); }
    Seed& Answer(uint8_t k = 0) { return Put(kAnswer, {k}); }
    Seed& File(std::string_view name) { return Answer(IndexOf(kFileChoices, name)); }
    Seed& Modal(ModalAnswer a) { return Answer(a); }
    Seed& Click(int id) { return Put(kClickHot, {IndexOf(kHotClicks, id)}); }
    // A click on a control of the window in front, by its place in the template.
    Seed& ClickIn(const DialogTemplate& t, int id) {
        auto ids = ControlsOf(t, [](ControlKind) { return true; });
        return Put(kClick, {IndexOf(ids, id)});
    }
    Seed& Select(int id, uint8_t item) {
        auto ids = ControlsOf(MainDialogTemplate(),
                              [](ControlKind k) { return k == ControlKind::Combo || k == ControlKind::ComboList; });
        return Put(kSelect, {IndexOf(ids, id), item});
    }
    Seed& SelectIn(const DialogTemplate& t, int id, uint8_t item) {
        auto ids = ControlsOf(t, [](ControlKind k) { return k == ControlKind::Combo || k == ControlKind::ComboList; });
        return Put(kSelect, {IndexOf(ids, id), item});
    }
    Seed& Type(const DialogTemplate& t, int id, std::string_view text) {
        auto ids = ControlsOf(t, [](ControlKind k) { return k == ControlKind::Edit || k == ControlKind::Combo; });
        return Put(kType, {IndexOf(ids, id), IndexOf(kTexts, text)});
    }
    Seed& Type(int id, std::string_view text) { return Type(MainDialogTemplate(), id, text); }
    Seed& Time(int ms) { return Put(kTime, {IndexOf(kTimesMs, ms)}); }
    Seed& Menu(int command) {
        std::vector<int> commands;
        for (const auto& popup : MainMenuTemplate().popups)
            for (const auto& item : popup.items)
                if (item.command) commands.push_back(item.command);
        return Put(kMenu, {IndexOf(commands, command)});
    }
    Seed& Line(uint8_t k) { return Put(kList, {0, k, 0}); }
    // The next action is on an open window beside the main one (by its place
    // among them); the table actions act on its first table.
    Seed& In(uint8_t window) { return Put(kModeless, {window}); }
    Seed& Cell(uint8_t mode, uint8_t row, uint8_t column) { return Put(kCell, {0, mode, row, column, 0}); }
    Seed& EditCell(uint8_t row, uint8_t column, std::string_view text) {
        return Put(kEditCell, {0, row, column, IndexOf(kTexts, text)});
    }
    Seed& Header(uint8_t column) { return Put(kHeader, {0, column}); }
    Seed& TableKey(KeyCode key, unsigned modifiers = Modifier::None) {
        return Put(kTableKey, {0, IndexOf(kTableKeys, key), IndexOf(kKeyModifiers, modifiers)});
    }
    Seed& Simulate() { return Put(kSimulate, {}); }
    Seed& Close() { return Put(kClose, {}); }
    Seed& Escape() { return Put(kKey, {1}); }
    // Start: the warning box, then (without a valid Settings.dat) the load error.
    Seed& Started() {
        Answer();
        if (!(b_[0] & kValidSettings)) Answer();
        return *this;
    }
    // Both addresses chosen (888 and 513) with simulated ports.
    Seed& Ports() { return Started().Simulate().Select(IDC_LPT_ADDRESS, 1).Select(IDC_GAMEPORT_ADDRESS, 0); }
    // "Automatik" and a pattern loaded: its hint box, the file, the box that
    // says it worked or the two that say it did not.
    Seed& Loaded(std::string_view file = "muster.txt") {
        return Click(IDC_MODE_AUTOMATIC).Click(IDC_PATTERN_LOAD).Answer().File(file).Answer();
    }
    Seed& LoadFails(std::string_view file) { return Loaded(file).Answer(); }
    // "Protokoll erstellen": the hint, then the name.
    Seed& Protocol() { return Click(IDC_PROTOCOL_CREATE).Answer().File("neu.prt"); }
    const std::vector<uint8_t>& Bytes() const { return b_; }

private:
    Seed& Put(Op op, std::initializer_list<uint8_t> args) {
        b_.push_back(op);
        b_.insert(b_.end(), args);
        return *this;
    }
    std::vector<uint8_t> b_;
};

}  // namespace

int WriteMonkeySeeds(const std::string& folder) {
    const uint8_t valid = kValidSettings | kCircuit;
    const std::vector<std::pair<const char*, Seed>> seeds = {
        {"start-without-settings", Seed(0).Started().Time(100).Close()},
        {"start-broken-settings", Seed(kBrokenSettings).Started().Close()},
        {"pattern-run-stop", Seed(valid).Ports().Loaded().Click(IDC_PATTERN_RUN).Time(100).Click(IDC_PATTERN_STOP)},
        {"pattern-steps-limit", Seed(valid)
                                    .Ports()
                                    .Loaded("schnell.txt")
                                    .Select(IDC_PATTERN_CRITERION, 1)
                                    .Type(IDC_PATTERN_DURATION, "10")
                                    .Click(IDC_PATTERN_RUN)
                                    .Time(50)
                                    .Time(50)},
        {"pattern-passes-endless", Seed(valid)
                                       .Ports()
                                       .Loaded()
                                       .Select(IDC_PATTERN_CRITERION, 2)
                                       .Click(IDC_PATTERN_ENDLESS)
                                       .Click(IDC_PATTERN_RUN)
                                       .Time(200)
                                       .Click(IDC_MODE_OFF)},
        {"pattern-broken-files", Seed(valid)
                                     .Ports()
                                     .LoadFails("kaputt.txt")
                                     .LoadFails("fehlwert.txt")
                                     .LoadFails("sprung.txt")
                                     .LoadFails("leer.txt")},
        {"protocol-own-cycle", Seed(valid)
                                   .Ports()
                                   .Protocol()
                                   .Type(IDC_PROTOCOL_DURATION, "1")
                                   .Click(IDC_PROTOCOL_RUN)
                                   .Time(1000)
                                   .Time(200)
                                   .Answer()},
        {"protocol-lines", Seed(valid)
                               .Ports()
                               .Protocol()
                               .Select(IDC_PROTOCOL_CRITERION, 1)
                               .Type(IDC_PROTOCOL_DURATION, "5")
                               .Click(IDC_MODE_MANUAL)
                               .Click(IDC_A1_BIT0)
                               .Click(IDC_PROTOCOL_RUN)
                               .Time(500)
                               .Click(IDC_PROTOCOL_STOP)},
        {"protocol-with-pattern", Seed(valid)
                                      .Ports()
                                      .Loaded()
                                      .Protocol()
                                      .Click(IDC_PROTOCOL_WITH_PATTERN)
                                      .Click(IDC_PROTOCOL_SYNCHRONOUS)
                                      .Click(IDC_PROTOCOL_RUN)
                                      .Time(500)
                                      .Click(IDC_PROTOCOL_STOP)},
        {"protocol-without-pattern-hint", Seed(valid)
                                              .Ports()
                                              .Protocol()
                                              .Click(IDC_PROTOCOL_WITH_PATTERN)
                                              .Answer()
                                              .Click(IDC_PROTOCOL_RUN)
                                              .Time(200)
                                              .Close()},
        // on the scripted board and chip: a run, a reset, simulation, the end
        {"board-run-reset-exit", Seed(kValidSettings | kBoard)
                                     .Started()
                                     .Select(IDC_GAMEPORT_ADDRESS, 0)
                                     .Select(IDC_LPT_ADDRESS, 0)
                                     .Loaded()
                                     .Click(IDC_PATTERN_RUN)
                                     .Time(100)
                                     .Menu(ID_SETTINGS_RESET)
                                     .Select(IDC_LPT_ADDRESS, 0)
                                     .Click(IDC_MODE_MANUAL)
                                     .Click(IDC_A1_BIT0)
                                     .Simulate()
                                     .Menu(ID_PROGRAM_EXIT)},
        {"chip-run-exit", Seed(kValidSettings | kChip)
                              .Started()
                              .Select(IDC_GAMEPORT_ADDRESS, 0)
                              .Select(IDC_LPT_ADDRESS, 0)
                              .Loaded()
                              .Click(IDC_PATTERN_RUN)
                              .Time(100)
                              .Menu(ID_PROGRAM_EXIT)},
        {"connection-window", Seed(valid)
                                  .Started()
                                  .Menu(ID_SETTINGS_CONNECTION)
                                  .ClickIn(ConnectionDialogTemplate(), IDC_CONN_ARDUINO)
                                  .SelectIn(ConnectionDialogTemplate(), IDC_CONN_DEVICE, 0)
                                  .Modal(kModalOk)
                                  .Select(IDC_LPT_ADDRESS, 0)
                                  .Click(IDC_MODE_MANUAL)
                                  .Click(IDC_A1_BIT0)
                                  .Menu(ID_SETTINGS_CONNECTION)
                                  .ClickIn(ConnectionDialogTemplate(), IDC_CONN_GPIO)
                                  .Modal(kModalOk)
                                  .Select(IDC_LPT_ADDRESS, 0)
                                  .Click(IDC_MODE_MANUAL)
                                  .Click(IDC_A1_BIT0)
                                  .Menu(ID_SETTINGS_CONNECTION)
                                  .ClickIn(ConnectionDialogTemplate(), IDC_CONN_PC_PORTS)
                                  .Modal(kModalOk)
                                  .Close()},
        {"viewer", Seed(valid)
                       .Started()
                       .Click(IDC_VIEWER_LOAD)
                       .File("protokoll.prt")
                       .Click(IDC_VIEWER_NEXT)
                       .Click(IDC_VIEWER_LAST)
                       .Click(IDC_VIEWER_FIRST)
                       .Click(IDC_VIEWER_PREVIOUS)
                       .Line(1)
                       .Click(IDC_VIEWER_LOAD)},
        {"viewer-broken", Seed(valid).Started().Click(IDC_VIEWER_LOAD).File("kaputt.prt").Answer()},
        {"list-save", Seed(valid)
                          .Ports()
                          .Click(IDC_MODE_MANUAL)
                          .Click(IDC_A1_BIT0)
                          .Click(IDC_A3_BIT0)
                          .Click(IDC_LIST_SAVE_AS)
                          .File("neu.prt")
                          .Click(IDC_LIST_SAVE)
                          .Click(IDC_LIST_CLEAR)},
        {"register-panel", Seed(valid)
                               .Ports()
                               .Click(IDC_MODE_MANUAL)
                               .Click(IDC_INVERT_ALL_OUTPUTS)
                               .Click(IDC_A1_BIT0)
                               .Click(IDC_E_PANEL)
                               .Click(IDC_A_PANEL)
                               .Click(IDC_A_PANEL)},
        {"settings-ok",
         Seed(valid).Ports().Menu(ID_SETTINGS_EDIT).Type(SettingsDialogTemplate(), IDC_SET_PAUSE, "5").Modal(kModalOk)},
        {"settings-cancel-calibrate", Seed(valid)
                                          .Ports()
                                          .Menu(ID_SETTINGS_EDIT)
                                          .ClickIn(SettingsDialogTemplate(), IDC_SET_CALIBRATE)
                                          .Modal(kModalOk)
                                          .Modal(kModalCancel)},
        {"reset-defaults", Seed(valid)
                               .Ports()
                               .Loaded()
                               .Click(IDC_PATTERN_RUN)
                               .Menu(ID_SETTINGS_RESET)
                               .Ports()
                               .Menu(ID_SETTINGS_DEFAULTS)},
        {"exit-with-range", Seed(valid).Ports().Loaded().Type(IDC_PATTERN_DURATION, "0").Close().Answer()},
        {"pattern-form",
         Seed(valid).Ports().Click(IDC_MODE_AUTOMATIC).Click(IDC_PATTERN_CREATE).Answer().File("neu.xls").Answer()},
        {"claims-refused",
         Seed(valid | kRefuseClaims).Started().Select(IDC_LPT_ADDRESS, 1).Answer().Simulate().Answer()},
        {"timing-vcd", Seed(valid)
                           .Ports()
                           .Loaded()
                           .Click(IDC_PATTERN_RUN)
                           .Time(100)
                           .Menu(ID_PROTOCOL_TIMING)
                           .Menu(ID_PROTOCOL_VCD)
                           .File("neu")},
        {"editor-table", Seed(valid)
                             .Ports()
                             .Click(IDC_MODE_AUTOMATIC)
                             .Menu(ID_PATTERN_EDIT)
                             .In(0)
                             .EditCell(0, kEditorNext, "1")
                             .In(0)
                             .EditCell(0, kEditorValue, "5")
                             .In(0)
                             .EditCell(0, kEditorTime, "10")
                             .In(0)
                             .EditCell(1, kEditorNext, "0")
                             .In(0)
                             .EditCell(1, kEditorValue, "100")
                             .In(0)
                             .EditCell(1, kEditorTime, "5")
                             .In(0)
                             .Cell(0, 0, kEditorBit0)
                             .In(0)
                             .TableKey(KeyCode::Space)
                             .In(0)
                             .Cell(3, 0, kEditorNext)
                             .In(0)
                             .TableKey(KeyCode('C'), Modifier::Control)
                             .In(0)
                             .TableKey(KeyCode('V'), Modifier::Control)
                             .In(0)
                             .TableKey(KeyCode('Z'), Modifier::Control)
                             .In(0)
                             .TableKey(KeyCode('Y'), Modifier::Control)
                             .In(0)
                             .Header(kEditorValue)
                             .In(0)
                             .ClickIn(PatternEditorTemplate(), IDC_EDITOR_HAND_OVER)
                             .Answer()
                             .In(0)
                             .TableKey(KeyCode::Delete)
                             .In(0)
                             .Close()
                             .Answer()},
        {"check-table", Seed(valid)
                            .Ports()
                            .Menu(ID_PROTOCOL_CHECK)
                            .File("protokoll.prt")
                            .In(0)
                            .ClickIn(CircuitCheckDialogTemplate(), IDC_CHECK_START)
                            .Time(200)
                            .In(0)
                            .Header(CCircuitCheckDialog::kColumnMeasuredE1)
                            .In(0)
                            .Cell(0, 1, 1)
                            .In(0)
                            .TableKey(KeyCode::Up, Modifier::Shift)
                            .In(0)
                            .ClickIn(CircuitCheckDialogTemplate(), IDC_CHECK_ONLY_DIFFERING)
                            .Time(500)
                            .In(0)
                            .Header(CCircuitCheckDialog::kColumnLine)},
        {"about", Seed(valid).Started().Menu(ID_HELP_ABOUT).Modal(kModalOk).Escape()},
        // "Automatik" lets the run go on; a load that fails meets step ticks under its boxes
        {"load-fails-while-running", Seed(valid)
                                         .Ports()
                                         .Loaded()
                                         .Click(IDC_PATTERN_RUN)
                                         .Time(10)
                                         .Click(IDC_MODE_AUTOMATIC)
                                         .Click(IDC_PATTERN_LOAD)
                                         .Answer()
                                         .File("fehlwert.txt")
                                         .Time(20)
                                         .Answer()
                                         .Time(20)
                                         .Answer()
                                         .Time(20)},
    };
    std::filesystem::create_directories(folder);
    for (const auto& [name, seed] : seeds) {
        std::ofstream f(std::filesystem::path(folder) / name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(seed.Bytes().data()), std::streamsize(seed.Bytes().size()));
        if (!f) return 1;
    }
    return 0;
}
