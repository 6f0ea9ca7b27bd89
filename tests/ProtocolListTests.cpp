// SPDX-License-Identifier: GPL-3.0-or-later
// The list of recorded lines: saving selected lines, clearing.
#include "tests/ProtocolTestFixture.h"

namespace {
class ProtocolListTest : public ProtocolTest {
protected:
    // Three list lines from hand-set bits, no protocol file.
    CMainDialog& StartWithThreeLines() {
        auto& d = StartWithPorts();
        ToggleA1(0);
        ToggleA1(1);
        ToggleA1(2);
        EXPECT_EQ(ListLines().size(), 3u);
        return d;
    }
};
}  // namespace

TEST_F(ProtocolListTest, SaveWritesOnlyTheSelectedLinesUnderTheTimeInTheWorkingFolder) {
    auto& d = StartWithThreeLines();
    const size_t boxes = BoxCount();
    d.Click(IDC_LIST_SAVE);  // nothing selected: nothing happens
    EXPECT_EQ(BoxCount(), boxes);
    EXPECT_TRUE(FilesIn(host.workingFolder).empty());

    d.SetListSelection(IDC_PROTOCOL_LIST, {2, 0}, 2);
    const std::string name = MakeProtocolFileName(host.Now());
    d.Click(IDC_LIST_SAVE);
    EXPECT_TRUE(host.fileDialogs.empty());
    EXPECT_EQ(FilesIn(host.workingFolder), (std::vector<std::string>{name}));
    EXPECT_EQ(ReadFileBytes(host.workingFolder + name), Header() + ListLines()[0] + "\r\n" + ListLines()[2] + "\r\n");
    EXPECT_EQ(LastBox().text, "Die Daten wurden erfolgreich gespeichert");
    EXPECT_EQ(LastBox().caption, "Hinweis");
    EXPECT_EQ(LastBox().icon, MsgIcon::Information);

    // again within the same second: the same name, the second replaces the first
    d.SetListSelection(IDC_PROTOCOL_LIST, {1}, 1);
    d.Click(IDC_LIST_SAVE);
    EXPECT_EQ(FilesIn(host.workingFolder), (std::vector<std::string>{name}));
    EXPECT_EQ(ReadFileBytes(host.workingFolder + name), Header() + ListLines()[1] + "\r\n");
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(ProtocolListTest, SaveAsAsksForAProtocolNameAndAddsTheTime) {
    auto& d = StartWithThreeLines();
    d.Click(IDC_LIST_SAVE_AS);  // nothing selected: no dialog
    EXPECT_TRUE(host.fileDialogs.empty());

    d.SetListSelection(IDC_PROTOCOL_LIST, {1, 2}, 1);
    const size_t boxes = BoxCount();
    d.Click(IDC_LIST_SAVE_AS);  // cancelled
    EXPECT_EQ(BoxCount(), boxes);
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    EXPECT_FALSE(host.fileDialogs[0].open);
    EXPECT_EQ(host.fileDialogs[0].defaultExt, "prt");
    EXPECT_EQ(host.fileDialogs[0].initialFolder, folder);

    host.fileAnswers = {folder + "work/Liste.txt", folder + "work/Liste.PRT"};
    const std::string name = "Liste_" + MakeProtocolFileName(host.Now());
    d.Click(IDC_LIST_SAVE_AS);
    EXPECT_EQ(host.fileDialogs.size(), 3u);
    EXPECT_EQ(FilesIn(folder + "work"), (std::vector<std::string>{name}));
    EXPECT_EQ(ReadFileBytes(folder + "work/" + name), Header() + ListLines()[1] + "\r\n" + ListLines()[2] + "\r\n");

    host.fileAnswers = {folder + "fehlt/Liste.prt"};
    d.Click(IDC_LIST_SAVE_AS);
    EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der Protokoll-Datei");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);
}

TEST_F(ProtocolListTest, ClearKeepsTheLastListedLineAsReference) {
    auto& d = StartWithThreeLines();
    d.Click(IDC_LIST_CLEAR);
    EXPECT_TRUE(ListLines().empty());
    d.Click(IDC_INVERT_INPUT_BIT0);   // a cycle with unchanged outputs
    d.Click(IDC_INVERT_ALL_OUTPUTS);  // the inputs loop back inverted from now on
    EXPECT_TRUE(ListLines().empty());
    ToggleA1(7);
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"11100001 0000\t10011110"}));
}
