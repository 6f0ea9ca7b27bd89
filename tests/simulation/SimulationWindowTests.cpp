// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated circuit as the user meets it in the windows: chosen in
// "Anschluss" with its file, tested, saved, and driven from the main window
// against the real Icarus Verilog.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/CConnectionDialog.h"
#include "settings/SettingsFile.h"
#include "tests/Fixture.h"

namespace {
// The simulators this test process runs now, found in /proc as its children.
int RunningSimulators() {
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (const dirent* e = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string pid, comm, state;
        int parent = 0;
        if (stat >> pid >> comm >> state >> parent && parent == getpid() && comm == "(vvp)") ++count;
    }
    closedir(proc);
    return count;
}

const char* kCounter = R"(// a 4-bit counter: A3.0 clocks, A3.1 resets
module zaehler(input [3:0] a3, output [7:0] e1);
  reg [3:0] q = 4'd0;
  always @(posedge a3[0] or posedge a3[1])
    if (a3[1]) q <= 4'd0; else q <= q + 4'd1;
  assign e1 = {4'b0, q};
endmodule
)";

class SimulationWindowTest : public MainDialogTest {
protected:
    void Choose(std::function<void(Dialog&)> script) {
        host.ScriptModal(IDD_CONNECTION, std::move(script));
        dlg->ChooseMenu(ID_SETTINGS_CONNECTION);
    }
    std::vector<std::string> Items(int combo) const {
        std::vector<std::string> items;
        for (int i = 0; i < dlg->ComboCount(combo); ++i) items.push_back(dlg->ComboItem(combo, i));
        return items;
    }
    int E1Shown() const {
        int value = 0;
        for (int i = 0; i < 8; ++i)
            if (dlg->GetIcon(kE1Buttons[i]) == IDI_ROUND_RED_ON) value |= 1 << i;
        return value;
    }
};
}  // namespace

TEST_F(SimulationWindowTest, ADesignIsChosenTestedSavedAndDrivenFromTheMainWindow) {
    const std::string design = folder + "zaehler.v";
    WriteFileBytes(design, kCounter);
    auto& d = Start();
    Choose([&](Dialog& w) {
        EXPECT_FALSE(w.IsEnabled(IDC_CONN_DESIGN));
        w.Click(IDC_CONN_SIMULATION);
        for (int id : {IDC_CONN_DESIGN, IDC_CONN_DESIGN_CHOOSE, IDC_CONN_DESIGN_VCD, IDC_CONN_TEST})
            EXPECT_TRUE(w.IsEnabled(id)) << id;
        EXPECT_FALSE(w.IsEnabled(IDC_CONN_MAPPING));  // no wiring to a simulation
        host.fileAnswers.push_back(design);
        w.Click(IDC_CONN_DESIGN_CHOOSE);
        EXPECT_EQ(w.GetText(IDC_CONN_DESIGN), design);
        w.Click(IDC_CONN_TEST);
        EXPECT_EQ(LastBox().caption, "Verbindung testen");
        EXPECT_EQ(LastBox().icon, MsgIcon::Information);
        EXPECT_EQ(LastBox().text, "Übersetzt: " + design + "\nModul: zaehler\nEingänge: a3 [3:0]\nAusgänge: e1 [7:0]");
        w.Click(IDOK);
    });
    const std::string saved = ReadFileBytes(folder + "Connection.txt");
    EXPECT_NE(saved.find("\nkind=simulated-circuit\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nsimulation.file=" + design + "\nsimulation.reply-ms=2000\n"), std::string::npos) << saved;
    EXPECT_EQ(RunningSimulators(), 0);  // testing compiled only

    EXPECT_EQ(Items(IDC_LPT_ADDRESS), std::vector<std::string>{"zaehler.v (a1, a3)"});
    EXPECT_EQ(Items(IDC_GAMEPORT_ADDRESS), std::vector<std::string>{"zaehler.v (e1)"});
    d.SelectItem(IDC_LPT_ADDRESS, 0);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    EXPECT_EQ(RunningSimulators(), 1);
    d.Click(IDC_MODE_MANUAL);
    for (int n = 1; n <= 3; ++n) {
        d.Click(IDC_A3_BIT0);  // the clock's rising edge
        EXPECT_EQ(E1Shown(), n);
        d.Click(IDC_A3_BIT0);
        EXPECT_EQ(E1Shown(), n);
    }
    d.Click(IDC_A3_BIT0 + 1);  // reset
    EXPECT_EQ(E1Shown(), 0);
    EXPECT_TRUE(host.bus.Writes().empty());  // no PC port is touched

    // another connection ends the simulator
    Choose([](Dialog& w) {
        w.Click(IDC_CONN_PC_PORTS);
        w.Click(IDOK);
    });
    EXPECT_EQ(RunningSimulators(), 0);
}

TEST_F(SimulationWindowTest, ADesignWithAnErrorIsSaidByTheTestAndWhenChosen) {
    const std::string design = folder + "kaputt.v";
    WriteFileBytes(design, "module m(input [7:0] a1, output [7:0] e1)\n  assign e1 = a1\nendmodule\n");
    auto& d = Start();
    Choose([&](Dialog& w) {
        w.Click(IDC_CONN_SIMULATION);
        w.TypeText(IDC_CONN_DESIGN, design);
        w.Click(IDC_CONN_TEST);
        EXPECT_EQ(LastBox().icon, MsgIcon::Error);
        EXPECT_EQ(LastBox().text, "Fehler in kaputt.v, Zeile 2: syntax error");
        w.TypeText(IDC_CONN_DESIGN, "");
        w.Click(IDOK);  // no file: the window stays and says so
        EXPECT_EQ(LastBox().text.rfind("Keine Entwurfsdatei für die simulierte Schaltung gewählt", 0), 0u);
        w.TypeText(IDC_CONN_DESIGN, design);
        w.Click(IDOK);
    });
    const size_t before = BoxCount();
    d.SelectItem(IDC_LPT_ADDRESS, 0);
    ASSERT_EQ(BoxCount(), before + 1);
    EXPECT_EQ(LastBox().text.rfind("Fehler in kaputt.v, Zeile 2: syntax error", 0), 0u) << LastBox().text;
    EXPECT_EQ(RunningSimulators(), 0);
}

TEST_F(SimulationWindowTest, UndefinedBitsAreNamedOnceAndADesignThatHangsStopsThePattern) {
    // z is never set: x for ever; A3.0 rising three times makes it spin
    const std::string design = folder + "haengt.v";
    WriteFileBytes(design, R"(module h(input [3:0] a3, output [7:0] e1);
  reg [3:0] q = 4'd0;
  reg z;
  reg [1:0] n = 2'd0;
  reg x = 1'b0;
  always @(posedge a3[0]) begin q <= 4'd5; n <= n + 2'd1; end
  always @(n) if (n == 2'd3) forever x = ~x;
  assign e1 = {3'b0, z, q};
endmodule
)");
    WriteFileBytes(folder + "Connection.txt",
                   "kind=simulated-circuit\nsimulation.file=" + design + "\nsimulation.reply-ms=200\n");
    ASSERT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
    auto& d = Start();
    const size_t before = BoxCount();
    d.SelectItem(IDC_LPT_ADDRESS, 0);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("takt.txt", "1\t256\t10\r\n0\t0\t10\r\n");
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(200);
    std::vector<RecordedBox> said(host.boxes.begin() + std::ptrdiff_t(before), host.boxes.end());
    said.erase(std::remove_if(said.begin(), said.end(),
                              [](const RecordedBox& b) { return b.text.find("Muster") != std::string::npos; }),
               said.end());      // the pattern's own
    ASSERT_EQ(said.size(), 2u);  // the note once, the failure once
    EXPECT_EQ(said[0].caption, "Hinweis");
    EXPECT_EQ(said[0].text.rfind("Der Ausgang E1.4 der Schaltung haengt.v war unbestimmt (x)", 0), 0u) << said[0].text;
    EXPECT_EQ(said[1].caption, "Fehler");
    EXPECT_NE(said[1].text.find("haengt.v hat nach 200 ms nicht geantwortet"), std::string::npos) << said[1].text;
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    EXPECT_EQ(RunningSimulators(), 0);
}
