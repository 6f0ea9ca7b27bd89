// SPDX-License-Identifier: GPL-3.0-or-later
// The gameport measurement in the I/O cycle and the calibration dialog.
#include <optional>

#include "ports/CGameportCalibrate.h"
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
// Checks the gameport measurement against a simulated bus on which each port read costs virtual
// time, so axis times come out as exact numbers. The first half goes through the main dialog:
// ports and manual mode are chosen, the loop limit is set, and a click on a bit button runs a
// cycle. The second half drives the calibration dialog directly, with its public fields filled
// before it opens. Both halves compare bus traffic, shown values and message boxes, and cover the
// two failures, an axis that never ends and an unreadable counter.
const std::string kGameportError =
    "Fehler beim Auswerten des Gameports\n\nÜberprüfe ob die Beschaltung der Achsen korrekt ist";
const std::string kCounterError = "Der Hochgeschwindigkeitszähler wird nicht unterstützt";
constexpr uint16_t kGameport = 513;

using AxisTimes = std::optional<int64_t>[4];

// Times run from the trigger, in the order X1, Y1, X2, Y2; an empty entry is an axis that never
// ends.
void SetAxes(SimulatedPortBus& bus, int64_t readCostNs, const AxisTimes& axes) {
    bus.gameport.readCostNs = readCostNs;
    for (int k = 0; k < 4; ++k) bus.gameport.axisNs[k] = axes[k];
}

std::vector<PortAccess> WritesTo(const SimulatedPortBus& bus, uint16_t port) {
    std::vector<PortAccess> out;
    for (const auto& w : bus.Writes())
        if (w.port == port) out.push_back(w);
    return out;
}

class GameportTest : public MainDialogTest {
protected:
    // Both addresses chosen, "Manuell": every click on a bit button runs a
    // cycle that measures the gameport.
    CMainDialog& StartMeasuring(uint32_t loopLimit) {
        host.bus.gameport.address = kGameport;
        auto& d = Start();
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);  // 513
        d.SelectItem(IDC_LPT_ADDRESS, 1);       // 888
        d.Click(IDC_MODE_MANUAL);
        probe::SetGameportLoopLimit(d, loopLimit);  // normally from Settings.dat
        // Forgets the accesses made while starting and choosing ports, so that later counts cover
        // the measured cycle only.
        host.bus.ClearLog();
        // Marks where the boxes of the start end; NewBoxes returns what follows.
        boxesBefore = host.boxes.size();
        return d;
    }
    // Register E1 as the bit icons show it (icon set "Rund-Rot").
    int ShownE1() const {
        int v = 0;
        // Button k stands for bit k, so lit icons at 0 to 3 alone give 0x0F.
        for (int k = 0; k < 8; ++k)
            if (dlg->GetIcon(kE1Buttons[k]) == IDI_ROUND_RED_ON) v |= 1 << k;
        return v;
    }
    std::vector<RecordedBox> NewBoxes() const {
        return {host.boxes.begin() + std::ptrdiff_t(boxesBefore), host.boxes.end()};
    }
    // An index into host.boxes, so it is stale once that list is cleared, until StartMeasuring
    // sets it again.
    size_t boxesBefore = 0;
};
}  // namespace

TEST_F(GameportTest, MeasurementGivesAxisAndButtonBits) {
    struct Case {
        const char* name;
        int64_t readCostNs;  // the virtual time of one port read
        AxisTimes axes;
        uint8_t buttons, idleAxes;
        uint32_t limit;
        int e1;
        int trigger;     // byte of the trigger write
        uint64_t reads;  // the first read plus one per pass
    } cases[] = {
        // every axis ends in the first pass: 0.0008 s against 0.00075 s
        {"all above", 800000, {0, 0, 0, 0}, 0xF0, 0x00, 2, 0x0F, 0xF0, 2},
        {"exactly the threshold", 750000, {0, 0, 0, 0}, 0xF0, 0x00, 2, 0x00, 0xF0, 2},
        // X1 and Y2 after 0.00025 s, Y1 after 0.0005 s, X2 after 0.001 s
        {"one by one", 250000, {0, 500000, 1000000, 250000}, 0xF0, 0x00, 5, 0x04, 0xF0, 5},
        {"buttons 4 and 6 closed", 800000, {0, 0, 0, 0}, 0xA0, 0x00, 10000000, 0x5F, 0xA0, 2},
    };
    // In "one by one" the passes end at 0.00025, 0.0005, 0.00075 and 0.001 s. Only X2, seen to end
    // in the fourth, is above 0.00075 s, which sets bit 2 and gives 0x04 after five reads. Exactly
    // 0.00075 s gives no bit. Closed buttons read as 0 and show as 1: 0xA0 turns into 0x50, and
    // with all four axes above the threshold into 0x5F.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.bus.gameport.buttons = c.buttons;
        host.bus.gameport.idleAxes = c.idleAxes;
        auto& d = StartMeasuring(c.limit);
        SetAxes(host.bus, c.readCostNs, c.axes);
        d.Click(IDC_A1_BIT0);
        EXPECT_TRUE(NewBoxes().empty());
        EXPECT_EQ(probe::Registers(d).E1, c.e1);
        EXPECT_EQ(ShownE1(), c.e1);
        auto trig = WritesTo(host.bus, kGameport);
        ASSERT_EQ(trig.size(), 1u);
        EXPECT_EQ(trig[0].value, c.trigger);
        EXPECT_EQ(host.bus.ReadCount(kGameport), c.reads);
        EXPECT_TRUE(probe::OutputsChosen(d));
    }
}

TEST_F(GameportTest, ButtonsComeFromTheByteReadBeforeTheTrigger) {
    // 0x5F before the first trigger: buttons 5 and 7 closed, the axes idle high
    host.bus.gameport.buttons = 0x50;
    // Together with the buttons this makes the idle byte 0x5F. The trigger must write only its
    // upper half, 0x50, and the axis bits in it must not pass for a measurement.
    host.bus.gameport.idleAxes = 0x0F;
    auto& d = StartMeasuring(10000000);
    SetAxes(host.bus, 800000, {0, 0, 0, 0});
    d.Click(IDC_A1_BIT0);
    // The log was cleared after the start, so the first read found here is the one before the
    // trigger.
    auto firstRead = std::find_if(host.bus.log.begin(), host.bus.log.end(),
                                  [](const PortAccess& a) { return !a.write && a.port == kGameport; });
    ASSERT_NE(firstRead, host.bus.log.end());
    EXPECT_EQ(firstRead->value, 0x5F);
    auto trig = WritesTo(host.bus, kGameport);
    ASSERT_EQ(trig.size(), 1u);
    EXPECT_EQ(trig[0].value, 0x50);
    EXPECT_EQ(probe::Registers(d).E1 & 0xF0, 0xA0);
    EXPECT_EQ(ShownE1(), 0xAF);
    // Lowest bit first: 0xAF is 10101111 in the usual order.
    EXPECT_EQ(probe::Registers(d).E1Bits, "11110101");
}

TEST_F(GameportTest, LoopLimitResetsTheProgramThenReports) {
    struct Case {
        const char* name;
        int64_t readCostNs;
        AxisTimes axes;
        uint32_t limit;
        uint64_t reads;
    } cases[] = {
        {"limit 0", 800000, {0, 0, 0, 0}, 0, 2},
        {"limit 1", 800000, {0, 0, 0, 0}, 1, 2},
        {"last axis in the limit's pass", 250000, {0, 500000, 1000000, 250000}, 4, 5},
        {"Y1 never ends", 1000, {0, std::nullopt, 0, 0}, 1000, 1001},
    };
    // The limit is reached when the count of passes equals it, even if the last axis ends in that
    // very pass: four passes succeed with limit 5 and fail with limit 4. Limit 0 still makes one
    // pass, hence two reads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = StartMeasuring(c.limit);
        SetAxes(host.bus, c.readCostNs, c.axes);
        // what the window shows while the message is open
        std::optional<bool> idleWhileShown;
        // Called while a box is open. It shows that the program has already gone back to idle when
        // the message appears: the port choice is enabled, the bit buttons are not, and the
        // outputs are no longer chosen. The optional stays empty if the message never comes, which
        // differs from a false state.
        auto watch = [&] {
            if (host.boxes.back().text == kGameportError)
                idleWhileShown = d.IsEnabled(IDC_LPT_ADDRESS) && !d.IsEnabled(IDC_A1_BIT0) && !probe::OutputsChosen(d);
        };
        // The callback is attached to up to three boxes and picks out the right one by its text.
        // Unused answers are removed after the click, so they cannot answer boxes of the next
        // case.
        for (int i = 0; i < 3; ++i) host.Answer({0, 0, watch});
        d.Click(IDC_A1_BIT0);
        host.boxAnswers.clear();

        EXPECT_EQ(host.bus.ReadCount(kGameport), c.reads);
        ASSERT_FALSE(NewBoxes().empty());
        const auto& box = host.boxes.back();
        EXPECT_EQ(box.text, kGameportError);
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_EQ(box.icon, MsgIcon::Error);
        EXPECT_EQ(box.ownerTemplate, IDD_MAIN);
        EXPECT_EQ(std::count_if(host.boxes.begin(), host.boxes.end(),
                                [](const RecordedBox& b) { return b.text == kGameportError; }),
                  1);
        EXPECT_EQ(idleWhileShown, std::optional<bool>(true));
        EXPECT_FALSE(d.IsEnded());
        // The count above runs over all boxes, so the next case has to begin with an empty list.
        host.boxes.clear();
    }
}

TEST_F(GameportTest, UnreadableCounterEndsTheProgram) {
    for (bool frequencyOnly : {false, true}) {
        SCOPED_TRACE(frequencyOnly ? "frequency" : "counter");
        auto& d = StartMeasuring(10000000);
        SetAxes(host.bus, 800000, {0, 0, 0, 0});
        // Set only after the start, so the failure hits the measurement and not the program's
        // opening. Exactly one of the two flags is on in each round.
        host.counterFails = !frequencyOnly;
        host.frequencyFails = frequencyOnly;
        d.Click(IDC_A1_BIT0);
        auto boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kCounterError);
        EXPECT_EQ(boxes[0].caption, "Initialisationsfehler");
        EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
        EXPECT_EQ(boxes[0].ownerTemplate, IDD_MAIN);
        EXPECT_TRUE(d.IsEnded());
        // the way out of "Beenden": zeros on the LPT
        auto w = host.bus.Writes();
        // The last two writes count, whatever the cycle wrote earlier: first 888, the port chosen
        // at the start, then 890, two above it.
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(w[w.size() - 2].port, 888);
        EXPECT_EQ(w[w.size() - 2].value, 0);
        EXPECT_EQ(w.back().port, 890);
        EXPECT_EQ(w.back().value, 0);
        // The host is used again in the next round, whose start needs a working counter.
        host.counterFails = host.frequencyFails = false;
    }
}

// ---------------------------------------------------------------- calibration

namespace {
class CalibrationTest : public ::testing::Test {
protected:
    // Stands in for the caller, which has to fill these fields before opening. Simulate must be
    // cleared, because it is set by default and no port would be read.
    CalibrationTest() {
        host.bus.gameport.address = kGameport;
        cal.GameportAddress = kGameport;
        cal.GameportLoopLimit = 1000;
        cal.Simulate = false;
    }
    std::string Row(const int* ids) const {
        std::string s;
        for (int a = 0; a < 4; ++a) s += (a ? " " : "") + cal.GetText(ids[a]);
        return s;
    }
    TestHost host;
    // Declared after host, which its constructor takes; members are built in this order.
    CGameportCalibrate cal{host};
};
}  // namespace

TEST_F(CalibrationTest, UpdatesWidenTheRangeAndOkHandsBackTheMidpoints) {
    host.Open(cal);
    EXPECT_EQ(Row(kCalMax), "0 0 0 0");
    EXPECT_EQ(Row(kCalMid), "0 0 0 0");
    // The minimum starts high and the maximum at 0, so the first measurement replaces both.
    EXPECT_EQ(Row(kCalMin), "99 99 99 99");
    EXPECT_EQ(Row(kCalCur), "0 0 0 0");

    SetAxes(host.bus, 400000, {0, 0, 0, 0});
    cal.Click(IDC_CAL_UPDATE);
    for (const int* row : {kCalMax, kCalMid, kCalMin, kCalCur}) EXPECT_EQ(Row(row), "0.0004 0.0004 0.0004 0.0004");

    SetAxes(host.bus, 1100000, {0, 0, 0, 0});
    // Enter presses the update button and not OK, so a second measurement follows and the dialog
    // stays open.
    cal.PressKey(Dialog::Key::Enter);  // the default button
    EXPECT_EQ(Row(kCalMax), "0.0011 0.0011 0.0011 0.0011");
    EXPECT_EQ(Row(kCalMin), "0.0004 0.0004 0.0004 0.0004");
    // Halfway between the extremes: (0.0004 + 0.0011) / 2 = 0.00075.
    EXPECT_EQ(Row(kCalMid), "0.00075 0.00075 0.00075 0.00075");
    EXPECT_EQ(Row(kCalCur), "0.0011 0.0011 0.0011 0.0011");
    EXPECT_FALSE(cal.IsEnded());

    // each update triggers the one-shots with the button bits as read
    auto trig = WritesTo(host.bus, kGameport);
    ASSERT_EQ(trig.size(), 2u);
    EXPECT_EQ(trig[1].value, 0xF0);

    cal.Click(IDOK);
    ASSERT_TRUE(cal.IsEnded());
    EXPECT_EQ(cal.Result(), IDOK);
    for (double m : cal.Midpoint) EXPECT_EQ(m, 0.00075);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(CalibrationTest, EachAxisHasItsOwnColumn) {
    host.Open(cal);
    // One read costs as much as the step between the axes, so they end in passes one to four. X1
    // is set to 0 but shows 0.0001, the time of the first read that can notice it.
    SetAxes(host.bus, 100000, {0, 200000, 300000, 400000});
    cal.Click(IDC_CAL_UPDATE);
    EXPECT_EQ(Row(kCalCur), "0.0001 0.0002 0.0003 0.0004");
    EXPECT_EQ(Row(kCalMid), "0.0001 0.0002 0.0003 0.0004");
}

TEST_F(CalibrationTest, OkWithoutUpdateHandsBackZero) {
    host.Open(cal);
    cal.Click(IDOK);
    EXPECT_EQ(cal.Result(), IDOK);
    // The midpoint is still its start value 0 and not the 49.5 that lies between the starting 0
    // and 99.
    for (double m : cal.Midpoint) EXPECT_EQ(m, 0.0);
    EXPECT_TRUE(host.bus.log.empty());
}

TEST_F(CalibrationTest, SimulationTouchesNoPort) {
    CGameportCalibrate sim(host);  // the simulation flag is set unless the caller clears it
    sim.GameportAddress = kGameport;
    sim.GameportLoopLimit = 2;
    host.Open(sim);
    sim.Click(IDC_CAL_UPDATE);
    EXPECT_TRUE(host.bus.log.empty());
    EXPECT_FALSE(sim.IsEnded());
    EXPECT_EQ(sim.GetText(kCalCur[0]), "0");
    // The minimum has left its 99, so a simulated update is still entered, with a time of 0.
    EXPECT_EQ(sim.GetText(kCalMin[0]), "0");
}

TEST_F(CalibrationTest, FailedUpdateReportsOnceAndCancels) {
    struct Case {
        const char* name;
        bool neverEnds, counterFails;
        std::string caption, text;
    } cases[] = {
        {"loop limit", true, false, "Fehler", kGameportError},
        {"counter", false, true, "Initialisationsfehler", kCounterError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, so the failing axis, the counter flag and the box count do not
        // reach the next one.
        TestHost h;
        h.bus.gameport.address = kGameport;
        h.bus.gameport.axisNs[2] = c.neverEnds ? std::nullopt : std::optional<int64_t>(0);
        h.counterFails = c.counterFails;
        CGameportCalibrate d(h);
        d.GameportAddress = kGameport;
        d.GameportLoopLimit = 1000;
        d.Simulate = false;
        h.Open(d);
        d.Click(IDC_CAL_UPDATE);
        ASSERT_EQ(h.boxes.size(), 1u);
        EXPECT_EQ(h.boxes[0].caption, c.caption);
        EXPECT_EQ(h.boxes[0].text, c.text);
        EXPECT_EQ(h.boxes[0].icon, MsgIcon::Error);
        EXPECT_EQ(h.boxes[0].ownerTemplate, IDD_CALIBRATE);
        EXPECT_TRUE(d.IsEnded());
        // The failure closes the dialog by itself with IDCANCEL, which lets a caller tell it from
        // an accepted calibration.
        EXPECT_EQ(d.Result(), IDCANCEL);
        if (c.neverEnds) {
            // The first read plus one for each of the 1000 passes the limit allows. The counter
            // case has no such fixed number here.
            EXPECT_EQ(h.bus.ReadCount(kGameport), 1001u);
        }
    }
}
