// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's hold on the program: its load resets the program, simulates
// the ports and offers only the stepping; its lines go into the list and onto
// the registers; closing gives the program back. Beside it the list's
// commands.
#include "app/CCircuitCheckDialog.h"
#include "app/CMainDialog.h"
#include "protocol/ConvertProtocol.h"
#include "res/ResourceIds.h"

void CMainDialog::SaveProtocolList() { list_.Save(); }

void CMainDialog::SaveProtocolListAs() { list_.SaveAs(); }

// The previous list lines stay the reference for the next one: an unchanged
// output adds nothing after a clear either.
void CMainDialog::ClearProtocolList() { list_.Clear(); }

void CMainDialog::OpenTimingDiagram() { list_.OpenTimingDiagram(checkWindow_ ? &checkWindow_->Check() : nullptr); }

void CMainDialog::MarkCheckInTimingDiagram() { list_.MarkCheck(checkWindow_ ? &checkWindow_->Check() : nullptr); }

void CMainDialog::ExportVcd() { list_.ExportVcd(false); }

void CMainDialog::ExportVcdWithVectors() { list_.ExportVcd(true); }

void CMainDialog::OnViewerLoad() {
    UpdateData(true);
    if (viewer_.Loaded())
        CloseProtocol();
    else
        LoadProtocol();
}

void CMainDialog::LoadProtocol() {
    const ProtocolViewerPanel::HeldCircuit held{cycle_.SimulatePorts, cycle_.OutputsChosen, cycle_.InputsChosen,
                                                connection_.LptAddress()};
    cycle_.SimulatePorts = true;
    UpdateData(false);
    ResetProgram();  // also ends a running recording with the lines written so far

    ProtocolReadResult read;
    if (viewer_.ReadFile(held, read) != ProtocolViewerPanel::Read::Read) return;
    list_.Clear();
    viewer_.Take();

    // loaded, with an empty list, until the button closes it
    if (read.status == ProtocolReadStatus::NoLineEnd) return;
    if (const char* refused = ProtocolRefusalText(read.status)) {
        MessageBox(refused, "Fehler", MsgIcon::Warning);
        EndFailedLoad();
        return;
    }

    std::vector<RecordedLine> values = RecordedLinesOf(read);
    LineStore texts = std::move(read.lines);
    viewer_.TakeLines(read);
    list_.AssignLoaded(std::move(values), std::move(texts));

    ShowProtocolLine(0, false);
    for (int id : {IDC_SIMULATE, IDC_LPT_ADDRESS, IDC_GAMEPORT_ADDRESS}) Enable(id, false);
    cycle_.OutputsChosen = cycle_.InputsChosen = true;
    registers_.ShowProtocol();
    UpdateData(false);
    viewer_.OfferStepping(true);
    list_.OfferSaves(false);
    registers_.ShowAll();
    UpdateData(false);
}

// A load that failed on the file's content ends as closing does; the lines
// read so far go with the list.
void CMainDialog::EndFailedLoad() {
    viewer_.Unload();
    ResetProgram();
}

void CMainDialog::CloseProtocol() {
    viewer_.Unload();
    list_.Clear();
    Enable(IDC_SIMULATE, true);
    list_.OfferSaves(true);
    ResetProgram();
    UpdateData(false);
}

void CMainDialog::ShowProtocolLine(int index, bool showBits) {
    if (!viewer_.TakeLine(index) || !showBits) return;
    registers_.ShowAll();
    UpdateData(false);
}

// As the stepping buttons do: the previous current line leaves the
// selection, line k joins it, and a loaded line is shown.
void CMainDialog::SelectViewerLine(int k) {
    if (k < 0 || k >= ListCount(IDC_PROTOCOL_LIST)) return;
    UpdateData(true);
    list_.MakeCurrent(list_.Current(), k);
    if (viewer_.Loaded()) ShowProtocolLine(k);
    list_.UpdateTimingDiagram();
}

void CMainDialog::StepViewerTo(int (*choose)(int c, int n)) {
    UpdateData(true);
    const auto step = viewer_.Step(choose, list_.Current());
    if (!step) return;
    list_.MakeCurrent(step->From, step->To);
    ShowProtocolLine(step->To);
    list_.UpdateTimingDiagram();
}

void CMainDialog::ViewerPrevious() { StepViewerTo(&ProtocolViewerLines::Previous); }

void CMainDialog::ViewerNext() { StepViewerTo(&ProtocolViewerLines::Next); }

void CMainDialog::ViewerFirst() { StepViewerTo(&ProtocolViewerLines::First); }

void CMainDialog::ViewerLast() { StepViewerTo(&ProtocolViewerLines::Last); }

void CMainDialog::ViewerSelect() {
    list_.UpdateTimingDiagram();  // its cursor follows the current line
    if (!viewer_.Loaded()) return;
    UpdateData(true);
    const int k = NoticeLine();
    if (!viewer_.Lines().Has(k)) return;
    ShowProtocolLine(k);
}
