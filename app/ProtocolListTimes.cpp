// SPDX-License-Identifier: GPL-3.0-or-later
// Beside the list: the times of its lines, the timing diagram window and the
// VCD export.
#include <algorithm>
#include <string>

#include "app/CCircuitCheckDialog.h"
#include "app/CMainDialog.h"
#include "app/CTimingDiagram.h"
#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "protocol/Vcd.h"
#include "res/ResourceIds.h"

std::optional<int64_t> CMainDialog::CounterNowUs() {
    const auto ticks = GetHost().QueryCounter();
    const auto frequency = GetHost().QueryFrequency();
    if (!ticks || !frequency || *frequency <= 0) return std::nullopt;
    return CounterMicroseconds(*ticks, *frequency);
}

void CMainDialog::ResetProtocolList() {
    ListReset(IDC_PROTOCOL_LIST);
    ListValues.Clear();
    UpdateTimingDiagram();
}

void CMainDialog::AddProtocolListLine(uint8_t a1, uint8_t a3, uint8_t e1) {
    ListValues.AddRecorded(a1, a3, e1, CounterNowUs());
    ListAdd(IDC_PROTOCOL_LIST, ProtocolLineText(ListValues.Lines().back()));
    UpdateTimingDiagram();
}

RecordedLine CMainDialog::ProtocolListLine(int k) const {
    if (k < 0 || size_t(k) >= ListValues.Count()) return {};
    return ListValues.Line(size_t(k));
}

std::string CMainDialog::ProtocolLineText(const RecordedLine& line) const {
    std::string a1, a3, e1;
    Converter.ToBitText8(line.A1, a1);
    Converter.ToBitText4(line.A3, a3);
    Converter.ToBitText8(line.E1, e1);
    return ProtocolLine(a1, a3, e1);
}

// As the stepping buttons do: the previous current line leaves the
// selection, line k joins it, and a loaded line is shown.
void CMainDialog::SelectViewerLine(int k) {
    if (k < 0 || k >= ListCount(IDC_PROTOCOL_LIST)) return;
    UpdateData(true);
    const int c = ListCaret(IDC_PROTOCOL_LIST);
    if (c != k) ListSelect(IDC_PROTOCOL_LIST, c, false);
    ListSelect(IDC_PROTOCOL_LIST, k, true);
    ListSetCaret(IDC_PROTOCOL_LIST, k);
    if (ProtocolLoaded) ShowProtocolLine(k);
    UpdateTimingDiagram();
}

void CMainDialog::OpenTimingDiagram() {
    if (!TimingDiagram) TimingDiagram = std::make_unique<CTimingDiagram>(*this);
    const bool hidden = TimingDiagram->IsEnded();
    // A window of its own, not a child of the main window: the host destroys
    // an owner's window with its run, while this dialog lives on with the
    // main dialog.
    TimingDiagram->Create(nullptr);
    if (hidden) TimingDiagram->Sync();
    MarkCheckInTimingDiagram();
}

void CMainDialog::UpdateTimingDiagram() {
    if (TimingDiagram && !TimingDiagram->IsEnded()) TimingDiagram->Sync();
}

void CMainDialog::MarkCheckInTimingDiagram() {
    if (TimingDiagram) TimingDiagram->ShowCheck(CheckWindow ? &CheckWindow->Check() : nullptr);
}

void CMainDialog::ExportVcd() { ExportVcdFile(false); }

void CMainDialog::ExportVcdWithVectors() { ExportVcdFile(true); }

void CMainDialog::ExportVcdFile(bool vectors) {
    const int count = int(ListValues.Count());
    if (count == 0) return;  // as the save buttons: nothing to write, no dialog
    const auto chosen =
        ChooseFileWithExtension(GetHost(), this, SaveFileRequest(GetHost(), "VCD (*.vcd)|*.vcd||", "vcd"), "vcd");
    if (!chosen) return;
    const std::string& path = *chosen;
    const std::vector<RecordedLine>& lines = ListValues.Lines();
    // The whole list, unless the user chose lines: stepping and a click in
    // the diagram select one line, which is no choice of what to export.
    const std::vector<int> selected = ListSelection(IDC_PROTOCOL_LIST);
    VcdOptions options;
    options.RegisterVectors = vectors;
    std::string vcd;
    size_t exported = lines.size();
    if (selected.size() < 2) {
        vcd = MakeVcd(lines, options);
    } else {
        const std::vector<size_t> indices(selected.begin(), selected.end());
        vcd = MakeVcd(lines, indices, options);
        exported = indices.size();
    }
    // whole or not at all: a failed write leaves an earlier file as it was
    if (!WriteFileWhole(path, [&vcd](const FilePut& put) { return put(vcd); })) {
        MessageBox("Fehler beim Erstellen der VCD-Datei", "Fehler", MsgIcon::Error);
        return;
    }
    std::string text = "Die Daten wurden erfolgreich gespeichert\n\n";
    if (exported < lines.size())
        text += std::to_string(exported) + " ausgewählte von " + std::to_string(lines.size()) +
                " Zeilen wurden exportiert.";
    else if (exported == 1)
        text += "Die eine Zeile wurde exportiert.";
    else
        text += "Alle " + std::to_string(exported) + " Zeilen wurden exportiert.";
    MessageBox(text, "Hinweis", MsgIcon::Information);
}
