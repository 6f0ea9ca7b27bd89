// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the program writes replaces the earlier one whole or not at all,
// and leaves the other files of its folder alone.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "app/CCircuitCheckDialog.h"
#include "app/CPatternEditorDialog.h"
#include "app/CTimingDiagram.h"
#include "app/SettingsBoxes.h"
#include "protocol/ConvertProtocol.h"
#include "tests/MainProbe.h"
#include "tests/ProtocolTestFixture.h"

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

namespace {
class FileWritingTest : public ProtocolTest {
protected:
    struct Writer {
        const char* name;
        std::string target;
        std::function<bool()> save;  // true when the program says it saved
    };

    // The settings, the pattern editor's "Speichern unter", the list's
    // "Speichern" and "Speichern unter", the VCD of a protocol, the pattern
    // form, the timing diagram's picture and the check's result.
    std::vector<Writer> Writers() {
        auto& d = StartWithPorts();
        WriteFileBytes(folder + "p.prt", Header() + Line("10100000", "0000", "10100000"));
        host.fileAnswers = {folder + "p.prt"};
        d.ChooseMenu(ID_PROTOCOL_CHECK);
        EXPECT_TRUE(probe::CheckWindow(d));
        CCircuitCheckDialog& check = *probe::CheckWindow(d);
        check.Click(IDC_CHECK_START);
        host.AdvanceMs(500);
        ToggleA1(0);
        ToggleA1(1);
        d.SetListSelection(IDC_PROTOCOL_LIST, {0, 1}, 1);
        d.ChooseMenu(ID_PATTERN_EDIT);
        EXPECT_TRUE(probe::PatternEditor(d));
        CPatternEditorDialog& e = *probe::PatternEditor(d);
        EXPECT_TRUE(e.EditCell(IDC_EDITOR_TABLE, 0, kEditorNext, "0"));
        EXPECT_TRUE(e.EditCell(IDC_EDITOR_TABLE, 0, kEditorValue, "5"));
        EXPECT_TRUE(e.EditCell(IDC_EDITOR_TABLE, 0, kEditorTime, "500"));
        d.ChooseMenu(ID_PROTOCOL_TIMING);
        EXPECT_TRUE(probe::TimingDiagram(d));
        CTimingDiagram& diagram = *probe::TimingDiagram(d);

        const auto saidSaved = [this](size_t boxes) {
            return BoxCount() == boxes + 1 && LastBox().text == "Die Daten wurden erfolgreich gespeichert";
        };
        const std::string stamp = MakeProtocolFileName(host.Now());
        return {
            {"Settings.dat", SettingsPath(),
             [this, &d] { return SaveSettingsShown(host, &d, SettingsRecord::Defaults()); }},
            {"pattern editor", folder + "muster.txt",
             [this, &e] {
                 const size_t boxes = BoxCount();
                 host.fileAnswers.push_back(folder + "muster.txt");
                 e.Click(IDC_EDITOR_SAVE_AS);
                 return BoxCount() == boxes;
             }},
            {"list, Speichern", host.workingFolder + stamp,
             [&d, saidSaved, this] {
                 const size_t boxes = BoxCount();
                 d.Click(IDC_LIST_SAVE);
                 return saidSaved(boxes);
             }},
            {"list, Speichern unter", host.workingFolder + "Liste_" + stamp,
             [&d, saidSaved, this] {
                 const size_t boxes = BoxCount();
                 host.fileAnswers.push_back(host.workingFolder + "Liste.prt");
                 d.Click(IDC_LIST_SAVE_AS);
                 return saidSaved(boxes);
             }},
            {"VCD", folder + "p.vcd",
             [this] { return ConvertProtocolToVcd(folder + "p.prt", folder + "p.vcd").ExitStatus == 0; }},
            {"pattern form", folder + "form.xls",
             [&d, this] {
                 const size_t opened = host.openedDocuments.size();
                 d.Click(IDC_MODE_AUTOMATIC);
                 host.Answer({IDYES, 0, nullptr});
                 host.fileAnswers.push_back(folder + "form.xls");
                 d.Click(IDC_PATTERN_CREATE);
                 d.Click(IDC_MODE_MANUAL);
                 return host.openedDocuments.size() == opened + 1;
             }},
            {"timing diagram's picture", folder + "bild.png",
             [&diagram, saidSaved, this] {
                 const size_t boxes = BoxCount();
                 host.fileAnswers.push_back(folder + "bild.png");
                 diagram.Click(IDC_TIMING_SAVE_IMAGE);
                 return saidSaved(boxes);
             }},
            {"check's result", folder + "ergebnis.txt",
             [&check, saidSaved, this] {
                 const size_t boxes = BoxCount();
                 host.fileAnswers.push_back(folder + "ergebnis.txt");
                 check.Click(IDC_CHECK_SAVE_AS);
                 return saidSaved(boxes);
             }},
        };
    }

    // The names in the target's folder, so a test sees any file a write leaves
    // behind, whatever its name.
    static std::set<std::string> Folder(const std::string& target) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
            names.insert(entry.path().filename().string());
        return names;
    }
};
}  // namespace

TEST_F(FileWritingTest, ReplacesTheFileWholeKeepsItsModeAndLeavesTheUsersFilesAlone) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        const std::string old = w.target + ".tmp";  // the name a temporary file once had
        fs::remove(w.target);
        ASSERT_TRUE(w.save());
        const std::string bytes = ReadFileBytes(w.target);
        ASSERT_FALSE(bytes.empty());

        for (const bool folderInTheWay : {false, true}) {
            SCOPED_TRACE(folderInTheWay ? "a folder of the old temporary name" : "the user's file of that name");
            WriteFileBytes(w.target, "alt");
            fs::permissions(w.target, fs::perms(0640));
            if (folderInTheWay)
                fs::create_directory(old);
            else
                WriteFileBytes(old, "meins");
            // root replacing another user's file keeps its owner
            const bool asRoot = ::geteuid() == 0;
            if (asRoot) {
                ASSERT_EQ(::chown(w.target.c_str(), kNobody, kNobody), 0);
            }
            const std::set<std::string> before = Folder(w.target);
            ASSERT_TRUE(w.save());
            EXPECT_EQ(ReadFileBytes(w.target), bytes);
            EXPECT_EQ(fs::status(w.target).permissions(), fs::perms(0640));
            struct stat st {};
            ASSERT_EQ(::stat(w.target.c_str(), &st), 0);
            if (asRoot) {
                EXPECT_EQ(std::pair(st.st_uid, st.st_gid), std::pair(kNobody, kNobody));
            }
            if (folderInTheWay)
                EXPECT_TRUE(fs::is_directory(old));
            else
                EXPECT_EQ(ReadFileBytes(old), "meins");
            // nothing left over beside it
            EXPECT_EQ(Folder(w.target), before);
            fs::remove_all(old);
        }
    }
}

// A write that fails half way (a full disk) leaves the earlier file as it was
// and nothing beside it.
TEST_F(FileWritingTest, AFailedWriteLeavesTheEarlierFileWhole) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        WriteFileBytes(w.target, "alt");
        const std::set<std::string> before = Folder(w.target);
        // A file size limit makes the write itself fail, as a full disk would.
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 8;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = w.save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadFileBytes(w.target), "alt");
        EXPECT_EQ(Folder(w.target), before);
    }
}

// A name of 254 bytes (a long title with umlauts) is written and written
// over: the temporary file beside it must not take a name longer than the
// folder allows.
TEST_F(FileWritingTest, AFileOfALongNameIsWrittenAndWrittenOver) {
    auto& d = StartWithPorts();
    d.ChooseMenu(ID_PATTERN_EDIT);
    ASSERT_TRUE(probe::PatternEditor(d));
    CPatternEditorDialog& e = *probe::PatternEditor(d);
    std::string name;
    for (int i = 0; i < 125; ++i) name += "ä";
    const std::string target = folder + name + ".txt";
    ASSERT_EQ(fs::path(target).filename().string().size(), 254U);
    for (const char* value : {"5", "6"}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(e.EditCell(IDC_EDITOR_TABLE, 0, kEditorValue, value));
        const std::set<std::string> before = Folder(target);
        const size_t boxes = BoxCount();
        host.fileAnswers.push_back(target);
        e.Click(IDC_EDITOR_SAVE_AS);
        EXPECT_EQ(BoxCount(), boxes) << LastBox().text;
        std::set<std::string> expected = before;
        expected.insert(fs::path(target).filename().string());
        EXPECT_EQ(Folder(target), expected);
        EXPECT_NE(ReadFileBytes(target).find(std::string("\t") + value + "\t"), std::string::npos)
            << ReadFileBytes(target);
    }
}
