#include "app/CCircuitCheckDialog.h"

#include "app/CMainDialog.h"
#include "platform/DataExchange.h"
#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "protocol/ProtocolFormat.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

CCircuitCheckDialog::CCircuitCheckDialog(CMainDialog& main, std::vector<RecordedLine> lines, std::string fileName,
                                         bool timedLines, int periodMs)
    : Dialog(main.GetHost(), CircuitCheckDialogTemplate()),
      PeriodMsField(periodMs),
      main_(main),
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
    if (running_) main_.StopCircuitCheck();
    EndDialog(IDCANCEL);
}

void CCircuitCheckDialog::OnStart() {
    if (running_ || !UpdateData(true)) return;
    main_.StartCircuitCheck();
}

void CCircuitCheckDialog::OnStop() { main_.StopCircuitCheck(); }

void CCircuitCheckDialog::RunBegins() {
    check_ = std::make_unique<CircuitCheck>(lines_);
    running_ = true;
    ListReset(IDC_CHECK_LIST);
    for (int id : {IDC_CHECK_START, IDC_CHECK_SAVE_AS, IDC_CHECK_PERIOD, IDC_CHECK_PERIOD_LABEL}) Enable(id, false);
    Enable(IDC_CHECK_STOP, true);
    SetText(IDC_CHECK_STATUS, fileName_ + ": Prüfung läuft...");
    ShowSummary();
}

void CCircuitCheckDialog::RowAdded() {
    const CheckRow& row = check_->Result().Rows.back();
    if (!OnlyDiffering || !row.Agrees()) ListAdd(IDC_CHECK_LIST, CheckRowText(row));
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
    ListReset(IDC_CHECK_LIST);
    LineStore shown;
    for (const CheckRow& row : check_->Result().Rows)
        if (!OnlyDiffering || !row.Agrees()) shown.push_back(CheckRowText(row));
    ListAddLines(IDC_CHECK_LIST, std::move(shown));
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
