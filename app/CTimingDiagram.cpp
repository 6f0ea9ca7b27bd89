// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CTimingDiagram.h"

#include <utility>

#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "platform/Path.h"
#include "protocol/CircuitCheck.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

// Draws the protocol list's lines as a timing chart and keeps it in step with the list window.
// Sync and ShowCheck both begin with SyncData, which brings the chart's lines up to the list's,
// because marks and the current line refer to lines by index. A click in the chart goes the other
// way, through selectLine_. check_ and checkedRows_ remember how far a circuit check's rows have
// been turned into marks.
CTimingDiagram::CTimingDiagram(const ProtocolListValues& list, const Dialog& listWindow,
                               std::function<void(int)> selectLine)
    : Dialog(listWindow.GetHost(), TimingDiagramTemplate()),
      list_(list),
      listWindow_(listWindow),
      selectLine_(std::move(selectLine)) {
    chart_.UseViewerTools(true);
    chart_.onChanged = [this] { Redraw(IDC_TIMING_DIAGRAM); };
    chart_.onLineClicked = [this](size_t line) { selectLine_(int(line)); };
    SetDrawn(IDC_TIMING_DIAGRAM, &chart_);
}

bool CTimingDiagram::OnNotify(Notify code, int id) {
    using D = CTimingDiagram;
    static constexpr MapEntry<D> map[] = {
        On<D>(Notify::Clicked, IDC_TIMING_SAVE_IMAGE, &D::OnSaveImage),
    };
    return Dispatch<D>(this, std::span<const MapEntry<D>>(map), code, id);
}

// The picture as the window shows it; the file dialog's filter (or the
// typed extension) chooses PNG or SVG.
void CTimingDiagram::OnSaveImage() {
    if (chart_.Model().LineCount() == 0) return;  // nothing to draw, no dialog
    FileDialogRequest req;
    req.open = false;
    req.defaultExt = "png";
    req.filter = "PNG-Bild (*.png)|*.png|SVG-Bild (*.svg)|*.svg||";
    req.initialFolder = GetHost().ExecutableFolder();
    req.hideReadOnly = true;
    const auto chosen = ChooseFileWithExtensions(GetHost(), this, req, {"png", "svg"});
    if (!chosen) return;
    // The chosen name's extension decides, not the filter; whatever is not SVG is drawn as PNG.
    const ImageFormat format = HasExtension(*chosen, "svg") ? ImageFormat::Svg : ImageFormat::Png;
    // The picture is drawn before the file is touched: without bytes the write is not even tried.
    const auto bytes = GetHost().DrawnImage(*this, IDC_TIMING_DIAGRAM, format);
    // whole or not at all: a failed write leaves an earlier file as it was
    if (!bytes || !WriteFileWhole(*chosen, [&bytes](const FilePut& put) { return put(*bytes); })) {
        MessageBox("Fehler beim Erstellen der Bilddatei", "Fehler", MsgIcon::Error);
        return;
    }
    MessageBox("Die Daten wurden erfolgreich gespeichert", "Hinweis", MsgIcon::Information);
}

bool CTimingDiagram::OnInitDialog() {
    Dialog::OnInitDialog();
    // Lines recorded before the window was opened appear at once.
    Sync();
    return true;
}

bool CTimingDiagram::SyncData() {
    TimingModel& model = chart_.Data();
    const ProtocolListValues& list = list_;
    const size_t before = model.LineCount();
    // the list started over (cleared, loaded) since the lines were taken
    const bool cleared = list.Generation() != generation_ || list.Count() < model.LineCount();
    // The generation catches a list loaded anew with as many lines or more, which the count alone
    // would not show.
    if (cleared) {
        model.Clear();
        generation_ = list.Generation();
    }
    // An empty chart takes all lines in one go; otherwise only the new ones are added: with 200
    // lines here and 203 in the list, 200 to 202 are appended.
    if (model.LineCount() == 0 && list.Count() > 0) {
        model.Assign(list.Lines());
    } else {
        for (size_t k = model.LineCount(); k < list.Count(); ++k) model.Append(list.Line(k));
    }
    // The count alone is not enough: 50 lines replaced by 50 others are a change too.
    return cleared || model.LineCount() != before;
}

void CTimingDiagram::Sync() {
    if (SyncData()) chart_.ClearMarks();
    // Comes after SyncData so that the caret's line is already in the chart.
    chart_.SetCurrentLine(listWindow_.ListCaret(IDC_PROTOCOL_LIST));
    chart_.DataChanged();
    Enable(IDC_TIMING_SAVE_IMAGE, list_.Count() > 0);
}

void CTimingDiagram::ShowCheck(const CircuitCheck* check) {
    if (SyncData()) {
        chart_.ClearMarks();
        chart_.DataChanged();
    }
    // Gives rows something to refer to without a check; the loop below then adds no marks.
    const std::vector<CheckRow> none;
    const std::vector<CheckRow>& rows = check ? check->Result().Rows : none;
    // Another check, or fewer rows than already handled, means a new run: its marks start from the
    // first row.
    if (check != check_ || rows.size() < checkedRows_) {
        check_ = check;
        checkedRows_ = 0;
        chart_.ClearMarks();
    }
    const ProtocolListValues& list = list_;
    // Goes on where the last call stopped, so a running check can be shown again and again and
    // only its new rows are looked at.
    for (; checkedRows_ < rows.size(); ++checkedRows_) {
        const CheckRow& row = rows[checkedRows_];
        const size_t k = row.LineNumber - 1;
        if (row.Agrees() || k >= list.Count()) continue;
        // only where the list shows the line that was checked
        const RecordedLine& line = list.Line(k);
        // Only the low four bits of the check's A3 count, so 0xF3 matches a recorded 0x3.
        if (line.A1 == row.A1 && line.A3 == (row.A3 & 0x0F) && line.E1 == row.RecordedE1)
            chart_.AddMark({k, row.DifferingBits()});
    }
}
