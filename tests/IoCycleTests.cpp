// SPDX-License-Identifier: GPL-3.0-or-later
// The output/pause/input cycle, driven through the register panel.
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
class IoCycleTest : public MainDialogTest {
protected:
    // The mode buttons are enabled only once an LPT address is chosen, so "Manuell" has to come
    // last. From then on each click on an output bit runs a cycle.
    CMainDialog& StartManual(bool simulate, bool gameport) {
        auto& d = Start();
        if (simulate) d.Click(IDC_SIMULATE);
        d.SelectItem(IDC_LPT_ADDRESS, 1);  // 888
        if (gameport) d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        d.Click(IDC_MODE_MANUAL);
        return d;
    }
};
}  // namespace

TEST_F(IoCycleTest, OutputsReachThePortWithControlCorrectionAndInversions) {
    struct Case {
        const char* name;
        uint8_t a1, a3;
        bool invertAll;
        std::vector<int> bitBoxes;
        int data, control;
        std::string a1Text, a3Text;
    } cases[] = {
        {"plain", 0x96, 0x05, false, {}, 0x96, 0x0E, "01101001", "1010"},
        {"A3 all set", 0x00, 0x0F, false, {}, 0x00, 0x04, "00000000", "1111"},
        {"invert all", 0x00, 0x00, true, {}, 0xFF, 0x04, "00000000", "0000"},
        {"bits 0 and 8",
         0x00,
         0x00,
         false,
         {kOutputInvertBoxes[0], kOutputInvertBoxes[8]},
         0x01,
         0x0A,
         "00000000",
         "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost h(folder);
        CMainDialog d(h);
        h.Open(d);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.Click(IDC_MODE_MANUAL);
        for (int box : c.bitBoxes) d.Click(box);
        EXPECT_TRUE(h.bus.Writes().empty());  // a per-bit box waits for the next cycle
        if (c.invertAll) d.Click(IDC_INVERT_ALL_OUTPUTS);
        // set the registers by hand; with nothing to set, toggle a bit twice for one more cycle
        for (int i = 0; i < 8; ++i)
            if ((c.a1 >> i) & 1) d.Click(IDC_A1_BIT0 + i);
        for (int i = 0; i < 4; ++i)
            if ((c.a3 >> i) & 1) d.Click(IDC_A3_BIT0 + i);
        if (c.a1 == 0 && c.a3 == 0) {
            d.Click(IDC_A1_BIT0 + 7);
            d.Click(IDC_A1_BIT0 + 7);
        }
        auto w = h.bus.Writes();
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(w[w.size() - 2].port, 888);
        EXPECT_EQ(w[w.size() - 2].value, c.data);
        EXPECT_EQ(w.back().port, 890);
        EXPECT_EQ(w.back().value, c.control);
        EXPECT_EQ(probe::Registers(d).A1Bits, c.a1Text);
        EXPECT_EQ(probe::Registers(d).A3Bits, c.a3Text);
        // icons show the registers, not the inverted bytes
        EXPECT_EQ(d.GetIcon(IDC_A1_BIT0), (c.a1 & 1) ? IDI_ROUND_GREEN_ON : IDI_ROUND_GREEN_OFF);
    }
}

TEST_F(IoCycleTest, SimulationLoopsOutputsBackThroughTheInputInversion) {
    struct Case {
        const char* name;
        uint8_t a1;
        bool invertAllOut, invertAllIn;
        uint8_t e1;
    } cases[] = {
        {"plain", 0x5A, false, false, 0x5A},
        {"inputs inverted", 0x0F, false, true, 0xF0},
        {"both inverted", 0x0F, true, true, 0x0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost h(folder);
        CMainDialog d(h);
        h.Open(d);
        d.Click(IDC_SIMULATE);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        d.Click(IDC_MODE_MANUAL);
        if (c.invertAllOut) d.Click(IDC_INVERT_ALL_OUTPUTS);
        if (c.invertAllIn) d.Click(IDC_INVERT_ALL_INPUTS);
        for (int i = 0; i < 8; ++i)
            if ((c.a1 >> i) & 1) d.Click(IDC_A1_BIT0 + i);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(d.GetIcon(kE1Buttons[i]), (c.e1 >> i) & 1 ? IDI_ROUND_RED_ON : IDI_ROUND_RED_OFF) << i;
        std::string e1Text;
        for (int i = 0; i < 8; ++i) e1Text += (c.e1 >> i) & 1 ? '1' : '0';
        EXPECT_EQ(probe::Registers(d).E1Bits, e1Text);
        EXPECT_TRUE(h.bus.log.empty());
    }
}

// The second bit click sends 0x03 back, and inverting input 0 turns that into 0x02: icon 0 goes
// off and icon 1 comes on.
TEST_F(IoCycleTest, SingleInputInversionTakesEffectWithTheNextCycle) {
    auto& d = StartManual(true, true);
    d.Click(IDC_A1_BIT0);
    EXPECT_EQ(d.GetIcon(kE1Buttons[0]), IDI_ROUND_RED_ON);
    d.Click(IDC_INVERT_INPUT_BIT0);
    EXPECT_EQ(d.GetIcon(kE1Buttons[0]), IDI_ROUND_RED_ON);  // no cycle yet
    d.Click(IDC_A1_BIT0 + 1);
    EXPECT_EQ(d.GetIcon(kE1Buttons[0]), IDI_ROUND_RED_OFF);
    EXPECT_EQ(d.GetIcon(kE1Buttons[1]), IDI_ROUND_RED_ON);
}

TEST_F(IoCycleTest, PauseSitsBetweenOutputAndInput) {
    auto& d = StartManual(false, false);
    host.sleeps.clear();
    d.Click(IDC_A1_BIT0);
    EXPECT_EQ(host.sleeps, std::vector<unsigned>{1});
    probe::SetPauseMs(d, 0);
    d.Click(IDC_A1_BIT0);
    EXPECT_EQ(host.sleeps, (std::vector<unsigned>{1, 0}));
    // only an LPT address chosen: no gameport is measured
    for (const auto& a : host.bus.log) EXPECT_TRUE(a.write);
}

TEST_F(IoCycleTest, RegisterA3AboveFifteenIsWrittenOnceThenEverythingStops) {
    auto& d = StartManual(false, true);
    d.Click(kOutputInvertBoxes[0]);  // per-bit inversion only
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("muster.txt", "1\t4096\t5\r\n0\t0\t5\r\n");  // 0x1000: Register A3 becomes 16
    d.Click(IDC_PATTERN_RUN);
    host.bus.ClearLog();
    host.sleeps.clear();
    const size_t boxesBefore = BoxCount();
    host.AdvanceMs(1);

    ASSERT_EQ(BoxCount(), boxesBefore + 1);
    EXPECT_EQ(LastBox().text,
              "Es ist ein zu großer Ausgebewert aufgetreten\n\nEs können nur 4Bit Werte verarbeitet werden");
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);
    EXPECT_EQ(LastBox().ownerTemplate, 0);
    auto w = host.bus.Writes();
    ASSERT_GE(w.size(), 4u);
    EXPECT_EQ(w[0].port, 888);
    EXPECT_EQ(w[0].value, 0x01);
    EXPECT_EQ(w[1].port, 890);
    EXPECT_EQ(w[1].value, 0x1B);
    // the stops write zeros: raw ones, and the cycles with cleared registers
    EXPECT_EQ(w.back().value, 0);
    EXPECT_EQ(probe::Registers(d).A3, 0);
    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    // the refused cycle itself neither paused nor measured: every pause belongs to a stop cycle
    EXPECT_EQ(host.sleeps.size(), 2u);
}

// A connection that starts a cycle while it is being measured: what an owner
// acting inside a cycle would do. The program stops at once, in every build,
// instead of measuring inside its own measurement.
TEST(IoCycleContract, ACycleInsideACycleStopsTheProgram) {
    struct Reentering : LoopBack {
        IoCycle* cycle = nullptr;
        CircuitResult MeasureInputs(uint8_t& e1) override {
            if (cycle) cycle->RunIoCycle(CycleStep::Other, CycleRecord::Skip);
            return LoopBack::MeasureInputs(e1);
        }
    };
    const std::string folder = MakeTempFolder();
    TestHost host(folder);
    Reentering circuit;
    const uint32_t pauseMs = 0;
    IoCycle cycle(host, circuit, pauseMs);
    EXPECT_EQ(cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip).Result, CycleResult::Done);
    circuit.cycle = &cycle;
    EXPECT_DEATH(cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip),
                 "ein I/O-Zyklus begann innerhalb eines anderen");
    std::filesystem::remove_all(folder);
}
