// SPDX-License-Identifier: GPL-3.0-or-later
// The main dialog on the test host, driven by a sequence of user actions read
// from the input (see fuzz/Monkey.h): clicks on every control, enabled or not,
// combo choices, typed texts, menu commands, virtual time, answers to boxes,
// file dialogs and modal dialogs, "Ports simulieren", the close box. While a
// box or dialog is open, the actions that follow happen under it, so ticks
// reach the program in the middle of a handler, and clicks too where the
// desktop lets them through (a box without owner blocks no window). After every action the invariants below are
// checked; a broken one aborts with what broke.
//
// QUENDRIX_MONKEY_TRACE=1 prints every action as it is carried out: run the
// target on one input to read a crash as a list of actions.
// QUENDRIX_MONKEY_WRITE_SEEDS=<folder> writes the seed inputs and exits.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CMainDialog.h"
#include "fuzz/Monkey.h"
#include "fuzz/MonkeyProbe.h"
#include "fuzz/ScriptedDevices.h"
#include "platform/Path.h"
#include "platform/testing/TestHost.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"
#include "settings/ConnectionFile.h"
#include "settings/SettingsFile.h"

int WriteMonkeySeeds(const std::string& folder);  // MonkeySeeds.cpp

namespace {

namespace fs = std::filesystem;
using namespace monkey;

bool gTrace = false;
std::string gFolder;                            // the target's own folder, with a trailing '/'
std::string gSettingsBytes;                     // a valid Settings.dat
std::string gBoardConnection, gChipConnection;  // Connection.txt naming the scripted board, the chip
constexpr int kMaxNesting = 12;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "\nQuendrix-Monkey: Invariante verletzt: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream f(gFolder + name, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// The folder as the last input left it: the program writes every file through
// a new name (a temporary file renamed, a new protocol), which changes the
// folder's time, so an unchanged time means unchanged files.
struct FolderStamp {
    timespec mtime{};
    uint8_t settings = 0xFF;
};
FolderStamp gStamp;

timespec FolderTime() {
    struct stat st {};
    if (stat(gFolder.c_str(), &st) != 0) return {};
    return st.st_mtim;
}

// The files a file dialog can be answered with, as they are before every input.
void MakeFiles(uint8_t setup) {
    const uint8_t settings = setup & (kValidSettings | kBrokenSettings | kBoard | kChip);
    const timespec now = FolderTime();
    if (now.tv_sec == gStamp.mtime.tv_sec && now.tv_nsec == gStamp.mtime.tv_nsec && settings == gStamp.settings) return;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(gFolder, ec)) fs::remove_all(e.path(), ec);
    WriteFile("muster.txt", "1\t1\t5\r\n2\t2\t5\r\n3\t260\t3\r\n0\t8\t2\r\n");
    WriteFile("schnell.txt", "1\t3\t0\r\n2\t4095\t1\r\n0\t0\t0\r\n");
    WriteFile("kaputt.txt", "1\t1\t5\r\n2\tx\t5\r\n");
    WriteFile("fehlwert.txt", "1\t1\t5\r\n0\t2\r\n");
    WriteFile("sprung.txt", "1\t1\t5\r\n7\t2\t5\r\n");
    WriteFile("leer.txt", "");
    WriteFile("protokoll.prt", "Register A1/3\tRegister E1\r\n10100000 0100\t10000001\r\n01100000 0000\t00000010\r\n"
                               "00000000 0000\t00000000\r\n");
    WriteFile("kaputt.prt", "Register A1/3\tRegister E1\r\n10100000 0100\t1000x001\r\n");
    WriteFile("kopf.prt", "Register A1/3\tRegister E1\r\n");
    fs::create_directory(gFolder + "ordner", ec);
    if (setup & kBoard)
        WriteFile("Connection.txt", gBoardConnection);
    else if (setup & kChip)
        WriteFile("Connection.txt", gChipConnection);
    if (setup & kValidSettings) {
        WriteFile("Settings.dat", gSettingsBytes);
    } else if (setup & kBrokenSettings) {
        std::string broken = gSettingsBytes;
        if (!broken.empty()) broken[0] = broken[0] == '1' ? '2' : '1';
        WriteFile("Settings.dat", broken);
    }
    gStamp = {FolderTime(), settings};
}

std::string Quote(const std::string& s, size_t max = 60) {
    std::string out;
    for (char c : s.substr(0, max)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (static_cast<unsigned char>(c) < 32)
            out += '?';
        else
            out += c;
    }
    if (s.size() > max) out += "...";
    return "\"" + out + "\"";
}

class Monkey;

// Every access to a port passes here first: with simulation on, none may.
class GuardedPorts : public PortIo {
public:
    GuardedPorts(PortIo& bus, Monkey& monkey) : bus_(bus), monkey_(monkey) {}
    uint8_t ReadPort(uint16_t port) override;
    void WritePort(uint16_t port, uint8_t value) override;
    bool Claim(PortUse use, uint16_t first, uint16_t count, std::string& reason) override {
        return bus_.Claim(use, first, count, reason);
    }
    void Release() override { bus_.Release(); }

private:
    void Check(const char* what, uint16_t port);
    PortIo& bus_;
    Monkey& monkey_;
};

class MonkeyHost : public TestHost {
public:
    MonkeyHost(const std::string& folder, Monkey& monkey) : TestHost(folder), monkey_(monkey), guarded_(bus, monkey) {}
    int MessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons) override;
    int RunModal(Dialog& dlg, Dialog* owner) override;
    std::optional<std::string> FileDialog(Dialog* owner, const FileDialogRequest& req) override;
    PortIo& Ports() override { return guarded_; }
    DeviceOpeners& Devices() override { return scripted; }
    ScriptedDevices scripted;

private:
    Monkey& monkey_;
    GuardedPorts guarded_;
};

class Monkey {
public:
    Monkey(const uint8_t* data, size_t size) : data_(data), size_(size), host_(gFolder, *this) {
        host_.SetProgramName(kProgramName);
        // Every end lets go of the board or chip with its outputs at 0; an
        // input that runs out only drops the window, which is no end.
        host_.scripted.onLetGoSet = [this](const std::string& what, unsigned outputs) {
            if (!dropping_) Fail(what + " losgelassen, Ausgänge noch gesetzt (" + std::to_string(outputs) + ")");
        };
        host_.scripted.onEvent = [this](const std::string& what) { Trace("(" + what + ")"); };
    }

    void Run() {
        const uint8_t setup = size_ ? data_[pos_++] : 0;
        MakeFiles(setup);
        // Coarse polling: a measurement takes a few reads instead of thousands.
        host_.bus.gameport.readCostNs = 50000;
        if (setup & kGameport) host_.bus.gameport.address = 513;
        if (setup & kCircuit) {
            host_.bus.gameport.address = 513;
            host_.bus.circuit.lptAddress = 888;
            host_.bus.circuit.answer = [](uint8_t data, uint8_t) { return data; };
        }
        if (setup & kRefuseClaims) host_.bus.refuseClaims = true;
        // Only with the short loop limit of the valid Settings.dat: under the
        // default limit one measurement would poll ten million times.
        if ((setup & kStuckAxis) && (setup & kValidSettings)) host_.bus.gameport.axisNs[0] = std::nullopt;
        if (gTrace)
            std::fprintf(stderr, "Start: Einstellungen %s, Gameport %s%s%s%s\n",
                         setup & kValidSettings    ? "gültig"
                         : setup & kBrokenSettings ? "kaputt"
                                                   : "fehlen",
                         setup & (kGameport | kCircuit) ? "513" : "keiner", setup & kCircuit ? ", Schaltung" : "",
                         setup & kRefuseClaims ? ", Zugriff verweigert" : "", setup & kStuckAxis ? ", X1 hängt" : "");
        if (gTrace && (setup & (kBoard | kChip)))
            std::fprintf(stderr, "Anschluss: %s\n", setup & kBoard ? "Board an /dev/ttyACM0" : "GPIO-Chip gpiochip0");

        main_ = std::make_unique<CMainDialog>(host_);
        host_.Open(*main_);  // the warning box: the first actions happen under it
        CheckInvariants();
        while (!main_->IsEnded() && More()) {
            Step(nullptr);
            CheckInvariants();
        }
        if (main_->IsEnded()) CheckEnded();
        Trace("Ende");
        dropping_ = !main_->IsEnded();
        main_.reset();
    }

    // ---- called by the host ----
    int OnMessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgButtons buttons) {
        Enter("Box " + Quote(caption) + " " + Quote(text) + (owner ? "" : " (ohne Besitzer)"));
        const Layer layer(layers_, owner ? Blocks::All : Blocks::Nothing);
        std::vector<int> answers;
        switch (buttons) {
        case MsgButtons::Ok: answers = {IDOK}; break;
        case MsgButtons::OkCancel: answers = {IDOK, IDCANCEL}; break;
        case MsgButtons::YesNo: answers = {IDYES, IDNO}; break;
        case MsgButtons::YesNoCancel: answers = {IDYES, IDNO, IDCANCEL}; break;
        }
        int answer = answers[0];
        for (;;) {
            if (!More()) break;
            if (Peek() % kOpCount == kAnswer) {
                ++pos_;
                answer = answers[Arg() % answers.size()];
                break;
            }
            Step(nullptr);
            CheckInvariants();
        }
        Leave("Antwort " + std::string(answer == IDOK       ? "OK"
                                       : answer == IDCANCEL ? "Abbrechen"
                                       : answer == IDYES    ? "Ja"
                                                            : "Nein"));
        return answer;
    }

    std::optional<std::string> OnFileDialog(Dialog* owner, const FileDialogRequest& req) {
        Enter(std::string(req.open ? "Öffnen" : "Speichern unter") + " ." + req.defaultExt);
        const Layer layer(layers_, owner ? Blocks::All : Blocks::Nothing);
        std::optional<std::string> result;
        const std::string folder = req.initialFolder.empty() ? gFolder : req.initialFolder;
        for (;;) {
            if (!More()) break;
            if (Peek() % kOpCount != kAnswer) {
                Step(nullptr);
                CheckInvariants();
                continue;
            }
            ++pos_;
            const std::string_view name = kFileChoices[Arg() % kFileChoices.size()];
            if (name.empty()) break;  // cancel
            std::string path = WithDefaultExtension(folder + std::string(name), req.defaultExt);
            std::error_code ec;
            if (fs::is_directory(path, ec) || (req.open && req.fileMustExist && !fs::exists(path, ec))) {
                Trace("  " + std::string(name) + ": bleibt offen");
                continue;
            }
            result = path;
            break;
        }
        Leave(result ? "Datei " + PathFileName(*result) : std::string("Abbrechen"));
        return result;
    }

    int OnRunModal(Dialog& dlg, Dialog* /*owner*/) {
        Enter("Dialog " + std::to_string(dlg.Template().id) + " " + Quote(dlg.Template().caption));
        const Layer layer(layers_, Blocks::AllButItself);
        modal_.push_back(&dlg);
        dlg.InitDialog();
        while (!dlg.IsEnded() && More()) {
            if (Peek() % kOpCount == kAnswer) {
                ++pos_;
                const uint8_t a = Arg() % kModalAnswers;
                static const char* const names[] = {"OK", "Abbrechen", "Enter", "Escape", "Schließen"};
                Trace(std::string("Dialog: ") + names[a]);
                switch (a) {
                case kModalOk: dlg.Click(IDOK); break;
                case kModalCancel: dlg.Click(IDCANCEL); break;
                case kModalEnter: dlg.PressKey(Dialog::Key::Enter); break;
                case kModalEscape: dlg.PressKey(Dialog::Key::Escape); break;
                default: dlg.Close(); break;
                }
            } else {
                Step(nullptr);
            }
            CheckInvariants();
        }
        if (!dlg.IsEnded()) dlg.EndDialog(IDCANCEL);
        modal_.pop_back();
        Leave("Ergebnis " + std::to_string(dlg.Result()));
        return dlg.Result();
    }

    void OnPortAccess(const char* what, uint16_t port) {
        if (main_ && !main_->IsEnded() && probe::SimulateOn(*main_))
            Fail(std::string("Port ") + std::to_string(port) + " " + what + " bei \"Ports simulieren\"");
    }

private:
    bool More() const { return pos_ < size_; }
    uint8_t Peek() const { return data_[pos_]; }
    uint8_t Arg() { return pos_ < size_ ? data_[pos_++] : 0; }

    void Trace(const std::string& line) {
        if (!gTrace) return;
        std::fprintf(stderr, "%6lld ms %*s%s\n", static_cast<long long>(host_.NowMs()), 2 * depth_, "", line.c_str());
    }
    void Enter(const std::string& what) {
        Trace(what + " {");
        if (++depth_ > kMaxNesting) Fail("mehr als " + std::to_string(kMaxNesting) + " Boxen und Dialoge ineinander");
    }
    void Leave(const std::string& how) {
        --depth_;
        Trace("} " + how);
    }

    Dialog& Target() { return modal_.empty() ? static_cast<Dialog&>(*main_) : *modal_.back(); }

    // What an open box or dialog keeps the user's hands off, as on the
    // desktop: one with an owner runs application-modal (every window waits,
    // only time passes until it is answered), a modal dialog leaves only
    // itself, a box without owner blocks nothing.
    enum class Blocks { Nothing, AllButItself, All };
    struct Layer {
        Layer(std::vector<Blocks>& layers, Blocks b) : layers_(layers) { layers_.push_back(b); }
        ~Layer() { layers_.pop_back(); }
        Layer(const Layer&) = delete;
        Layer& operator=(const Layer&) = delete;
        std::vector<Blocks>& layers_;
    };
    Blocks Blocked() const {
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
            if (*it != Blocks::Nothing) return *it;
        return Blocks::Nothing;
    }

    static std::string Describe(const Dialog& d, int id) {
        std::string s = std::to_string(id);
        if (d.Has(id)) {
            const auto& c = d.State(id);
            if (!c.tpl->caption.empty()) s += " " + Quote(c.tpl->caption, 30);
            if (!c.enabled) s += " (gesperrt)";
        }
        if (d.Template().id != IDD_MAIN) s = "[" + std::to_string(d.Template().id) + "] " + s;
        return s;
    }

    static std::vector<int> Controls(const Dialog& d, bool (*keep)(ControlKind)) {
        std::vector<int> ids;
        for (const auto& c : d.Controls())
            if (c.tpl->id >= 0 && keep(c.tpl->kind)) ids.push_back(c.tpl->id);
        return ids;
    }
    static bool Any(ControlKind) { return true; }
    static bool IsCombo(ControlKind k) { return k == ControlKind::Combo || k == ControlKind::ComboList; }
    static bool IsEdit(ControlKind k) { return k == ControlKind::Edit || k == ControlKind::Combo; }
    static bool IsList(ControlKind k) { return k == ControlKind::ListBox; }
    static bool IsTable(ControlKind k) { return k == ControlKind::Table; }

    // One action; window, when set, is the window it acts on.
    void Step(Dialog* window) {
        const uint8_t op = uint8_t(Arg() % kOpCount);
        Dialog& d = window ? *window : Target();
        const Blocks blocked = Blocked();
        const bool onMainOrOthers = op == kMenu || op == kSimulate || op == kModeless;
        if (op != kTime && op != kAnswer &&
            (blocked == Blocks::All || (blocked == Blocks::AllButItself && onMainOrOthers))) {
            Trace("(gesperrt, eine Box oder ein Dialog ist offen)");
            return;
        }
        switch (op) {
        case kClickHot:
            if (&d == main_.get()) {
                const int id = kHotClicks[Arg() % kHotClicks.size()];
                Trace("Klick " + Describe(d, id));
                d.Click(id);
                break;
            }
            [[fallthrough]];
        case kClick: {
            auto ids = Controls(d, Any);
            ids.push_back(IDOK);
            ids.push_back(IDCANCEL);
            const int id = ids[Arg() % ids.size()];
            Trace("Klick " + Describe(d, id));
            d.Click(id);
            break;
        }
        case kSelect: {
            const auto ids = Controls(d, IsCombo);
            const uint8_t which = Arg(), item = Arg();
            if (ids.empty()) break;
            const int id = ids[which % ids.size()];
            const int index = item % (d.ComboCount(id) + 1);
            Trace("Auswahl " + Describe(d, id) + " Eintrag " + std::to_string(index) +
                  (index < d.ComboCount(id) ? " " + Quote(d.ComboItem(id, index)) : std::string(" (keiner)")));
            d.SelectItem(id, index);
            break;
        }
        case kType: {
            const auto ids = Controls(d, IsEdit);
            const uint8_t which = Arg();
            const std::string text = Text();
            if (ids.empty()) break;
            const int id = ids[which % ids.size()];
            Trace("Tippen " + Describe(d, id) + " " + Quote(text));
            d.TypeText(id, text);
            break;
        }
        case kList: {
            const auto ids = Controls(d, IsList);
            const uint8_t mode = Arg() % 4, line = Arg(), count = Arg();
            if (ids.empty()) break;
            const int id = ids[0];
            const int n = d.ListCount(id);
            std::vector<int> lines;
            int caret = -1;
            if (mode == 0 && n > 0) {
                caret = line % n;
                lines = {caret};
            } else if (mode == 1 && n > 0) {
                const int first = line % n;
                for (int k = first; k < std::min(n, first + 1 + count % 8); ++k) lines.push_back(k);
                caret = lines.back();
            } else if (mode == 3) {
                for (int k = 0; k < n; ++k) lines.push_back(k);
                caret = n ? n - 1 : -1;
            }
            Trace("Liste " + Describe(d, id) + ": " + std::to_string(lines.size()) + " Zeilen, Zeile " +
                  std::to_string(caret));
            d.SetListSelection(id, lines, caret);
            break;
        }
        case kTime: {
            int64_t ms = kTimesMs[Arg() % kTimesMs.size()];
            ms = std::min(ms, budgetMs_);
            budgetMs_ -= ms;
            Trace("Zeit +" + std::to_string(ms) + " ms");
            host_.AdvanceMs(ms);
            break;
        }
        case kMenu: {
            std::vector<int> commands;
            for (const auto& popup : MainMenuTemplate().popups)
                for (const auto& item : popup.items)
                    if (item.command) commands.push_back(item.command);
            const size_t k = Arg() % (commands.size() + 2);
            if (k < commands.size()) {
                Trace("Menü " + std::to_string(commands[k]));
                main_->ChooseMenu(commands[k]);
            } else if (k == commands.size()) {
                Trace("Systemmenü Info");
                main_->ChooseSystemMenu(IDM_ABOUTBOX);
            } else {
                Trace("Systemmenü Schließen");
                main_->ChooseSystemMenu(SC_CLOSE);
            }
            break;
        }
        case kAnswer:
            Arg();  // nothing open here
            break;
        case kKey: {
            const bool enter = Arg() % 2 == 0;
            Trace(std::string("Taste ") + (enter ? "Enter" : "Escape") +
                  (&d == main_.get() ? "" : " [" + std::to_string(d.Template().id) + "]"));
            d.PressKey(enter ? Dialog::Key::Enter : Dialog::Key::Escape);
            break;
        }
        case kClose:
            Trace("Schließen [" + std::to_string(d.Template().id) + "]");
            d.Close();
            break;
        case kSimulate:
            Trace("Klick " + Describe(*main_, IDC_SIMULATE));
            main_->Click(IDC_SIMULATE);
            break;
        case kModeless: {
            const uint8_t which = Arg();
            if (host_.modelessOpen.empty() || window) break;
            Dialog* w = host_.modelessOpen[which % host_.modelessOpen.size()];
            Trace("Fenster " + std::to_string(w->Template().id) + ":");
            if (More()) Step(w);
            break;
        }
        case kCell: {
            const uint8_t which = Arg(), mode = Arg() % 4, row = Arg(), column = Arg(), count = Arg();
            const int id = TableOf(d, which);
            if (id < 0 || d.TableRowCount(id) == 0 || d.TableColumnCount(id) == 0) break;
            const int r = row % d.TableRowCount(id), c = column % d.TableColumnCount(id);
            static const char* const names[] = {"Klick", "Strg+Klick", "Umschalt+Klick", "Zeilen"};
            Trace(std::string(names[mode]) + " " + Describe(d, id) + " Zelle " + std::to_string(r) + "," +
                  std::to_string(c));
            if (mode < 3) {
                d.ClickCell(id, r, c, mode == 1 ? Modifier::Control : mode == 2 ? Modifier::Shift : Modifier::None);
                break;
            }
            std::vector<int> rows;
            for (int k = r; k < std::min(d.TableRowCount(id), r + 1 + count % 6); ++k) rows.push_back(k);
            d.SelectRows(id, rows, rows.back(), c);
            break;
        }
        case kEditCell: {
            const uint8_t which = Arg(), row = Arg(), column = Arg();
            const std::string text = Text();
            const int id = TableOf(d, which);
            if (id < 0 || d.TableRowCount(id) == 0 || d.TableColumnCount(id) == 0) break;
            const int r = row % d.TableRowCount(id), c = column % d.TableColumnCount(id);
            const bool taken = d.EditCell(id, r, c, text);
            Trace("Zelle " + Describe(d, id) + " " + std::to_string(r) + "," + std::to_string(c) + " " + Quote(text) +
                  (taken ? "" : " (nimmt keinen Text)"));
            break;
        }
        case kHeader: {
            const uint8_t which = Arg(), column = Arg();
            const int id = TableOf(d, which);
            if (id < 0 || d.TableColumnCount(id) == 0) break;
            const int c = column % d.TableColumnCount(id);
            Trace("Spaltenkopf " + Describe(d, id) + " " + std::to_string(c));
            d.ClickHeader(id, c);
            break;
        }
        case kTableKey: {
            const uint8_t which = Arg(), key = Arg(), mods = Arg();
            const int id = TableOf(d, which);
            if (id < 0) break;
            const KeyCode k = kTableKeys[key % kTableKeys.size()];
            const unsigned m = kKeyModifiers[mods % kKeyModifiers.size()];
            Trace("Taste " + std::to_string(int(k)) + " Umschalter " + std::to_string(m) + " " + Describe(d, id));
            d.KeyOn(id, k, m);
            break;
        }
        default: break;
        }
    }

    // A text to type: numbers in and out of every range, long, or raw bytes.
    std::string Text() {
        const uint8_t choice = uint8_t(Arg() % kTextChoices);
        if (choice < kTexts.size()) return std::string(kTexts[choice]);
        if (choice == kLongText) return std::string(300, '9');
        std::string text;
        const uint8_t n = Arg() % 16;
        for (uint8_t i = 0; i < n && More(); ++i) text += char(Arg());
        return text;
    }

    // The window's table by index; -1: it has none.
    static int TableOf(const Dialog& d, uint8_t which) {
        const auto ids = Controls(d, IsTable);
        return ids.empty() ? -1 : ids[which % ids.size()];
    }

    // What holds in every state, and what holds whenever nothing is open.
    void CheckInvariants() {
        const CMainDialog& d = *main_;
        if (d.IsEnded()) return;
        if (host_.bus.unclaimedAccesses) Fail("Zugriff auf einen Port, der nicht beansprucht wurde");
        if (host_.TimerArmed(d, ID_TIMER_PATTERN_STEP)) {
            const auto p = probe::Pattern(d);
            if (!p.loaded) Fail("Schritt-Timer läuft ohne geladenes Muster");
            if (p.nextSteps != p.values || p.values != p.times) Fail("Mustertabellen verschieden lang");
            if (p.cursor < 0 || size_t(p.cursor) >= p.nextSteps)
                Fail("Musterzeiger " + std::to_string(p.cursor) + " außerhalb von " + std::to_string(p.nextSteps) +
                     " Zeilen");
        }
        if (depth_ > 0) return;  // the rest may wait for the handler under the box
        const bool patternTimer =
            host_.TimerArmed(d, ID_TIMER_PATTERN_STEP) || host_.TimerArmed(d, ID_TIMER_PATTERN_DURATION);
        // "Automatik" lets a run go on behind a panel ready to load; "Aus" still stops it.
        if (patternTimer && (d.GetCheck(IDC_MODE_OFF) || !(d.IsEnabled(IDC_PATTERN_STOP) || d.IsEnabled(IDC_MODE_OFF))))
            Fail("Muster-Timer läuft, das Panel sagt \"Aus\" oder bietet kein Halt");
        const bool protocolTimer =
            host_.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE) || host_.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION);
        if (protocolTimer && !d.IsEnabled(IDC_PROTOCOL_STOP)) Fail("Protokoll-Timer läuft, \"&Beenden\" ist gesperrt");
        const bool open = probe::ProtocolFileIsOpen(d);
        CheckTables(d);
        for (Dialog* w : host_.modelessOpen) CheckTables(*w);
        if (const CPatternEditorDialog* e = probe::ShownEditor(d)) CheckEditor(*e);
        if (const CCircuitCheckDialog* c = probe::ShownCheckWindow(d)) CheckCheckWindow(d, *c);
        const bool panelRecords = d.GetText(IDC_PROTOCOL_STATUS) != " NICHT ERSTELLT";
        if (open != panelRecords)
            Fail(std::string("Protokolldatei ") + (open ? "offen" : "zu") + ", die Anzeige sagt " +
                 Quote(d.GetText(IDC_PROTOCOL_STATUS)));
    }

    // Every table of a window: rows as wide as the headers, the current cell
    // in the table or none, marks only on cells there are.
    static void CheckTables(const Dialog& w) {
        for (int id : Controls(w, IsTable)) {
            const TableState& t = w.Table(id);
            const std::string where = "Tabelle " + Describe(w, id);
            const int rows = int(t.rows.size()), columns = int(t.headers.size());
            for (const TableRow& r : t.rows)
                if (r.cells.size() != t.headers.size() || (!r.marks.empty() && r.marks.size() != r.cells.size()))
                    Fail(where + ": eine Zeile mit " + std::to_string(r.cells.size()) + " Zellen bei " +
                         std::to_string(columns) + " Spalten");
            if (t.currentRow < -1 || t.currentRow >= rows || t.currentColumn < -1 || t.currentColumn >= columns ||
                (t.currentRow < 0) != (t.currentColumn < 0))
                Fail(where + ": aktuelle Zelle " + std::to_string(t.currentRow) + "," +
                     std::to_string(t.currentColumn) + " außerhalb von " + std::to_string(rows) + "x" +
                     std::to_string(columns));
            if (t.sortColumn < -1 || t.sortColumn >= columns) Fail(where + ": nach einer Spalte sortiert, die fehlt");
        }
    }

    // The editor shows its pattern: one row per pattern row and the empty one
    // below, each cell as the pattern has it, the buttons as it allows.
    static void CheckEditor(const CPatternEditorDialog& w) {
        const PatternEditor& e = w.Editor();
        const int id = IDC_EDITOR_TABLE;
        if (size_t(w.TableRowCount(id)) != e.RowCount() + 1)
            Fail("Editor: " + std::to_string(w.TableRowCount(id)) + " Tabellenzeilen bei " +
                 std::to_string(e.RowCount()) + " Musterzeilen");
        if (w.CurrentRow() < 0 || size_t(w.CurrentRow()) > e.RowCount())
            Fail("Editor: aktuelle Zeile " + std::to_string(w.CurrentRow()) + " außerhalb");
        static constexpr int kShown[kPatternFieldCount] = {kEditorNext, kEditorValue, kEditorTime};
        for (size_t r = 0; r < e.RowCount(); ++r)
            for (int c = 0; c < kPatternFieldCount; ++c)
                if (w.TableCell(id, int(r), kShown[c]) != e.Cell(r, c))
                    Fail("Editor: Zelle " + std::to_string(r) + "," + std::to_string(kShown[c]) + " zeigt " +
                         Quote(w.TableCell(id, int(r), kShown[c])) + ", das Muster hat " + Quote(e.Cell(r, c)));
        if (w.IsEnabled(IDC_EDITOR_HAND_OVER) != e.Loadable())
            Fail(std::string("Editor: \"Übergeben\" ") +
                 (e.Loadable() ? "gesperrt, das Muster ist ladbar" : "frei, das Muster ist nicht ladbar"));
        if (w.IsEnabled(IDC_EDITOR_UNDO) != e.CanUndo() || w.IsEnabled(IDC_EDITOR_REDO) != e.CanRedo())
            Fail("Editor: Rückgängig oder Wiederholen anders als die Schritte");
    }

    // The check window lists the lines measured that its filter lets through;
    // a run it shows has the main dialog's line timer running.
    void CheckCheckWindow(const CMainDialog& d, const CCircuitCheckDialog& w) {
        size_t shown = 0;
        for (const CheckRow& row : w.Check().Result().Rows)
            if (!probe::CheckShowsOnlyDiffering(w) || !row.Agrees()) ++shown;
        if (size_t(w.TableRowCount(IDC_CHECK_LIST)) != shown)
            Fail("Prüffenster: " + std::to_string(w.TableRowCount(IDC_CHECK_LIST)) + " Zeilen gezeigt, " +
                 std::to_string(shown) + " gemessen und durch den Filter");
        if (w.Running() && !host_.TimerArmed(d, ID_TIMER_CHECK)) Fail("Prüfung läuft ohne ihren Zeilen-Timer");
        if (w.IsEnabled(IDC_CHECK_STOP) != w.Running() || (w.Running() && w.IsEnabled(IDC_CHECK_START)))
            Fail(std::string("Prüffenster: \"Start\"/\"Stopp\" passen nicht zu ") +
                 (w.Running() ? "einer laufenden" : "keiner laufenden") + " Prüfung");
    }

    // The window is closed: nothing of it may run on.
    void CheckEnded() {
        const CMainDialog& d = *main_;
        for (int id = ID_TIMER_PATTERN_STEP; id <= ID_TIMER_CHECK; ++id)
            if (host_.TimerArmed(d, id)) Fail("Timer " + std::to_string(id) + " läuft nach dem Schließen");
        if (probe::ProtocolFileIsOpen(d)) Fail("Protokolldatei nach dem Schließen offen");
        if (host_.scripted.BoardOutputs() || host_.scripted.ChipOutputs())
            Fail("Nach dem Schließen Ausgänge gesetzt: Board " + std::to_string(host_.scripted.BoardOutputs()) +
                 ", GPIO-Chip " + std::to_string(host_.scripted.ChipOutputs()));
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool dropping_ = false;
    int64_t budgetMs_ = kTimeBudgetMs;
    MonkeyHost host_;
    std::unique_ptr<CMainDialog> main_;
    std::vector<Dialog*> modal_;
    std::vector<Blocks> layers_;  // the boxes and dialogs open, innermost last
};

void GuardedPorts::Check(const char* what, uint16_t port) { monkey_.OnPortAccess(what, port); }
uint8_t GuardedPorts::ReadPort(uint16_t port) {
    Check("gelesen", port);
    return bus_.ReadPort(port);
}
void GuardedPorts::WritePort(uint16_t port, uint8_t value) {
    Check("geschrieben", port);
    bus_.WritePort(port, value);
}

int MonkeyHost::MessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgIcon,
                           MsgButtons buttons) {
    return monkey_.OnMessageBox(owner, text, caption, buttons);
}
int MonkeyHost::RunModal(Dialog& dlg, Dialog* owner) { return monkey_.OnRunModal(dlg, owner); }
std::optional<std::string> MonkeyHost::FileDialog(Dialog* owner, const FileDialogRequest& req) {
    return monkey_.OnFileDialog(owner, req);
}

void RemoveFolder() {
    std::error_code ec;
    if (!gFolder.empty()) fs::remove_all(gFolder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("QUENDRIX_MONKEY_WRITE_SEEDS")) std::exit(WriteMonkeySeeds(seeds));
    gTrace = std::getenv("QUENDRIX_MONKEY_TRACE") != nullptr;
    // In memory where there is such a folder: every input rewrites the files.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                            : fs::temp_directory_path();
    std::string pattern = (base / "quendrix-monkey-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    gFolder = pattern + "/";
    std::atexit(RemoveFolder);
    // A valid Settings.dat, written by the program's own code: the defaults
    // with a loop limit that ends a measurement of a stuck axis quickly.
    TestHost host(gFolder);
    SettingsRecord settings = SettingsRecord::Defaults();
    settings.GameportLoopLimit = 5000;
    if (!SaveSettings(host, settings).Ok()) {
        std::fputs("Settings.dat not written\n", stderr);
        std::exit(1);
    }
    std::ifstream f(gFolder + "Settings.dat", std::ios::binary);
    gSettingsBytes.assign(std::istreambuf_iterator<char>(f), {});
    ConnectionSetting board;
    board.Kind = ConnectionKind::Arduino;
    board.Arduino.Device = ScriptedDevices::kBoardPath;
    gBoardConnection = FormatConnectionFile(board);
    ConnectionSetting chip;
    chip.Kind = ConnectionKind::GpioChip;
    chip.Gpio.Chip = "gpiochip0";
    gChipConnection = FormatConnectionFile(chip);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Monkey(data, size).Run();
    return 0;
}
