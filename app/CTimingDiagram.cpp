/*
 * Mirrors the main window's protocol list into the chart's model, in bulk while the model is empty
 * and afterwards by appending the new tail; a click on the chart goes the other way and selects
 * that line in the main window.
 */
#include "app/CTimingDiagram.h"

#include "app/CMainDialog.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

CTimingDiagram::CTimingDiagram(CMainDialog& main) : Dialog(main.GetHost(), TimingDiagramTemplate()), main_(main) {
    chart_.onChanged = [this] { Redraw(IDC_TIMING_DIAGRAM); };
    chart_.onLineClicked = [this](size_t line) { main_.SelectViewerLine(int(line)); };
    SetDrawn(IDC_TIMING_DIAGRAM, &chart_);
}

bool CTimingDiagram::OnInitDialog() {
    Dialog::OnInitDialog();
    Sync();
    return true;
}

void CTimingDiagram::Sync() {
    TimingModel& model = chart_.Data();
    const int count = main_.ListCount(IDC_PROTOCOL_LIST);
    if (size_t(count) < model.LineCount()) model.Clear();  // the list was emptied
    if (model.LineCount() == 0 && count > 0) {
        std::vector<RecordedLine> lines;
        lines.reserve(size_t(count));
        for (int k = 0; k < count; ++k) lines.push_back(main_.ProtocolListLine(k));
        model.Assign(lines);
    } else {
        for (int k = int(model.LineCount()); k < count; ++k) model.Append(main_.ProtocolListLine(k));
    }
    chart_.SetCurrentLine(main_.ListCaret(IDC_PROTOCOL_LIST));
    chart_.DataChanged();
}
