// SPDX-License-Identifier: GPL-3.0-or-later
// "M&uster erstellen": writing a new pattern form or picking an existing one.
#include <algorithm>
#include <filesystem>

#include "pattern/PatternForm.h"
#include "pattern/PatternFormTemplate.h"
#include "tests/Fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kFilter = "Excel Dateien (*.xls)|*.xls||";

// The committed workbook, as the build found it.
std::string CommittedForm() { return ReadFileBytes(QUENDRIX_SOURCE_DIR "/res/PatternForm.xls"); }

class PatternFormTest : public MainDialogTest {
protected:
    // Pattern panel "ready to load": 1021 and 1022 usable.
    CMainDialog& StartReady() {
        auto& d = Start();
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.Click(IDC_MODE_AUTOMATIC);
        EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_CREATE));
        host.boxes.clear();
        return d;
    }
    // Clicks the button, answers the question and the file dialogs.
    void Create(bool newForm, std::vector<std::optional<std::string>> files) {
        host.Answer({newForm ? IDYES : IDNO, 0, nullptr});
        for (auto& f : files) host.fileAnswers.push_back(f);
        dlg->Click(IDC_PATTERN_CREATE);
    }
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(PatternFormTest, NewFormIsTheTemplateByteForByteAndIsOpened) {
    auto& d = StartReady();
    const size_t portWrites = host.bus.Writes().size();
    Create(true, {folder + "muster"});

    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(LastBox().text, "Soll ein neuer Formular erstellt werden?");
    EXPECT_EQ(LastBox().caption, "Frage");
    EXPECT_EQ(LastBox().icon, MsgIcon::Question);
    EXPECT_EQ(LastBox().buttons, MsgButtons::YesNo);
    EXPECT_EQ(LastBox().ownerTemplate, IDD_MAIN);

    ASSERT_EQ(host.fileDialogs.size(), 1u);
    const FileDialogRequest& req = host.fileDialogs[0];
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.defaultExt, "XLS");
    EXPECT_EQ(req.fileName, "");
    EXPECT_EQ(req.filter, kFilter);
    EXPECT_EQ(req.initialFolder, folder);
    EXPECT_TRUE(req.hideReadOnly);

    const std::string written = ReadFileBytes(folder + "muster.xls");
    EXPECT_EQ(written, CommittedForm());
    EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(PatternFormTemplate), PatternFormTemplateSize));
    EXPECT_EQ(host.openedDocuments, std::vector<std::string>{folder + "muster.xls"});

    // nothing else changes: panel, outputs
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_LOAD));
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_CREATE));
    EXPECT_EQ(host.bus.Writes().size(), portWrites);
}

TEST_F(PatternFormTest, SavedNameAlwaysEndsInXls) {
    fs::create_directories(folder + "v1.2");
    struct Case {
        std::string chosen, written;
    } cases[] = {
        {"ohne", "ohne.xls"},       {"tabelle.txt", "tabelle.xls"},
        {"gross.XLS", "gross.xls"}, {"zwei.punkte.txt", "zwei.punkte.xls"},
        {"punkt.", "punkt.xls"},    {"v1.2/form", "v1.2/form.xls"},  // a point in a folder name is no extension
    };
    StartReady();
    for (const auto& c : cases) {
        host.openedDocuments.clear();
        Create(true, {folder + c.chosen});
        EXPECT_EQ(ReadFileBytes(folder + c.written), CommittedForm()) << c.chosen;
        EXPECT_EQ(host.openedDocuments, std::vector<std::string>{folder + c.written}) << c.chosen;
    }
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"form.xls", "gross.xls", "ohne.xls", "punkt.xls",
                                                         "tabelle.xls", "v1.2", "zwei.punkte.xls"}));
    EXPECT_EQ(BoxCount(), std::size(cases));  // only the questions
}

TEST_F(PatternFormTest, ExistingFormIsOverwrittenWithoutAQuestion) {
    WriteFileBytes(folder + "alt.xls", std::string(20000, 'x'));
    StartReady();
    Create(true, {folder + "alt.xls"});
    EXPECT_EQ(ReadFileBytes(folder + "alt.xls"), CommittedForm());
    EXPECT_EQ(BoxCount(), 1u);
    EXPECT_EQ(host.openedDocuments.size(), 1u);
}

TEST_F(PatternFormTest, OpenBranchAsksAgainUntilAnXlsFileIsChosen) {
    fs::create_directories(folder + "a.xls");
    for (const char* name : {"muster.txt", "a.xls/b", "Muster.XlS"}) WriteFileBytes(folder + name, "x");
    StartReady();
    Create(false, {folder + "muster.txt", folder + "ohne", folder + "a.xls/b", folder + "Muster.XlS"});

    ASSERT_EQ(BoxCount(), 2u);
    EXPECT_EQ(host.boxes[1].text, "Wähle das zu öffnende Musterformular");
    EXPECT_EQ(host.boxes[1].caption, "Hinweis");
    EXPECT_EQ(host.boxes[1].icon, MsgIcon::Information);
    EXPECT_EQ(host.boxes[1].buttons, MsgButtons::Ok);
    EXPECT_EQ(host.boxes[1].ownerTemplate, IDD_MAIN);

    // names without extension get ".XLS", which do not exist: the dialog itself stays open
    ASSERT_EQ(host.fileDialogs.size(), 2u);
    EXPECT_EQ(host.fileDialogs[1].refused, (std::vector<std::string>{folder + "ohne.XLS", folder + "a.xls/b.XLS"}));
    for (const auto& req : host.fileDialogs) {
        EXPECT_TRUE(req.open);
        EXPECT_EQ(req.defaultExt, "XLS");
        EXPECT_EQ(req.fileName, "");
        EXPECT_EQ(req.filter, kFilter);
        EXPECT_EQ(req.initialFolder, folder);
        EXPECT_TRUE(req.fileMustExist);
        EXPECT_TRUE(req.hideReadOnly);
    }
    EXPECT_EQ(host.openedDocuments, std::vector<std::string>{folder + "Muster.XlS"});
    EXPECT_EQ(FilesInFolder(),
              (std::vector<std::string>{"Muster.XlS", "a.xls", "b", "muster.txt"}));  // nothing written
}

TEST_F(PatternFormTest, CancelDoesNothing) {
    StartReady();
    Create(false, {std::nullopt, folder + "spaeter.xls"});
    EXPECT_EQ(BoxCount(), 2u);
    EXPECT_EQ(host.fileDialogs.size(), 1u);

    host.fileAnswers.clear();
    Create(true, {std::nullopt});
    EXPECT_EQ(BoxCount(), 3u);
    EXPECT_EQ(host.fileDialogs.size(), 2u);

    EXPECT_TRUE(host.openedDocuments.empty());
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(PatternFormTest, FileThatCannotBeCreatedIsReportedAndNotOpened) {
    WriteFileBytes(folder + "datei", "kein Ordner");
    StartReady();
    for (const std::string& chosen : {folder + "fehlt/muster", folder + "datei/muster.xls"}) {
        host.boxes.clear();
        Create(true, {chosen});
        ASSERT_EQ(BoxCount(), 2u) << chosen;
        EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der Datei");
        EXPECT_EQ(LastBox().caption, "Fehler");
        EXPECT_EQ(LastBox().icon, MsgIcon::Error);
        EXPECT_EQ(LastBox().ownerTemplate, 0);  // no owner window
    }
    EXPECT_TRUE(host.openedDocuments.empty());
    EXPECT_EQ(ReadFileBytes(folder + "datei"), "kein Ordner");
}

TEST_F(PatternFormTest, FormCutShortIsAFailureNotASuccess) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Start();
    host.boxes.clear();
    const SaveResult written = WritePatternForm("/dev/full");
    EXPECT_FALSE(written.Ok());
    EXPECT_EQ(written.Problem, "Fehler beim Erstellen der Datei");
    EXPECT_EQ(BoxCount(), 0u) << "the window shows it, as the test above sees";
}
