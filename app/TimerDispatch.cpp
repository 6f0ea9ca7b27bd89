#include "app/CMainDialog.h"
#include "res/Resource.h"

void CMainDialog::OnTimer(int id) {
    switch (id) {
    case ID_TIMER_PROTOCOL_CYCLE:
        if (StopRequested) {
            if (ProtocolMode == 1) StopPattern();
            StopProtocol();
        } else {
            RunIoCycle(false, true);
        }
        break;
    case ID_TIMER_PROTOCOL_DURATION:
        // an empty box under the program's name; recording goes on while it is open
        MessageBox("", Template().caption, MsgIcon::None);
        if (ProtocolMode == 1) StopPattern();
        StopProtocol();
        break;
    default:
        break;
    }
}
