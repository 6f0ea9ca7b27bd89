// Beside the list: the times of its lines, the timing diagram window and the
// VCD export.
#include <algorithm>

#include "app/CMainDialog.h"
#include "app/CTimingDiagram.h"
#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "protocol/Vcd.h"
#include "res/Resource.h"

std::optional<int64_t> CMainDialog::CounterNowUs() {
    const auto ticks = GetHost().QueryCounter();
    const auto frequency = GetHost().QueryFrequency();
    if (!ticks || !frequency || *frequency <= 0) return std::nullopt;
    return CounterMicroseconds(*ticks, *frequency);
}

void CMainDialog::ResetProtocolList() {
    ListReset(IDC_PROTOCOL_LIST);
    ListTimesUs.clear();
    // Lines listed again during a recording still count from its start.
    ListTimeOriginUs = RecordingStartUs;
    UpdateTimingDiagram();
}

void CMainDialog::AddProtocolListLine(std::string_view text) {
    const auto now = CounterNowUs();
    if (!ListTimeOriginUs) ListTimeOriginUs = now;
    ListTimesUs.resize(size_t(ListCount(IDC_PROTOCOL_LIST)), kNoLineTime);
    ListTimesUs.push_back(now && ListTimeOriginUs ? *now - *ListTimeOriginUs : kNoLineTime);
    ListAdd(IDC_PROTOCOL_LIST, text);
    UpdateTimingDiagram();
}

RecordedLine CMainDialog::ProtocolListLine(int k) const {
    RecordedLine line;
    ProtocolValues values;
    std::string display;
    // The list holds recorded lines and lines the viewer loaded, all in the
    // writer's form; the reader's scan takes both.
    if (ScanProtocolLine(ListLine(IDC_PROTOCOL_LIST, k), values, display) == ProtocolScan::Ok) {
        line.A1 = values.a1;
        line.A3 = values.a3;
        line.E1 = values.e1;
    }
    if (k >= 0 && size_t(k) < ListTimesUs.size() && ListTimesUs[size_t(k)] != kNoLineTime)
        line.TimeUs = ListTimesUs[size_t(k)];
    return line;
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
}

void CMainDialog::UpdateTimingDiagram() {
    if (TimingDiagram && !TimingDiagram->IsEnded()) TimingDiagram->Sync();
}

void CMainDialog::ExportVcd() { ExportVcdFile(false); }

void CMainDialog::ExportVcdWithVectors() { ExportVcdFile(true); }

void CMainDialog::ExportVcdFile(bool vectors) {
    const int count = ListCount(IDC_PROTOCOL_LIST);
    if (count == 0) return;  // as the save buttons: nothing to write, no dialog
    FileDialogRequest req;
    req.open = false;
    req.defaultExt = "vcd";
    req.filter = "VCD (*.vcd)|*.vcd||";
    req.initialFolder = GetHost().ExecutableFolder();
    req.hideReadOnly = true;
    const auto chosen = ChooseFileWithExtension(GetHost(), this, req, "vcd");
    if (!chosen) return;
    const std::string& path = *chosen;
    std::vector<RecordedLine> lines;
    lines.reserve(size_t(count));
    for (int k = 0; k < count; ++k) lines.push_back(ProtocolListLine(k));
    const std::vector<int> selected = ListSelection(IDC_PROTOCOL_LIST);
    VcdOptions options;
    options.RegisterVectors = vectors;
    std::string vcd;
    if (selected.empty()) {
        vcd = MakeVcd(lines, options);
    } else {
        const std::vector<size_t> indices(selected.begin(), selected.end());
        vcd = MakeVcd(lines, indices, options);
    }
    // whole or not at all: a failed write leaves an earlier file as it was
    if (!WriteFileWhole(path, [&vcd](const FilePut& put) { return put(vcd); })) {
        MessageBox("Fehler beim Erstellen der VCD-Datei", "Fehler", MsgIcon::Error);
        return;
    }
    MessageBox("Die Daten wurden erfolgreich gespeichert", "Hinweis", MsgIcon::Information);
}
