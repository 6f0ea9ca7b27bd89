// Faults that live in the order of user actions, found by the action fuzzer
// (fuzz/MainDialogFuzz.cpp): each is the shortest sequence that showed it.
#include "tests/ProtocolTestFixture.h"

namespace {
class ActionOrderTest : public ProtocolTest {};
}  // namespace

// An exit refused for a bad number has closed the protocol file already; the
// panel must not go on showing a recording it can no longer write.
TEST_F(ActionOrderTest, RefusedExitLeavesNoProtocolOnThePanel) {
    auto& d = StartWithPorts();
    const std::string path = CreateProtocol("neu");
    ASSERT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " neu");
    d.TypeText(IDC_PROTOCOL_DURATION, "2000");  // allowed: 0 to 1000
    const size_t boxes = BoxCount();
    d.PressKey(Dialog::Key::Escape);

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Bitte eine ganze Zahl zwischen 0 und 1000 eingeben.");
    EXPECT_FALSE(d.IsEnded());
    EXPECT_FALSE(d.ProtocolFileOpen);
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_CREATE));
    for (int id : {IDC_PROTOCOL_RUN, IDC_PROTOCOL_STOP, IDC_PROTOCOL_CYCLE, IDC_PROTOCOL_SYNCHRONOUS})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    EXPECT_EQ(ReadFileBytes(path), Header());
    // the refused text stays, open for the correction; then the program ends
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_DURATION));
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_DURATION), "2000");
    d.TypeText(IDC_PROTOCOL_DURATION, "10");
    d.PressKey(Dialog::Key::Escape);
    EXPECT_TRUE(d.IsEnded());
}
