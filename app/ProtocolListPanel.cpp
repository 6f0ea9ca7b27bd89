// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProtocolListPanel.h"

#include <string>
#include <utility>

#include "app/CTimingDiagram.h"
#include "app/ProtocolFileChoice.h"
#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "ports/ValueConverter.h"
#include "protocol/ProtocolFormat.h"
#include "protocol/Vcd.h"
#include "res/ResourceIds.h"

ProtocolListPanel::ProtocolListPanel(Dialog& window, std::function<void(int)> selectLine)
    : window_(window), selectLine_(std::move(selectLine)) {}

ProtocolListPanel::~ProtocolListPanel() = default;

void ProtocolListPanel::Exchange(DataExchange& dx) { dx.Check(IDC_LIST_SUPPRESSED, suppressed_); }

std::optional<int64_t> ProtocolListPanel::NowUs() const {
    const auto ticks = window_.GetHost().QueryCounter();
    const auto frequency = window_.GetHost().QueryFrequency();
    if (!ticks || !frequency || *frequency <= 0) return std::nullopt;
    return CounterMicroseconds(*ticks, *frequency);
}

void ProtocolListPanel::Reset() {
    suppressed_ = 0;
    values_.RecordingStartUs.reset();
    Clear();
}

void ProtocolListPanel::Clear() {
    window_.ListReset(IDC_PROTOCOL_LIST);
    values_.Clear();
    UpdateTimingDiagram();
}

void ProtocolListPanel::Add(uint8_t a1, uint8_t a3, uint8_t e1) {
    values_.AddRecorded(a1, a3, e1, NowUs());
    window_.ListAdd(IDC_PROTOCOL_LIST, LineText(values_.Lines().back()));
    UpdateTimingDiagram();
}

void ProtocolListPanel::AssignLoaded(std::vector<RecordedLine> values, LineStore&& texts) {
    values_.AssignLoaded(std::move(values));
    window_.ListAddLines(IDC_PROTOCOL_LIST, std::move(texts));
    UpdateTimingDiagram();
}

void ProtocolListPanel::RecordingBegins() {
    values_.RecordingStartUs = NowUs();
    if (values_.Count() == 0) values_.OriginUs = values_.RecordingStartUs;
}

void ProtocolListPanel::RecordingEnds() { values_.RecordingStartUs.reset(); }

int ProtocolListPanel::Current() const { return window_.ListCaret(IDC_PROTOCOL_LIST); }

void ProtocolListPanel::MakeCurrent(int from, int to) {
    if (from != to) window_.ListSelect(IDC_PROTOCOL_LIST, from, false);
    window_.ListSelect(IDC_PROTOCOL_LIST, to, true);
    window_.ListSetCaret(IDC_PROTOCOL_LIST, to);
}

void ProtocolListPanel::OfferSaves(bool on) {
    for (int id : {IDC_LIST_SAVE, IDC_LIST_SAVE_AS, IDC_LIST_CLEAR}) window_.Enable(id, on);
}

RecordedLine ProtocolListPanel::Line(int k) const {
    if (k < 0 || size_t(k) >= values_.Count()) return {};
    return values_.Line(size_t(k));
}

std::string ProtocolListPanel::LineText(const RecordedLine& line) const {
    const ValueConverter converter;
    std::string a1, a3, e1;
    converter.ToBitText8(line.A1, a1);
    converter.ToBitText4(line.A3, a3);
    converter.ToBitText8(line.E1, e1);
    return ProtocolLine(a1, a3, e1);
}

void ProtocolListPanel::Save() {
    const std::vector<int> selected = window_.ListSelection(IDC_PROTOCOL_LIST);
    if (selected.empty()) return;
    WriteFile(window_.GetHost().WorkingFolder() + MakeProtocolFileName(window_.GetHost().Now()), selected);
}

void ProtocolListPanel::SaveAs() {
    if (window_.ListSelection(IDC_PROTOCOL_LIST).empty()) return;
    const auto chosen = ChooseProtocolFile(window_);
    if (!chosen) return;
    WriteFile(DatedProtocolPath(window_, *chosen), window_.ListSelection(IDC_PROTOCOL_LIST));
}

void ProtocolListPanel::WriteFile(const std::string& path, const std::vector<int>& indices) {
    std::vector<std::string> texts;
    texts.reserve(indices.size());
    for (int i : indices) texts.push_back(LineText(Line(i)));
    const std::vector<std::string_view> lines(texts.begin(), texts.end());
    if (!::WriteProtocolFile(path, lines)) {
        window_.MessageBox("Fehler beim Erstellen der Protokoll-Datei", "Fehler", MsgIcon::Error);
        return;
    }
    window_.MessageBox("Die Daten wurden erfolgreich gespeichert", "Hinweis", MsgIcon::Information);
}

void ProtocolListPanel::OpenTimingDiagram(const CircuitCheck* check) {
    if (!diagram_) diagram_ = std::make_unique<CTimingDiagram>(values_, window_, selectLine_);
    const bool hidden = diagram_->IsEnded();
    // A window of its own, not a child of the main window: the host destroys
    // an owner's window with its run, while this one lives on with the list.
    diagram_->Create(nullptr);
    if (hidden) diagram_->Sync();
    MarkCheck(check);
}

void ProtocolListPanel::UpdateTimingDiagram() {
    if (diagram_ && !diagram_->IsEnded()) diagram_->Sync();
}

void ProtocolListPanel::MarkCheck(const CircuitCheck* check) {
    if (diagram_) diagram_->ShowCheck(check);
}

void ProtocolListPanel::ExportVcd(bool vectors) {
    const int count = int(values_.Count());
    if (count == 0) return;  // as the save buttons: nothing to write, no dialog
    Host& host = window_.GetHost();
    const auto chosen =
        ChooseFileWithExtension(host, &window_, SaveFileRequest(host, "VCD (*.vcd)|*.vcd||", "vcd"), "vcd");
    if (!chosen) return;
    const std::string& path = *chosen;
    const std::vector<RecordedLine>& lines = values_.Lines();
    // The whole list, unless the user chose lines: stepping and a click in
    // the diagram select one line, which is no choice of what to export.
    const std::vector<int> selected = window_.ListSelection(IDC_PROTOCOL_LIST);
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
        window_.MessageBox("Fehler beim Erstellen der VCD-Datei", "Fehler", MsgIcon::Error);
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
    window_.MessageBox(text, "Hinweis", MsgIcon::Information);
}
