#include "app/CMainDialog.h"
#include "res/Resource.h"

void CMainDialog::SetProtocolPanel(bool enable) {
    for (int id : {IDC_PROTOCOL_RECORDING_LABEL, IDC_PROTOCOL_WITHOUT_PATTERN, IDC_PROTOCOL_WITH_PATTERN,
                   IDC_PROTOCOL_DURATION, IDC_PROTOCOL_CRITERION, IDC_PROTOCOL_LONG_LABEL, IDC_PROTOCOL_OWN_CYCLE,
                   IDC_PROTOCOL_CYCLE, IDC_PROTOCOL_CYCLE_LABEL, IDC_PROTOCOL_RUN, IDC_PROTOCOL_STOP,
                   IDC_PROTOCOL_STATUS})
        Enable(id, enable);
    Enable(IDC_PROTOCOL_CREATE, !enable);
}

void CMainDialog::StopProtocol() {
    UpdateData(true);
    StopTimer(ID_TIMER_PROTOCOL_CYCLE);
    StopTimer(ID_TIMER_PROTOCOL_DURATION);
    CloseProtocolFile();
    if (ProtocolMode == 1) {
        SwitchOutputsOff();
        OutputSignalMode = 0;
    }
    ComboSelect(IDC_PROTOCOL_CRITERION, 0);
    ProtocolMode = 0;
    ProtocolTiming = 1;
    DefaultProtocolCycleMs = 100;
    DefaultProtocolDuration = 10;
    ProtocolStatusText = " NICHT ERSTELLT";
    SetProtocolPanel(false);
    Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
    OutputSignalMode = 0;
    RegisterA1 = 0;
    RegisterA3 = 0;
    UpdateData(false);
    RunIoCycle(false, false);
    WriteLptRawZeros();
}

void CMainDialog::RecordProtocolLine(bool patternStep, bool record) {
    if (!GameportChosen) return;
    if (patternStep && record) CountPatternStep();
}
