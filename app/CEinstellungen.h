// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings dialog: edits a copy of the settings, saves them on OK and can
// run the gameport calibration.
#include <cstdint>
#include <string>

#include "platform/Dialog.h"
#include "settings/SettingsRecord.h"

class CEinstellungen : public Dialog, public SettingsRecord {
public:
    explicit CEinstellungen(Host& host);

    // The settings fields are the dialog's own copy; the members below are
    // what the dialog needs besides them.
    bool SettingsSaved = false;
    bool GameportChosen = false;
    bool OnPcPorts = true;  // the connection is the PC's ports, whose gameport is calibrated
    int32_t SimulatePorts = 0;
    uint16_t GameportAddress = 0;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnNotify(Notify code, int id) override;

private:
    void CalibrateGameport();
};
