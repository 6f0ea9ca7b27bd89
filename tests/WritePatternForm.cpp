// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the pattern form as a user does ("M&uster erstellen", "Ja", a file
// name), so that ctest can hand the written file to an independent reader.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CMainDialog.h"
#include "platform/testing/TestHost.h"
#include "res/ResourceIds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: %s datei.xls\n", argv[0]);
        return 2;
    }
    const std::string path = std::filesystem::absolute(argv[1]).string();
    const std::string folder = std::filesystem::path(path).parent_path().string() + "/";
    std::filesystem::create_directories(folder);
    TestHost host(folder);
    CMainDialog dlg(host);
    host.Open(dlg);
    dlg.SelectItem(IDC_LPT_ADDRESS, 1);
    dlg.Click(IDC_MODE_AUTOMATIC);
    host.Answer({IDYES, 0, nullptr});
    host.fileAnswers.push_back(path);
    dlg.Click(IDC_PATTERN_CREATE);
    if (host.openedDocuments.size() != 1 || host.openedDocuments[0] != path) {
        std::fprintf(stderr, "Das Musterformular wurde nicht geschrieben: %s\n", path.c_str());
        return 1;
    }
    return 0;
}
