// SPDX-License-Identifier: GPL-3.0-or-later
// The register panel as the user clicks it.
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
class RegisterPanelTest : public MainDialogTest {
protected:
    CMainDialog& StartWithLpt() {
        auto& d = Start();
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        return d;
    }
};
}  // namespace

TEST_F(RegisterPanelTest, BitButtonsWorkOnlyInManualMode) {
    auto& d = StartWithLpt();
    d.Click(IDC_A1_BIT0 + 2);  // mode "Aus"
    d.Click(IDC_MODE_AUTOMATIC);
    d.Click(IDC_A3_BIT0);
    EXPECT_TRUE(host.bus.Writes().empty());
    EXPECT_EQ(probe::Registers(d).A1, 0);
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_LOAD));  // "Automatik": ready to load

    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0 + 2);
    EXPECT_EQ(probe::Registers(d).A1, 0x04);
    auto w = host.bus.Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].value, 0x04);
    EXPECT_EQ(w[1].value, 0x0B);
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0 + 2), IDI_ROUND_GREEN_ON);
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0 + 1), IDI_ROUND_GREEN_OFF);
    d.Click(IDC_A3_BIT0 + 3);
    EXPECT_EQ(d.GetIcon(IDC_A3_BIT0 + 3), IDI_ROUND_YELLOW_ON);
    EXPECT_EQ(host.bus.Writes().back().value, 0x03);  // 0x08 ^ 0x0B
}

TEST_F(RegisterPanelTest, InvertAllChecksAndLocksEveryBitBoxAndRewritesOutputs) {
    auto& d = StartWithLpt();
    d.Click(kOutputInvertBoxes[3]);
    d.Click(IDC_INVERT_ALL_OUTPUTS);
    for (int id : kOutputInvertBoxes) {
        EXPECT_EQ(d.GetCheck(id), 1) << id;
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    }
    auto w = host.bus.Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].value, 0xFF);
    EXPECT_EQ(w[1].value, 0x04);

    d.Click(IDC_INVERT_ALL_OUTPUTS);
    for (int id : kOutputInvertBoxes) {
        EXPECT_EQ(d.GetCheck(id), 0) << id;
        EXPECT_TRUE(d.IsEnabled(id)) << id;
    }
    EXPECT_EQ(host.bus.Writes().back().value, 0x0B);

    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    d.Click(IDC_SIMULATE);
    d.Click(IDC_INVERT_ALL_INPUTS);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(d.GetCheck(IDC_INVERT_INPUT_BIT0 + i), 1);
        EXPECT_FALSE(d.IsEnabled(IDC_INVERT_INPUT_BIT0 + i));
        EXPECT_EQ(d.GetIcon(kE1Buttons[i]), IDI_ROUND_RED_ON);  // looped-back 0, inverted
    }
}

TEST_F(RegisterPanelTest, PanelSwitchesNeedTheirAddressAndKeepTheLastIcons) {
    auto& d = Start();
    d.Click(IDC_A_PANEL);
    d.Click(IDC_E_PANEL);
    EXPECT_EQ(d.GetCheck(IDC_A_PANEL), 1);  // only the look toggles
    EXPECT_FALSE(d.IsEnabled(IDC_A1_BIT0));
    EXPECT_FALSE(d.IsEnabled(kE1Buttons[0]));
    EXPECT_TRUE(host.bus.log.empty());

    d.Click(IDC_SIMULATE);
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0);
    d.Click(IDC_A3_BIT0 + 1);

    d.Click(IDC_A_PANEL);  // off: registers cleared, one cycle, buttons disabled
    EXPECT_EQ(probe::Registers(d).A1, 0);
    EXPECT_EQ(probe::Registers(d).A3, 0);
    EXPECT_EQ(probe::Registers(d).A1Bits, "00000000");
    EXPECT_FALSE(d.IsEnabled(IDC_A1_BIT0));
    EXPECT_FALSE(d.IsEnabled(IDC_A3_BIT0 + 3));
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0), IDI_ROUND_GREEN_ON);   // greyed, last image
    EXPECT_EQ(d.GetIcon(kE1Buttons[0]), IDI_ROUND_RED_OFF);  // the input followed the cycle
    d.Click(IDC_A_PANEL);
    EXPECT_TRUE(d.IsEnabled(IDC_A1_BIT0));

    d.Click(IDC_E_PANEL);
    EXPECT_FALSE(d.IsEnabled(kE1Buttons[0]));
    d.Click(IDC_A1_BIT0 + 1);
    EXPECT_EQ(d.GetIcon(kE1Buttons[1]), IDI_ROUND_RED_OFF);  // inactive inputs are not shown
    d.Click(IDC_E_PANEL);
    EXPECT_TRUE(d.IsEnabled(kE1Buttons[0]));
}
