// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CCircuitCheckDialog.h"

#include <utility>

#include "platform/DataExchange.h"
#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "protocol/ProtocolFormat.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

namespace {
// Differing bits in red: on the recorded and the measured E1 (bit 0 is the
// first character) and the list of them.
const CellMark kDiffering{Color{255, 215, 215}, Color{170, 0, 0}, {}, {}};

// The table's row for a line: the texts of the result file's row, the data
// the row's index in the result.
TableRow ResultRow(const CheckRow& row, size_t index) {
    TableRow t;
    const std::string text = CheckRowText(row);
    for (size_t from = 0;;) {
        const size_t tab = text.find('\t', from);
        t.cells.push_back(text.substr(from, tab - from));
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    t.data = int64_t(index);
    if (row.Agrees()) return t;
    CellMark bits = kDiffering;
    for (int bit = 0; bit < 8; ++bit)
        if ((row.DifferingBits() >> bit) & 1) bits.chars.push_back(bit);
    t.marks.resize(t.cells.size());
    using D = CCircuitCheckDialog;
    t.marks[D::kColumnRecordedE1] = bits;
    t.marks[D::kColumnMeasuredE1] = bits;
    t.marks[D::kColumnDifferingBits] = kDiffering;
    return t;
}
}  // namespace

CCircuitCheckDialog::CCircuitCheckDialog(Host& host, CheckRunControl control, std::vector<RecordedLine> lines,
                                         std::string fileName, bool timedLines, int periodMs)
    : Dialog(host, CircuitCheckDialogTemplate()),
      PeriodMsField(periodMs),
      control_(std::move(control)),
      lines_(std::move(lines)),
      check_(std::make_unique<CircuitCheck>(lines_)),
      fileName_(std::move(fileName)),
      timedLines_(timedLines) {}

CCircuitCheckDialog::~CCircuitCheckDialog() = default;

void CCircuitCheckDialog::DoDataExchange(DataExchange& dx) {
    dx.Check(IDC_CHECK_ONLY_DIFFERING, OnlyDiffering);
    dx.Int(IDC_CHECK_PERIOD, PeriodMsField, 1, 100000);
}

bool CCircuitCheckDialog::OnNotify(Notify code, int id) {
    using D = CCircuitCheckDialog;
    static constexpr MapEntry<D> map[] = {
        On<D>(Notify::Clicked, IDC_CHECK_START, &D::OnStart),
        On<D>(Notify::Clicked, IDC_CHECK_STOP, &D::OnStop),
        On<D>(Notify::Clicked, IDC_CHECK_ONLY_DIFFERING, &D::OnFilter),
        On<D>(Notify::Clicked, IDC_CHECK_SAVE_AS, &D::OnSaveAs),
    };
    return Dispatch<D>(this, std::span<const MapEntry<D>>(map), code, id);
}

bool CCircuitCheckDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    std::string status = fileName_ + ": " + std::to_string(lines_.size()) + " Zeilen";
    if (timedLines_) status += ", im Zeitabstand der Aufzeichnung";
    SetText(IDC_CHECK_STATUS, status);
    // the recorded times set the pace; a period would not be used
    Enable(IDC_CHECK_PERIOD, !timedLines_);
    Enable(IDC_CHECK_PERIOD_LABEL, !timedLines_);
    return true;
}

void CCircuitCheckDialog::OnOK() {}  // Enter presses "Starten", it never closes

// Closing stops a run: its outputs go to 0 as with "Stopp".
void CCircuitCheckDialog::OnCancel() {
    if (running_) control_.Stop();
    EndDialog(IDCANCEL);
}

void CCircuitCheckDialog::OnStart() {
    if (running_ || !UpdateData(true)) return;
    control_.Start();
}

void CCircuitCheckDialog::OnStop() { control_.Stop(); }

void CCircuitCheckDialog::RunBegins() {
    check_ = std::make_unique<CircuitCheck>(lines_);
    running_ = true;
    TableReset(IDC_CHECK_LIST);
    for (int id : {IDC_CHECK_START, IDC_CHECK_SAVE_AS, IDC_CHECK_PERIOD, IDC_CHECK_PERIOD_LABEL}) Enable(id, false);
    Enable(IDC_CHECK_STOP, true);
    SetText(IDC_CHECK_STATUS, fileName_ + ": Prüfung läuft...");
    ShowSummary();
}

void CCircuitCheckDialog::RowAdded() {
    const auto& rows = check_->Result().Rows;
    if (!OnlyDiffering || !rows.back().Agrees()) TableAddRow(IDC_CHECK_LIST, ResultRow(rows.back(), rows.size() - 1));
    ShowSummary();
}

void CCircuitCheckDialog::RunEnded() {
    running_ = false;
    Enable(IDC_CHECK_STOP, false);
    Enable(IDC_CHECK_START, true);
    Enable(IDC_CHECK_SAVE_AS, true);
    Enable(IDC_CHECK_PERIOD, !timedLines_);
    Enable(IDC_CHECK_PERIOD_LABEL, !timedLines_);
    const CheckResult& r = check_->Result();
    std::string status = fileName_ + ": ";
    if (r.RunState == CheckResult::State::Complete)
        status += "Prüfung beendet.";
    else
        status += r.IncompleteText();
    SetText(IDC_CHECK_STATUS, status);
    ShowSummary();
}

void CCircuitCheckDialog::ShowSummary() { SetText(IDC_CHECK_SUMMARY, check_->Result().Summary()); }

void CCircuitCheckDialog::OnFilter() {
    UpdateData(true);
    FillList();
}

void CCircuitCheckDialog::FillList() {
    TableReset(IDC_CHECK_LIST);
    std::vector<TableRow> shown;
    const auto& rows = check_->Result().Rows;
    for (size_t k = 0; k < rows.size(); ++k)
        if (!OnlyDiffering || !rows[k].Agrees()) shown.push_back(ResultRow(rows[k], k));
    TableAddRows(IDC_CHECK_LIST, std::move(shown));
}

void CCircuitCheckDialog::OnSaveAs() {
    if (running_) return;
    UpdateData(true);
    const auto chosen =
        ChooseFileWithExtension(GetHost(), this, SaveFileRequest(GetHost(), "Text (*.txt)|*.txt||", "txt"), "txt");
    if (!chosen) return;
    const std::string& path = *chosen;
    const std::string bytes = MakeCheckResultFile(check_->Result(), OnlyDiffering != 0);
    // whole or not at all: a failed write leaves an earlier file as it was
    if (!WriteFileWhole(path, [&bytes](const FilePut& put) { return put(bytes); })) {
        MessageBox("Fehler beim Erstellen der Ergebnis-Datei", "Fehler", MsgIcon::Error);
        return;
    }
    MessageBox("Die Daten wurden erfolgreich gespeichert", "Hinweis", MsgIcon::Information);
}
