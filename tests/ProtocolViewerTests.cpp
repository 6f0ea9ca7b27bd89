// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol viewer: loading a file, its messages, stepping through it.
#include "tests/MainProbe.h"
#include "tests/ProtocolTestFixture.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
class ProtocolViewerTest : public ProtocolTest {
protected:
    std::string WriteProtocol(const std::string& name, const std::string& bytes) {
        const std::string path = folder + name;
        WriteFileBytes(path, bytes);
        return path;
    }
    void Load(const std::string& path) {
        host.fileAnswers.push_back(path);
        dlg->Click(IDC_VIEWER_LOAD);
    }
    struct Shown {
        std::string reg1, reg3, reg13, gameport;
        bool operator==(const Shown&) const = default;
    };
    Shown Fields() const {
        return {dlg->GetText(IDC_SHOWN_REG1), dlg->GetText(IDC_SHOWN_REG3), dlg->GetText(IDC_SHOWN_REG13),
                dlg->GetText(IDC_SHOWN_GAMEPORT)};
    }
    int IconOf(int id) const { return dlg->GetIcon(id); }
};

const std::string kThree = "Register A1/3\tRegister E1\r\n"
                           "10000000 0000\t00000000\r\n"
                           "00000000 0001\t11111111\r\n"
                           "11111111 1111 10000001 Rest\r\n";
}  // namespace

TEST_F(ProtocolViewerTest, LoadShowsTheFirstLineAndHoldsTheProgram) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    const size_t boxes = BoxCount();
    Load(WriteProtocol("drei.prt", kThree));
    EXPECT_EQ(BoxCount(), boxes);
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    const FileDialogRequest& req = host.fileDialogs[0];
    EXPECT_TRUE(req.open);
    EXPECT_EQ(req.defaultExt, "");
    EXPECT_TRUE(req.fileMustExist);
    EXPECT_TRUE(req.hideReadOnly);
    EXPECT_EQ(req.filter, "Protokoll (*.prt)|*.prt||");
    EXPECT_EQ(req.initialFolder, folder);

    EXPECT_EQ(ListLines(), (std::vector<std::string>{"10000000 0000\t00000000", "00000000 0001\t11111111",
                                                     "11111111 1111\t10000001"}));
    EXPECT_TRUE(d.ListSelection(IDC_PROTOCOL_LIST).empty());
    EXPECT_EQ(Fields(), (Shown{"1", "0", "1", "0"}));
    EXPECT_EQ(IconOf(IDC_A1_BIT0), IDI_ROUND_GREEN_ON);
    EXPECT_EQ(IconOf(IDC_A1_BIT0 + 1), IDI_ROUND_GREEN_OFF);
    EXPECT_EQ(d.GetText(IDC_VIEWER_LOAD), "Protokoll schließen");
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    for (int id :
         {IDC_SIMULATE, IDC_LPT_ADDRESS, IDC_GAMEPORT_ADDRESS, IDC_LIST_SAVE, IDC_LIST_SAVE_AS, IDC_LIST_CLEAR})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    for (int id : {IDC_VIEWER_PREVIOUS, IDC_VIEWER_NEXT, IDC_VIEWER_FIRST, IDC_VIEWER_LAST, IDC_SHOWN_REG1,
                   IDC_SHOWN_REG13, IDC_LABEL_GAMEPORT, IDC_A1_BIT0, IDC_A3_BIT0, kE1Buttons[0]})
        EXPECT_TRUE(d.IsEnabled(id)) << id;

    // a live cycle (the A panel switched off) adds nothing behind the loaded lines
    d.Click(IDC_A_PANEL);
    EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 3);

    d.Click(IDC_VIEWER_LOAD);  // closes
    EXPECT_EQ(d.GetText(IDC_VIEWER_LOAD), "Protokoll laden");
    EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 0);
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    for (int id : {IDC_SIMULATE, IDC_LPT_ADDRESS, IDC_LIST_SAVE, IDC_LIST_SAVE_AS, IDC_LIST_CLEAR})
        EXPECT_TRUE(d.IsEnabled(id)) << id;
    for (int id : {IDC_VIEWER_NEXT, IDC_SHOWN_REG1, IDC_A1_BIT0}) EXPECT_FALSE(d.IsEnabled(id)) << id;
    EXPECT_EQ(Fields(), (Shown{"0", "0", "0", "0"}));
}

TEST_F(ProtocolViewerTest, SteppingWrapsAroundAndKeepsOtherSelectedLines) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    Load(WriteProtocol("drei.prt", kThree));
    struct Step {
        int button;
        int line;
        Shown shown;
    };
    const Shown s0{"1", "0", "1", "0"}, s1{"0", "8", "2048", "255"}, s2{"255", "15", "4095", "129"};
    const Step steps[] = {
        {IDC_VIEWER_PREVIOUS, 2, s2},  // no current line: the last
        {IDC_VIEWER_NEXT, 0, s0},      // on the last: the first
        {IDC_VIEWER_NEXT, 1, s1},     {IDC_VIEWER_PREVIOUS, 0, s0},
        {IDC_VIEWER_PREVIOUS, 2, s2},  // on the first: the last
        {IDC_VIEWER_FIRST, 0, s0},    {IDC_VIEWER_LAST, 2, s2},
    };
    for (const Step& s : steps) {
        d.Click(s.button);
        EXPECT_EQ(d.ListCaret(IDC_PROTOCOL_LIST), s.line);
        EXPECT_EQ(d.ListSelection(IDC_PROTOCOL_LIST), (std::vector<int>{s.line}));
        EXPECT_EQ(Fields(), s.shown);
    }
    EXPECT_EQ(IconOf(kE1Buttons[7]), IDI_ROUND_RED_ON);

    // the user's own selection: shown, left as made; stepping adds to it
    d.SetListSelection(IDC_PROTOCOL_LIST, {0, 1}, 1);
    EXPECT_EQ(Fields(), s1);
    EXPECT_EQ(d.ListSelection(IDC_PROTOCOL_LIST), (std::vector<int>{0, 1}));
    d.Click(IDC_VIEWER_NEXT);
    EXPECT_EQ(d.ListSelection(IDC_PROTOCOL_LIST), (std::vector<int>{0, 2}));
    EXPECT_EQ(Fields(), s2);
}

TEST_F(ProtocolViewerTest, FilesThatDoNotLoad) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // nullptr: none
        bool loaded;          // the viewer holds the (empty) list afterwards
    };
    const std::string head = "Register A1/3\tRegister E1\r\n";
    const std::string good = "10000000 0000\t00000000\r\n";
    const Case cases[] = {
        {"tab between A1 and A3", head + good + "10000000\t0000\t00000000\r\n",
         "Das Protokoll enthält ungültige Zeichen", false},
        {"A3 too short", head + good + "10000000 000\t00000000\r\n",
         "Das Protokoll enthält eine ungültige Zeichenfolge", false},
        {"empty second line", head + "\r\n" + good, "Das Protokoll enthält keine Daten", false},
        {"header only", head, "Das Protokoll enthält keine Daten", false},
        {"no line end at all", "Register A1/3", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(SettingsRecord::Defaults());
        auto& d = Start();
        const size_t boxes = BoxCount();
        Load(WriteProtocol("f.prt", c.bytes));
        if (c.message) {
            ASSERT_EQ(BoxCount(), boxes + 1);
            EXPECT_EQ(LastBox().text, c.message);
            EXPECT_EQ(LastBox().caption, "Fehler");
            EXPECT_EQ(LastBox().icon, MsgIcon::Warning);
        } else {
            EXPECT_EQ(BoxCount(), boxes);
        }
        EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 0);
        EXPECT_EQ(d.GetText(IDC_VIEWER_LOAD), c.loaded ? "Protokoll schließen" : "Protokoll laden");
        EXPECT_EQ(probe::ViewerShowsProtocol(d), c.loaded);
        EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
        EXPECT_FALSE(d.IsEnabled(IDC_VIEWER_NEXT));
        dlg.reset();
    }
}

TEST_F(ProtocolViewerTest, CancelMissingFileAndWrongExtension) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    d.Click(IDC_VIEWER_LOAD);  // cancelled
    EXPECT_EQ(d.GetText(IDC_VIEWER_LOAD), "Protokoll laden");
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);

    // A file the dialog lists but nobody can open, even root: a socket.
    WriteFileBytes(folder + "a.txt", "x");
    const std::string socketPath = folder + "kaputt.prt";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    socketPath.copy(addr.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    host.fileAnswers = {folder + "a.txt", folder + "fehlt.prt", socketPath};
    const size_t boxes = BoxCount();
    d.Click(IDC_VIEWER_LOAD);
    ::close(sock);
    // the wrong extension asks again; the missing file the dialog itself refuses
    ASSERT_EQ(host.fileDialogs.size(), 3u);
    EXPECT_EQ(host.fileDialogs[2].refused, std::vector<std::string>{folder + "fehlt.prt"});
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Fehler beim Öffnen der Protokoll-Datei");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);
    EXPECT_EQ(d.GetText(IDC_VIEWER_LOAD), "Protokoll laden");
    EXPECT_FALSE(probe::ViewerShowsProtocol(d));
}

TEST_F(ProtocolViewerTest, ASavedListLoadsBackIdentically) {
    auto& d = StartWithPorts();
    for (int i : {0, 3, 5, 0, 7}) ToggleA1(i);
    d.Click(IDC_A3_BIT0 + 2);
    const std::vector<std::string> recorded = ListLines();
    std::vector<int> all;
    for (int i = 0; i < int(recorded.size()); ++i) all.push_back(i);
    d.SetListSelection(IDC_PROTOCOL_LIST, all, 0);
    const std::string name = MakeProtocolFileName(host.Now());
    d.Click(IDC_LIST_SAVE);

    Load(host.workingFolder + name);
    EXPECT_EQ(ListLines(), recorded);
    EXPECT_EQ(probe::ViewerLineNumber(d), int(recorded.size()) + 1);
}

TEST_F(ProtocolViewerTest, LoadingDuringARecordingClosesItsFileWithItsLines) {
    auto& d = StartWithPorts();
    const std::string path = CreateProtocol("Laufend");
    d.Click(IDC_PROTOCOL_RUN);
    ToggleA1(1);
    host.AdvanceMs(150);
    ToggleA1(2);
    host.AdvanceMs(150);
    Load(path);  // the very file being recorded
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
    EXPECT_FALSE(probe::ProtocolFileIsOpen(d));
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"01000000 0000\t01000000", "01100000 0000\t01100000"}));
    host.AdvanceMs(1000);
    EXPECT_EQ(ReadFileBytes(path),
              Header() + Line("01000000", "0000", "01000000") + Line("01100000", "0000", "01100000"));
}

// No path of the program puts a line behind the loaded ones; should one get
// there, it is neither shown nor stepped from.
TEST_F(ProtocolViewerTest, ALineBeyondTheLoadedOnesCountsAsNoCurrentLine) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    Load(WriteProtocol("drei.prt", kThree));
    d.ListAdd(IDC_PROTOCOL_LIST, "11111111 1111\t11111111");
    d.SetListSelection(IDC_PROTOCOL_LIST, {3}, 3);
    EXPECT_EQ(Fields(), (Shown{"1", "0", "1", "0"}));  // still the first line
    d.Click(IDC_VIEWER_NEXT);
    EXPECT_EQ(d.ListCaret(IDC_PROTOCOL_LIST), 1);
    EXPECT_EQ(Fields(), (Shown{"0", "8", "2048", "255"}));
    d.SetListSelection(IDC_PROTOCOL_LIST, {}, 3);
    d.Click(IDC_VIEWER_PREVIOUS);
    EXPECT_EQ(d.ListCaret(IDC_PROTOCOL_LIST), 2);
}

TEST_F(ProtocolViewerTest, NoRegularFileGivesTheOpenErrorAtOnce) {
    // A named pipe without a writer would block the open; a device that
    // never ends would be read forever.
    ASSERT_EQ(::mkfifo((folder + "rohr.prt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder + "null.prt");
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    for (const std::string name : {"rohr.prt", "null.prt"}) {
        SCOPED_TRACE(name);
        const size_t boxes = BoxCount();
        Load(folder + name);
        ASSERT_EQ(BoxCount(), boxes + 1);
        EXPECT_EQ(LastBox().text, "Fehler beim Öffnen der Protokoll-Datei");
        EXPECT_EQ(d.GetText(IDC_VIEWER_LOAD), "Protokoll laden");
        EXPECT_FALSE(probe::ViewerShowsProtocol(d));
    }
}
