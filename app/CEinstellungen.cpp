// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CEinstellungen.h"

#include <cstdint>

#include "app/SettingsBoxes.h"
#include "platform/DataExchange.h"
#include "ports/CGameportCalibrate.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFormat.h"

CEinstellungen::CEinstellungen(Host& host) : Dialog(host, SettingsDialogTemplate()) {
    PauseMs = 1;
    GameportLoopLimit = 1000;
}

void CEinstellungen::DoDataExchange(DataExchange& dx) {
    dx.UInt(IDC_SET_PAUSE, PauseMs);
    dx.UInt(IDC_SET_LOOP_LIMIT, GameportLoopLimit, 1000, UINT32_MAX);
    // No longer text than the reader of Settings.dat takes back; the end space
    // that the loader puts after the last item is free.
    dx.Text(IDC_SET_LPT_ADDRESSES, LptAddresses, kAddressTextLimit, true);
    dx.Text(IDC_SET_GAMEPORT_ADDRESSES, GameportAddresses, kAddressTextLimit, true);
    dx.Int(IDC_SET_PATTERN_DURATION, DefaultPatternDuration, 1, INT32_MAX);
    dx.Int(IDC_SET_PATTERN_CRITERION, DefaultPatternCriterion, 0, 2);
    dx.Int(IDC_SET_PROTOCOL_DURATION, DefaultProtocolDuration, 1, INT32_MAX);
    dx.Int(IDC_SET_PROTOCOL_CRITERION, DefaultProtocolCriterion, 0, 1);
    dx.Int(IDC_SET_PROTOCOL_CYCLE, DefaultProtocolCycleMs, 10, INT32_MAX);
}

bool CEinstellungen::OnNotify(Notify code, int id) {
    using D = CEinstellungen;
    static constexpr MapEntry<D> map[] = {
        On<D>(Notify::Clicked, IDC_SET_CALIBRATE, &D::CalibrateGameport),
    };
    return Dispatch<D>(this, std::span<const MapEntry<D>>(map), code, id);
}

bool CEinstellungen::OnInitDialog() {
    Dialog::OnInitDialog();
    ComboSelect(IDC_SET_MAIN_ICON, MainIcon);
    ComboSelect(IDC_SET_ICON_REG1, IconRegister1);
    ComboSelect(IDC_SET_ICON_REG3, IconRegister3);
    ComboSelect(IDC_SET_ICON_GAMEPORT, IconGameport);
    return true;
}

void CEinstellungen::OnOK() {
    if (!UpdateData(true)) return;  // message shown, focus on the field
    SettingsRecord r = *this;
    // The combo boxes are lists that cannot be typed into; without a
    // selection (an index that was never valid) the old value stays.
    auto chosen = [this](int id, uint16_t old) {
        const int sel = ComboSelection(id);
        return sel >= 0 ? uint16_t(sel) : old;
    };
    r.IconRegister1 = chosen(IDC_SET_ICON_REG1, IconRegister1);
    r.IconRegister3 = chosen(IDC_SET_ICON_REG3, IconRegister3);
    r.IconGameport = chosen(IDC_SET_ICON_GAMEPORT, IconGameport);
    r.MainIcon = chosen(IDC_SET_MAIN_ICON, MainIcon);
    // the end space the exchange did not count would not read back
    r.LptAddresses = AddressTextForFile(std::move(r.LptAddresses));
    r.GameportAddresses = AddressTextForFile(std::move(r.GameportAddresses));
    SettingsSaved = SaveSettingsShown(GetHost(), this, r);
    EndDialog(IDOK);
}

void CEinstellungen::CalibrateGameport() {
    // the loop limit typed in edit 1105 is the one to use; a refused field
    // has shown its message and the calibration does not start
    if (!UpdateData(true)) return;
    // A board's or chip's inputs are no gameport: the PC ports' address may
    // still be set from before, but nothing claims that port now.
    if (!OnPcPorts) {
        MessageBox("Kalibriert wird nur der Gameport der PC-Ports.\n\nDer Anschluss ist gerade ein anderer "
                   "(Fenster \"Anschluss\").",
                   "Hinweis", MsgIcon::Information);
        return;
    }
    // address 0 stands for no gameport: the cycle measures none there, and
    // the calibration must not read a port nobody claimed
    if (!GameportChosen || GameportAddress == 0) {
        MessageBox("Die Gameport-Adresse muß erst eingestellt werden", "Fehler", MsgIcon::Warning);
        return;
    }
    if (SimulatePorts == 1) {
        MessageBox("Die Ports werden simuliert\nDa gibt's nichts zu kalibrieren!!!",
                   "Ahm, ich glaube diese Auswahl war etwas Sinnlos", MsgIcon::Information);
        return;
    }
    CGameportCalibrate calibrate(GetHost());
    calibrate.GameportAddress = GameportAddress;
    calibrate.GameportLoopLimit = GameportLoopLimit;
    calibrate.Simulate = SimulatePorts != 0;
    MessageBox(
        "Kurzbeschreibung wie man den Gameport kalibriert:\n\nAls 1. setzt man alle Porteingänge auf low.\nDanach "
        "klickt man auf [ Aktualisieren ].\nDurch diesen Tastendruck werden die aktuellen Portwerte gehohlt.\nIst "
        "dass geschehen, setzt mal alle Eingänge auf high\nund klickt wieder auf [ Aktualisieren ].\nIst dies "
        "geschehen, übernimmt man die Werte indem man auf [ OK ]\nklickt.\n\nWenn man sich nicht sicher ist dass die "
        "Messergebnisse stimmen,\nkann man die Werte mehrmals aktualisieren bevor man auf [ OK ]\nklickt.\n\n!!!"
        "ACHTUNG!!!\nDiese Kalibrierung sollte mit der gleichen Schaltung erfolgen,\nmit der später die Messwerte "
        "erfasst werden.",
        "Hinweis", MsgIcon::Information);
    if (calibrate.DoModal(this) != IDOK) return;
    for (int a = 0; a < 4; ++a) GameportCalibration[a] = calibrate.Midpoint[a];
}
