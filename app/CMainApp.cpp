#include "app/CMainApp.h"

#include "app/CMainDialog.h"

int CMainApp::InitInstance(Host& host) {
    CMainDialog dlg(host);
    dlg.DoModal(nullptr);  // the result is not looked at
    return 0;
}
