// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainApp.h"

#include "app/CMainDialog.h"
#include "res/DialogTemplates.h"

int CMainApp::InitInstance(Host& host) {
    host.SetProgramName(kProgramName);
    CMainDialog dlg(host);
    dlg.DoModal(nullptr);  // the result is not looked at
    return 0;
}
