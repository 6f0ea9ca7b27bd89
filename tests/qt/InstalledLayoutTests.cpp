// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt host on an installed layout, a program folder it may not write:
// the settings go to the user's config folder, the files to the documents
// folder. QUENDRIX_INSTALLED_PREFIX names a real installation (made
// read-only by the install test); without it the test lays out its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/CMainDialog.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "res/ResourceIds.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~EnvVar() { Set(old_); }
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class InstalledLayoutTest : public ::testing::Test {
protected:
    InstalledLayoutTest() {
        fs::remove_all(root);
        fs::create_directories(root);
        if (const char* given = std::getenv("QUENDRIX_INSTALLED_PREFIX"); given && *given) {
            prefix = given;
        } else {
            prefix = root / "prefix";
            fs::create_directories(prefix / "bin");
            Write(prefix / "share/quendrix/Beispiel.txt", "1\t1\t10\r\n");
            // read-only as a package installs it; the mode counts even for root
            fs::permissions(prefix / "bin", fs::perms(0555));
            fs::permissions(prefix / "share/quendrix", fs::perms(0555));
        }
        host.programFolder = (prefix / "bin").string() + "/";
    }
    ~InstalledLayoutTest() override {
        std::error_code ec;
        for (const fs::path& p : {root / "prefix/bin", root / "prefix/share/quendrix"})
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    const fs::path root = fs::temp_directory_path() / ("quendrix-installed-" + std::to_string(::getpid()));
    const std::string home = (root / "home").string() + "/";
    EnvVar homeVar{"HOME", home};
    EnvVar configVar{"XDG_CONFIG_HOME", std::nullopt};
    fs::path prefix;
    ScriptedDesktop desktop;
    QtHost host{&desktop};
    std::vector<ScriptedDesktop::SeenBox>& boxes = desktop.boxes;
};

}  // namespace

TEST_F(InstalledLayoutTest, SavesSettingsInTheConfigFolderAndOpensFilesInTheDocumentsFolder) {
    Write(home + ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const std::string config = home + ".config/quendrix/";
    EXPECT_EQ(host.SettingsFolder(), config);

    // the start as the user sees it: no settings yet
    CMainDialog dlg(host);
    auto window = host.Show(dlg);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Fehler beim Laden der Einstellungen");
    EXPECT_FALSE(fs::exists(config));  // made when saving, not before

    // "Manuelle Einstellungen", then OK in the settings window
    int settingsShown = 0;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* settings = dynamic_cast<DialogWindow*>(w);
            if (!settings || !settings->isVisible() || !settings->Model() ||
                settings->Model()->Template().id != IDD_SETTINGS)
                continue;
            ++settingsShown;
            qobject_cast<QAbstractButton*>(settings->Widget(IDOK))->click();
        }
    });
    answerer.start();
    QTimer giveUp;  // never hang: a settings window that was not found is closed
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    giveUp.start(10000);
    dlg.ChooseMenu(ID_SETTINGS_EDIT);
    answerer.stop();
    EXPECT_EQ(settingsShown, 1);

    const std::string saved = Bytes(config + "Settings.dat");
    EXPECT_EQ(saved.substr(0, 10), "500\t-501\r\n");
    EXPECT_TRUE(saved.ends_with("\r\n18446744073699549551"));
    EXPECT_EQ(boxes.size(), 2u);  // the reload after OK found the new file
    EXPECT_FALSE(fs::exists(prefix / "bin/Settings.dat"));

    // the file dialogs' folder, made on first use with the examples in it
    const std::string documents = home + "Dokumente/Quendrix/";
    EXPECT_FALSE(fs::exists(documents));
    EXPECT_EQ(host.ExecutableFolder(), documents);
    int examples = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(prefix / "share/quendrix")) {
        ++examples;
        EXPECT_EQ(Bytes(documents / e.path().filename()), Bytes(e.path())) << e.path();
    }
    EXPECT_GT(examples, 0);

    window.reset();  // the window goes before its dialog
}

TEST_F(InstalledLayoutTest, XdgConfigHomeMovesTheSettingsAndWhereTheDocumentsAreNamed) {
    Write(home + ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const std::string cfg = (root / "cfg").string();
    EnvVar set{"XDG_CONFIG_HOME", cfg};
    EXPECT_EQ(host.SettingsFolder(), cfg + "/quendrix/");
    // user-dirs.dirs is looked for in the config home given, where there is none
    EXPECT_EQ(host.ExecutableFolder(), home + "Documents/Quendrix/");
}
