// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "Anschluss": which connection reaches the circuit (one choice per
// row of the kinds' table), its device or chip from those
// found, the pin or line of each bit, a test of the connection. Saving writes
// Connection.txt and ends the window with IDOK.
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/GpioChip.h"
#include "platform/SerialDevices.h"
#include "ports/Connection.h"

// The window's template: one radio button per kind of connection.
const DialogTemplate& ConnectionDialogTemplate();

class CConnectionDialog : public Dialog {
public:
    // The mapping table's columns.
    enum Column : int { kColumnBit, kColumnArduinoPin, kColumnGpioLine };

    CConnectionDialog(Host& host, const ConnectionSetting& setting);

    // The setting shown, and once saved the one saved.
    ConnectionSetting Setting;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnNotify(Notify code, int id) override;
    void OnOK() override;

private:
    void OnKind();
    void OnRefresh();
    void OnCellEdited();
    void OnDefaults();
    void OnTest();
    void OnChooseDesign();
    void FillDevices();
    void FillChips();
    void FillMapping();
    void EnableForKind();
    // The controls' choice as a setting; the mapping is kept as typed.
    ConnectionSetting Chosen();
    ConnectionKind ChosenKind() const;

    int kindIndex_ = 0;  // the radio group, in the order of the kinds' table
    std::vector<SerialDeviceInfo> devices_;
    std::vector<GpioChipInfo> chips_;
};
