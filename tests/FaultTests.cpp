// SPDX-License-Identifier: GPL-3.0-or-later
// Faults in the program itself stop it loudly in every build type.
#include <gtest/gtest.h>

#include "platform/Dialog.h"
#include "platform/testing/TestHost.h"

namespace {
const DialogTemplate& OneEdit() {
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 700;
        d.caption = "Probe";
        d.controls = {{10, ControlKind::Edit, "", 0, 0, 10, 10, Style::None, {}, 0}};
        return d;
    }();
    return t;
}
}  // namespace

TEST(FaultDeathTest, UnknownControlNumberAbortsNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestHost host;
    Dialog dlg(host, OneEdit());
    EXPECT_DEATH(dlg.SetText(1234, "x"), "unknown control number 1234 in dialog 700");
    EXPECT_DEATH((void)dlg.GetText(99), "unknown control number 99");
    EXPECT_DEATH(dlg.Enable(-1, false), "unknown control number -1");
    // user actions on a number the window lacks stay harmless, as clicks on nothing
    dlg.Click(1234);
    dlg.TypeText(1234, "x");
    EXPECT_EQ(dlg.GetText(10), "");
}
