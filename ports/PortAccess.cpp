#include "app/CMainDialog.h"
#include "platform/PortIo.h"
#include "res/Resource.h"

bool CMainDialog::LptWritable() const { return !SimulatePorts && LptBaseAddress != 0 && LptChosen; }

bool CMainDialog::GameportMeasurable() const { return !SimulatePorts && GameportAddress != 0; }

void CMainDialog::WriteLptRawZeros() {
    if (!LptWritable()) return;
    PortIo& io = GetHost().Ports();
    io.WritePort(LptBaseAddress, 0);
    io.WritePort(uint16_t(LptBaseAddress + 2), 0);
}

// Without the right to a port, the first port instruction would kill the
// process: ask first, and fall back to simulation with a clear message.
bool CMainDialog::ClaimPorts(PortUse use, uint16_t first, uint16_t count) {
    if (SimulatePorts || first == 0) return true;
    std::string reason;
    if (GetHost().Ports().Claim(use, first, count, reason)) return true;
    // Simulation goes on before the box: timers keep ticking while it is open
    // and must not reach the unclaimed port. An LPT claimed and written
    // before is left at zero, as on exit.
    if (use == PortUse::Gameport) WriteLptRawZeros();
    SimulatePorts = true;
    SetCheck(IDC_SIMULATE, 1);
    MessageBox("Kein Zugriff auf die Ports ab Adresse " + std::to_string(first) + ".\n\n" + reason +
                   "\n\nDie Ports werden jetzt simuliert.",
               "Fehler", MsgIcon::Error);
    return false;
}

void CMainDialog::SelectLptAddress() {
    UpdateData(true);
    const int sel = ComboSelection(IDC_LPT_ADDRESS);
    LptBaseAddress = uint16_t(Converter.ParseDecimal(ComboItem(IDC_LPT_ADDRESS, sel)));
    ClaimPorts(PortUse::Lpt, LptBaseAddress, 3);
    Enable(IDC_LPT_ADDRESS, false);
    for (int id : {IDC_MODE_OFF, IDC_MODE_AUTOMATIC, IDC_MODE_MANUAL}) Enable(id, true);
    LptChosen = true;
    OutputPanelActive = true;
    EnableA1Buttons(true);
    EnableA3Buttons(true);
    Enable(IDC_INVERT_ALL_OUTPUTS, true);
    EnableOutputInvertBoxes(true);
    UpdateData(false);
}

void CMainDialog::SelectGameportAddress() {
    UpdateData(true);
    const int sel = ComboSelection(IDC_GAMEPORT_ADDRESS);
    GameportAddress = uint16_t(Converter.ParseDecimal(ComboItem(IDC_GAMEPORT_ADDRESS, sel)));
    ClaimPorts(PortUse::Gameport, GameportAddress, 1);
    Enable(IDC_GAMEPORT_ADDRESS, false);
    Enable(IDC_PROTOCOL_CREATE, true);
    Enable(IDC_INVERT_ALL_INPUTS, true);
    GameportChosen = true;
    InputPanelActive = true;
    EnableE1Buttons(true);
    EnableInputInvertBoxes(true);
    UpdateData(false);
}

void CMainDialog::OnSimulate() {
    UpdateData(true);
    if (SimulatePorts) return;
    // switched off: the chosen ports are used from the next cycle on
    const bool lptOk = !LptChosen || ClaimPorts(PortUse::Lpt, LptBaseAddress, 3);
    if (lptOk && GameportChosen) ClaimPorts(PortUse::Gameport, GameportAddress, 1);
}
