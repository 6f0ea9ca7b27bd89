#include "app/CMainDialog.h"

bool CMainDialog::LoadSettings() {
    MessageBox("Fehler beim Laden der Einstellungen", "Fehler", MsgIcon::Error);
    return false;
}
