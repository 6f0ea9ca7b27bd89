// SPDX-License-Identifier: GPL-3.0-or-later
// Where the files live: beside a program that may write its folder, in the
// user's XDG folders when it may not.
#include <sys/stat.h>

#include <map>

#include "platform/ProgramFolders.h"
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {

namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    const char* exeFolder;
    bool writable;
    const char* xdgConfigHome;                 // "" for unset
    std::map<std::string, std::string> files;  // what readFile finds
    ProgramFolders expected;
};

const std::string kUserDirs = "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";

}  // namespace

TEST(ProgramFolders, OneRuleDecidesWhereSettingsAndFilesLive) {
    const FolderCase cases[] = {
        {"writable: everything beside the program, as a copy of its own always had it",
         "/home/u/quendrix/",
         true,
         "",
         {},
         {"/home/u/quendrix/", "/home/u/quendrix/", ""}},
        {"writable, even with XDG folders configured",
         "/home/u/q",
         true,
         "/home/u/cfg",
         {{"/home/u/cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n"}},
         {"/home/u/q/", "/home/u/q/", ""}},
        {"read-only, nothing configured: ~/.config and ~/Documents",
         "/usr/bin/",
         false,
         "",
         {},
         {"/home/u/Documents/Quendrix/", "/home/u/.config/quendrix/", "/usr/share/quendrix/"}},
        {"read-only, XDG_CONFIG_HOME set",
         "/opt/q/bin",
         false,
         "/srv/cfg/",
         {},
         {"/home/u/Documents/Quendrix/", "/srv/cfg/quendrix/", "/opt/q/share/quendrix/"}},
        {"read-only, a relative XDG_CONFIG_HOME is ignored",
         "/usr/bin/",
         false,
         "cfg",
         {{"cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/wrong\"\n"}},
         {"/home/u/Documents/Quendrix/", "/home/u/.config/quendrix/", "/usr/share/quendrix/"}},
        {"read-only, documents named in ~/.config/user-dirs.dirs",
         "/usr/bin/",
         false,
         "",
         {{"/home/u/.config/user-dirs.dirs", kUserDirs + "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"}},
         {"/home/u/Dokumente/Quendrix/", "/home/u/.config/quendrix/", "/usr/share/quendrix/"}},
        {"read-only, user-dirs.dirs read from XDG_CONFIG_HOME, not from ~/.config",
         "/usr/bin/",
         false,
         "/srv/cfg",
         {{"/home/u/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Falsch\"\n"},
          {"/srv/cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/data/Mein \\\"Archiv\\\"\"\n"}},
         {"/data/Mein \"Archiv\"/Quendrix/", "/srv/cfg/quendrix/", "/usr/share/quendrix/"}},
        {"read-only, the last assignment holds and comments do not count",
         "/usr/bin/",
         false,
         "",
         {{"/home/u/.config/user-dirs.dirs",
           "XDG_DOCUMENTS_DIR=\"$HOME/Alt\"\r\n  XDG_DOCUMENTS_DIR=\"$HOME/Neu\"\r\n#XDG_DOCUMENTS_DIR=\"/x\"\n"}},
         {"/home/u/Neu/Quendrix/", "/home/u/.config/quendrix/", "/usr/share/quendrix/"}},
        {"read-only, documents switched off ($HOME itself)",
         "/usr/bin/",
         false,
         "",
         {{"/home/u/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME\"\n"}},
         {"/home/u/Quendrix/", "/home/u/.config/quendrix/", "/usr/share/quendrix/"}},
        {"read-only, a relative or foreign-variable documents folder falls back",
         "/usr/bin/",
         false,
         "",
         {{"/home/u/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOMEPATH/x\"\nXDG_MUSIC_DIR=\"/m\"\n"}},
         {"/home/u/Documents/Quendrix/", "/home/u/.config/quendrix/", "/usr/share/quendrix/"}},
    };
    for (const FolderCase& c : cases) {
        std::vector<std::string> read;
        FolderEnvironment env{"/home/u", c.xdgConfigHome, [&](const std::string& path) {
                                  read.push_back(path);
                                  auto it = c.files.find(path);
                                  return it == c.files.end() ? std::string() : it->second;
                              }};
        const ProgramFolders got = ChooseProgramFolders(c.exeFolder, c.writable, env);
        EXPECT_EQ(got.program, c.expected.program) << c.name;
        EXPECT_EQ(got.settings, c.expected.settings) << c.name;
        EXPECT_EQ(got.examples, c.expected.examples) << c.name;
        // a writable program folder looks at nothing of the user's
        if (c.writable) {
            EXPECT_TRUE(read.empty()) << c.name;
        }
    }
}

// user-dirs.dirs is read at every start: a named pipe or a folder in its
// place counts as no file, so the start does not wait for a writer.
TEST(ProgramFolders, TheSystemsReaderTakesOnlyARegularFile) {
    const std::string folder = MakeTempFolder();
    const auto readFile = ProcessEnvironment().readFile;
    WriteFileBytes(folder + "user-dirs.dirs", kUserDirs);
    EXPECT_EQ(readFile(folder + "user-dirs.dirs"), kUserDirs);
    ASSERT_EQ(::mkfifo((folder + "pipe").c_str(), 0600), 0);
    EXPECT_EQ(readFile(folder + "pipe"), "");
    EXPECT_EQ(readFile(folder), "");
    EXPECT_EQ(readFile(folder + "missing"), "");
    fs::remove_all(folder);
}

TEST(ProgramFolders, WritableMeansTheModeAllowsItEvenForRoot) {
    // Root passes every permission check; the mode bits still decide.
    const std::string folder = MakeTempFolder();
    const struct {
        mode_t mode;
        bool writable;
    } cases[] = {{0755, true}, {0700, true}, {0555, false}, {0575, false}, {0500, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        EXPECT_EQ(FolderWritable(folder), c.writable) << std::oct << c.mode;
    }
    ::chmod(folder.c_str(), 0700);
    EXPECT_FALSE(FolderWritable(folder + "missing/"));
    WriteFileBytes(folder + "file", "x");
    EXPECT_FALSE(FolderWritable(folder + "file"));
    fs::remove_all(folder);
}

TEST(ProgramFolders, FirstUseMakesTheFolderWithTheExamplesAndLaterUsesLeaveItAlone) {
    const std::string root = MakeTempFolder();
    const std::string examples = root + "share/quendrix/";
    fs::create_directories(examples + "unterordner");
    WriteFileBytes(examples + "4BitZähler.txt", "1\t1\t10\r\n");
    WriteFileBytes(examples + "zwei.txt", "2");
    ::chmod((examples + "zwei.txt").c_str(), 0444);  // as installed read-only
    const ProgramFolders folders{root + "home/Documents/Quendrix/", root + "home/.config/quendrix/", examples};

    PrepareProgramFolder(folders);
    EXPECT_EQ(ReadFileBytes(folders.program + "4BitZähler.txt"), "1\t1\t10\r\n");
    EXPECT_EQ(ReadFileBytes(folders.program + "zwei.txt"), "2");
    EXPECT_FALSE(fs::exists(folders.program + "unterordner"));
    // the user's copy can be changed by the user
    EXPECT_NE(fs::status(folders.program + "zwei.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_FALSE(fs::exists(folders.settings));  // made when saving, not here

    // the user deletes one and edits the other: nothing comes back or is overwritten
    fs::remove(folders.program + "zwei.txt");
    WriteFileBytes(folders.program + "4BitZähler.txt", "eigenes");
    PrepareProgramFolder(folders);
    EXPECT_FALSE(fs::exists(folders.program + "zwei.txt"));
    EXPECT_EQ(ReadFileBytes(folders.program + "4BitZähler.txt"), "eigenes");

    // a writable program folder is never touched
    const ProgramFolders beside{root + "portable/", root + "portable/", {}};
    PrepareProgramFolder(beside);
    EXPECT_FALSE(fs::exists(beside.program));
    fs::remove_all(root);
}

// Settings.dat follows the host's settings folder, whether it exists yet or not.
class SettingsFolderTest : public MainDialogTest {};

TEST_F(SettingsFolderTest, LoadsAndSavesInTheSettingsFolderAndMakesItWhenSaving) {
    const std::string defaults = [this] {
        // the default file as the program writes it beside itself
        Start();
        host.ScriptModal(IDD_SETTINGS, [](Dialog& s) { s.Click(IDOK); });
        dlg->ChooseMenu(ID_SETTINGS_EDIT);
        return ReadFileBytes(SettingsPath());
    }();
    ASSERT_FALSE(defaults.empty());

    for (const bool exists : {false, true}) {
        const std::string config = folder + (exists ? "cfg-da/quendrix/" : "cfg-neu/quendrix/");
        if (exists) fs::create_directories(config);
        host.settingsFolder = config;
        host.boxes.clear();

        // the file beside the program is not the one read any more
        Start();
        ASSERT_EQ(host.boxes.size(), 2u) << exists;
        EXPECT_EQ(host.boxes[1].text, "Fehler beim Laden der Einstellungen") << exists;

        host.ScriptModal(IDD_SETTINGS, [](Dialog& s) {
            s.TypeText(IDC_SET_PAUSE, "7");
            s.Click(IDOK);
        });
        dlg->ChooseMenu(ID_SETTINGS_EDIT);
        EXPECT_EQ(host.boxes.size(), 2u) << exists;  // saved, and the reload found it
        const std::string saved = ReadFileBytes(config + "Settings.dat");
        EXPECT_NE(saved.find("7\t4294967288\r\n"), std::string::npos) << exists;
        EXPECT_EQ(ReadFileBytes(SettingsPath()), defaults) << exists;  // the program's own copy unchanged
        EXPECT_EQ(probe::Settings(*dlg).PauseMs, 7u) << exists;
    }
}
