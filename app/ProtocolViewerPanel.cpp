// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "platform/FileChoice.h"
#include "protocol/ConvertProtocol.h"
#include "res/ResourceIds.h"

namespace {
const char* const kLoadCaption = "Protokoll laden";
const char* const kCloseCaption = "Protokoll schließen";
}  // namespace

void CMainDialog::OnViewerLoad() {
    UpdateData(true);
    if (ProtocolLoaded)
        CloseProtocol();
    else
        LoadProtocol();
}

void CMainDialog::LoadProtocol() {
    ViewerHeldCircuit = {Cycle.SimulatePorts, Cycle.OutputsChosen, Cycle.InputsChosen, PcConnection.LptBaseAddress};
    Cycle.SimulatePorts = true;
    UpdateData(false);
    ResetProgram();  // also ends a running recording with the lines written so far
    SetText(IDC_VIEWER_LOAD, kCloseCaption);

    const auto chosen = ChooseFileWithExtension(GetHost(), this, OpenFileRequest(GetHost(), ProtocolFileFilter), "prt");
    if (!chosen) {
        SetText(IDC_VIEWER_LOAD, kLoadCaption);
        return;
    }
    const std::string& path = *chosen;

    ProtocolReadResult read;
    if (!ReadProtocolFile(path, read)) {
        MessageBox(kProtocolOpenErrorText, "Fehler", MsgIcon::Error);
        SetText(IDC_VIEWER_LOAD, kLoadCaption);
        return;
    }
    ResetProtocolList();
    ProtocolLoaded = true;
    ViewerPath = path;

    // loaded, with an empty list, until the button closes it
    if (read.status == ProtocolReadStatus::NoLineEnd) return;
    if (const char* refused = ProtocolRefusalText(read.status)) {
        MessageBox(refused, "Fehler", MsgIcon::Warning);
        EndFailedLoad();
        return;
    }

    std::vector<RecordedLine> values(read.a1.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = {read.a1[i], uint8_t(read.a3[i] & 0x0F), read.e1[i], std::nullopt};
    ListValues.AssignLoaded(std::move(values));
    Viewer.Load(read);
    ListAddLines(IDC_PROTOCOL_LIST, std::move(read.lines));
    UpdateTimingDiagram();

    ShowProtocolLine(0, false);
    for (int id : {IDC_SIMULATE, IDC_LPT_ADDRESS, IDC_GAMEPORT_ADDRESS}) Enable(id, false);
    Cycle.OutputsChosen = OutputPanelActive = Cycle.InputsChosen = InputPanelActive = true;
    UpdateData(false);
    EnableE1Buttons(true);
    EnableA1Buttons(true);
    EnableA3Buttons(true);
    for (int id :
         {IDC_VIEWER_PREVIOUS, IDC_VIEWER_NEXT, IDC_VIEWER_FIRST, IDC_VIEWER_LAST, IDC_LABEL_REG1, IDC_LABEL_REG3,
          IDC_LABEL_REG13, IDC_LABEL_GAMEPORT, IDC_SHOWN_REG1, IDC_SHOWN_REG3, IDC_SHOWN_REG13, IDC_SHOWN_GAMEPORT})
        Enable(id, true);
    for (int id : {IDC_LIST_SAVE, IDC_LIST_SAVE_AS, IDC_LIST_CLEAR}) Enable(id, false);
    ShowA1Bits();
    ShowA3Bits();
    ShowE1Bits();
    UpdateData(false);
}

// A load that failed on the file's content ends as closing does; the lines
// read so far go with the list.
void CMainDialog::EndFailedLoad() {
    SetText(IDC_VIEWER_LOAD, kLoadCaption);
    ProtocolLoaded = false;
    ResetProgram();
}

void CMainDialog::CloseProtocol() {
    ProtocolLoaded = false;
    ResetProtocolList();
    Enable(IDC_SIMULATE, true);
    for (int id : {IDC_LIST_SAVE, IDC_LIST_SAVE_AS, IDC_LIST_CLEAR}) Enable(id, true);
    SetText(IDC_VIEWER_LOAD, kLoadCaption);
    ResetProgram();
    UpdateData(false);
}

void CMainDialog::ShowProtocolLine(int index, bool showBits) {
    if (!Viewer.Has(index)) return;
    Cycle.RegisterA1 = Viewer.A1[size_t(index)];
    Cycle.RegisterA3 = Viewer.A3[size_t(index)];
    Cycle.RegisterE1 = Viewer.E1[size_t(index)];
    ShownReg1 = Cycle.RegisterA1;
    ShownReg3 = Cycle.RegisterA3;
    ShownGameport = Cycle.RegisterE1;
    ShownReg13 = Cycle.RegisterA3 * 256u + Cycle.RegisterA1;
    if (!showBits) return;
    ShowA1Bits();
    ShowA3Bits();
    ShowE1Bits();
    UpdateData(false);
}

// Only loaded lines are ever stepped to: a current line beyond them counts as
// no current line.
void CMainDialog::StepViewerTo(int (*choose)(int c, int n)) {
    UpdateData(true);
    const int n = Viewer.Count();
    if (!ProtocolLoaded || n == 0) return;
    int c = ListCaret(IDC_PROTOCOL_LIST);
    if (c < 0 || c >= n) c = 0;
    const int k = choose(c, n);
    ListSelect(IDC_PROTOCOL_LIST, c, false);
    ListSelect(IDC_PROTOCOL_LIST, k, true);
    ListSetCaret(IDC_PROTOCOL_LIST, k);
    ShowProtocolLine(k);
    UpdateTimingDiagram();
}

void CMainDialog::ViewerPrevious() { StepViewerTo(&ProtocolViewerLines::Previous); }

void CMainDialog::ViewerNext() { StepViewerTo(&ProtocolViewerLines::Next); }

void CMainDialog::ViewerFirst() { StepViewerTo(&ProtocolViewerLines::First); }

void CMainDialog::ViewerLast() { StepViewerTo(&ProtocolViewerLines::Last); }

void CMainDialog::ViewerSelect() {
    UpdateTimingDiagram();  // its cursor follows the current line
    if (!ProtocolLoaded) return;
    UpdateData(true);
    const int k = NoticeLine();
    if (!Viewer.Has(k)) return;
    ShowProtocolLine(k);
}
