#include "app/CMainDialog.h"

bool CMainDialog::LoadSettings() {
    MessageBox("Fehler beim Laden der Einstellungen", "Fehler", MsgIcon::Error);
    return false;
}

#include "platform/Host.h"
#include "settings/SettingsFile.h"

std::string SettingsFilePath(Host& host) { return host.ExecutableFolder() + "Settings.dat"; }

bool SaveSettings(Host&, Dialog*, const SettingsRecord&) { return false; }
