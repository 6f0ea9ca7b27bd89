// SPDX-License-Identifier: GPL-3.0-or-later
// File dialogs on the test host behave as the real ones: names typed without
// extension, files that must exist, the owner kept off while open, time that
// passes. The path parts the program takes from a chosen name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Fixture.h"
#include "platform/Path.h"
#include "platform/testing/TestHost.h"

namespace {
const DialogTemplate& Owner900() {
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 900;
        d.caption = "Probe";
        d.controls = {{10, ControlKind::CheckBox, "x", 0, 0, 10, 10, Style::None, {}, 0}};
        return d;
    }();
    return t;
}

class Ticking : public Dialog {
public:
    explicit Ticking(Host& h) : Dialog(h, Owner900()) {}
    int ticks = 0;

protected:
    void OnTimer(int) override { ++ticks; }
};
}  // namespace

TEST(PathParts, AsTheFileDialogReportsThem) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* title;
        const char* ext;
    } cases[] = {
        {"/home/u/Versuch.prt", "/home/u/", "Versuch.prt", "Versuch", "prt"},
        {"/home/u/a.b.TXT", "/home/u/", "a.b.TXT", "a.b", "TXT"},
        {"/home/u.d/muster", "/home/u.d/", "muster", "muster", ""},
        {"/home/u/name.", "/home/u/", "name.", "name", ""},
        {"Versuch.prt", "", "Versuch.prt", "Versuch", "prt"},
        {"/", "/", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(PathFileName(c.path), c.name) << c.path;
        EXPECT_EQ(PathFileTitle(c.path), c.title) << c.path;
        EXPECT_EQ(PathExtension(c.path), c.ext) << c.path;
    }
}

// The extensions the program asks for, in any case; only the file name's own.
TEST(PathParts, ExtensionComparedWithoutCase) {
    struct Case {
        const char* path;
        const char* ext;
        bool has;
        const char* without;
    } cases[] = {
        {"/x/v.1.PrT", "prt", true, "/x/v.1"},
        {"/a/b/Muster.v2.TXT", "TXT", true, "/a/b/Muster.v2"},
        {"/a/b/m.txt", "TXT", true, "/a/b/m"},
        {"/d/Form.xls", "XLS", true, "/d/Form"},
        {"/a.prt/Versuch", "prt", false, "/a.prt/Versuch"},
        {"/d/x.prtx", "prt", false, "/d/x"},
        {"/d/x.txt ", "txt", false, "/d/x"},
        {"/d/name.", "", true, "/d/name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasExtension(c.path, c.ext), c.has) << c.path;
        EXPECT_EQ(PathWithoutExtension(c.path), c.without) << c.path;
    }
    EXPECT_TRUE(EqualsIgnoringCase("TxT", "txt"));
    EXPECT_FALSE(EqualsIgnoringCase("txt ", "txt"));
    EXPECT_FALSE(EqualsIgnoringCase("Ä", "ä"));  // bytes beyond ASCII are taken as they are
}

TEST(PathParts, DefaultExtensionOnlyForANameWithoutPoint) {
    struct Case {
        const char* typed;
        const char* ext;
        const char* result;
    } cases[] = {
        {"/d/Versuch", "prt", "/d/Versuch.prt"}, {"/d/Versuch.txt", "prt", "/d/Versuch.txt"},
        {"/d/Versuch.", "prt", "/d/Versuch."},   {"/d.x/Form", "XLS", "/d.x/Form.XLS"},
        {"/d/Versuch", "", "/d/Versuch"},        {"/d/", "prt", "/d/"},
    };
    for (const Case& c : cases) EXPECT_EQ(WithDefaultExtension(c.typed, c.ext), c.result) << c.typed;
}

class FileDialogTest : public ::testing::Test {
protected:
    FileDialogTest() : folder(MakeTempFolder()), host(folder) {
        std::ofstream(folder + "muster.txt") << "1\t2\t3\r\n";
        std::filesystem::create_directories(folder + "unter");
    }
    ~FileDialogTest() override { std::filesystem::remove_all(folder); }
    FileDialogRequest Open(const std::string& ext, bool mustExist) {
        FileDialogRequest r;
        r.open = true;
        r.defaultExt = ext;
        r.fileMustExist = mustExist;
        r.initialFolder = folder;
        return r;
    }
    std::string folder;
    TestHost host;
};

TEST_F(FileDialogTest, TypedNamesAsTheRealDialogTakesThem) {
    struct Case {
        bool open;
        const char* ext;
        bool mustExist;
        std::vector<FileAnswer> answers;
        std::optional<std::string> result;  // relative to the folder
        size_t refused;
    } cases[] = {
        {false, "prt", false, {"Versuch"}, "Versuch.prt", 0},
        {false, "prt", false, {"Versuch.txt"}, "Versuch.txt", 0},
        {true, "txt", true, {"muster"}, "muster.txt", 0},               // found with the default extension
        {true, "txt", true, {"fehlt", "muster.txt"}, "muster.txt", 1},  // refused, the user tries again
        {true, "txt", true, {"fehlt"}, std::nullopt, 1},                // refused, then nothing left: cancel
        {true, "", false, {"fehlt"}, "fehlt", 0},                       // need not exist
        {false, "", false, {"unter", "neu"}, "neu", 1},                 // a folder is opened, not chosen
        {true, "txt", true, {std::nullopt, "muster.txt"}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        host.fileAnswers.assign(c.answers.begin(), c.answers.end());
        FileDialogRequest r = Open(c.ext, c.mustExist);
        r.open = c.open;
        const auto got = host.FileDialog(nullptr, r);
        const auto& rec = host.fileDialogs.back();
        EXPECT_EQ(got, c.result ? std::optional(folder + *c.result) : std::nullopt) << c.answers[0].path.value_or("-");
        EXPECT_EQ(rec.result, got);
        EXPECT_EQ(rec.refused.size(), c.refused) << c.answers[0].path.value_or("-");
        EXPECT_EQ(rec.defaultExt, c.ext);
    }
    // a full path is taken as it is, and the old forms of the script still work
    host.fileAnswers.clear();
    host.fileAnswers.push_back(std::string("/anderswo/x.prt"));
    host.fileAnswers.push_back(std::nullopt);
    host.fileAnswers.push_back(std::optional<std::string>(folder + "muster.txt"));
    EXPECT_EQ(host.FileDialog(nullptr, Open("prt", false)), "/anderswo/x.prt");
    EXPECT_EQ(host.FileDialog(nullptr, Open("prt", false)), std::nullopt);
    EXPECT_EQ(host.FileDialog(nullptr, Open("txt", true)), folder + "muster.txt");
}

TEST_F(FileDialogTest, TimePassesWhileOpenAndTheOwnerIsKeptOff) {
    Ticking owner(host);
    host.Open(owner);
    owner.SetTimer(1, 10);
    host.AdvanceMs(5);
    bool clicked = false;
    host.fileAnswers.push_back(FileAnswer("Versuch", 40, [&] {
        owner.Click(10);  // the owner's window is disabled under its dialog
        clicked = owner.GetCheck(10) != 0;
    }));
    const auto got = host.FileDialog(&owner, Open("prt", false));
    EXPECT_EQ(got, folder + "Versuch.prt");
    EXPECT_EQ(owner.ticks, 4);  // 10, 20, 30, 40: the timers run on
    EXPECT_FALSE(clicked);
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    EXPECT_EQ(host.fileDialogs[0].ownerTemplate, 900);
    EXPECT_EQ(host.fileDialogs[0].atMs, 5);
    owner.Click(10);  // closed: usable again
    EXPECT_EQ(owner.GetCheck(10), 1);

    // without owner the dialog stays usable
    host.fileAnswers.push_back(FileAnswer(std::nullopt, 0, [&] { owner.Click(10); }));
    EXPECT_EQ(host.FileDialog(nullptr, Open("prt", false)), std::nullopt);
    EXPECT_EQ(owner.GetCheck(10), 0);
    EXPECT_EQ(host.fileDialogs[1].ownerTemplate, 0);
}

TEST_F(FileDialogTest, BoxesHonourTheirOwnerAndCarryTheProgramsName) {
    Ticking dlg(host);
    host.Open(dlg);
    host.SetProgramName("Quendrix");
    int checkedUnder[2] = {-1, -1};
    host.Answer({0, 0, [&] { dlg.Click(10), checkedUnder[0] = dlg.GetCheck(10); }});
    dlg.MessageBox("eigen", "Hinweis", MsgIcon::Information);  // owned by the dialog, as before
    host.Answer({0, 0, [&] { dlg.Click(10), checkedUnder[1] = dlg.GetCheck(10); }});
    dlg.MessageBox(Owner::None, "frei", "Hinweis", MsgIcon::Information);
    EXPECT_EQ(checkedUnder[0], 0);  // the click did not reach the dialog
    EXPECT_EQ(checkedUnder[1], 1);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].ownerTemplate, 900);
    EXPECT_EQ(host.boxes[1].ownerTemplate, 0);
    EXPECT_TRUE(dlg.IsWindowEnabled());
}

TEST_F(MainDialogTest, RangeMessageCarriesTheProgramsName) {
    CMainDialog& d = Start();
    const size_t before = BoxCount();
    d.SetText(IDC_PATTERN_DURATION, "0");
    d.PressKey(Dialog::Key::Escape);
    ASSERT_EQ(BoxCount(), before + 1);
    EXPECT_EQ(LastBox().caption, kProgramName);
    EXPECT_EQ(LastBox().caption, "Quendrix");
    EXPECT_EQ(LastBox().ownerTemplate, IDD_MAIN);
}
