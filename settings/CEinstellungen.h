#pragma once
// Settings dialog: edits a copy of the settings, saves them on OK and can
// run the gameport calibration.
#include <cstdint>
#include <string>

#include "platform/Dialog.h"

class CEinstellungen : public Dialog {
public:
    explicit CEinstellungen(Host& host);

    // The reader of Settings.dat takes at most 998 characters of an address
    // text, so no longer text may be saved.
    static constexpr size_t kAddressTextLimit = 998;

    uint32_t PauseMs = 1;
    // the four icon combo boxes are addressed by number (1101-1104)
    uint32_t GameportLoopLimit = 1000;
    std::string LptAddresses;
    std::string GameportAddresses;
    int32_t DefaultPatternDuration = 0;
    int32_t DefaultPatternCriterion = 0;
    int32_t DefaultProtocolDuration = 0;
    int32_t DefaultProtocolCriterion = 0;
    int32_t DefaultProtocolCycleMs = 0;
    bool SettingsSaved = false;
    double GameportCalibration[4] = {0.0, 0.0, 0.0, 0.0};  // X1, Y1, X2, Y2 in seconds
    bool GameportChosen = false;
    int32_t SimulatePorts = 0;
    uint16_t GameportAddress = 0;
    // only seed the combo boxes; OK takes the selections
    uint16_t IconRegister1 = 0;
    uint16_t IconRegister3 = 0;
    uint16_t IconGameport = 0;
    uint16_t MainIcon = 0;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnNotify(Notify code, int id) override;

private:
    void CalibrateGameport();
};
