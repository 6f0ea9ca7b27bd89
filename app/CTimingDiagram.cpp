#include "app/CTimingDiagram.h"

#include "app/CMainDialog.h"
#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "platform/Path.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

CTimingDiagram::CTimingDiagram(CMainDialog& main) : Dialog(main.GetHost(), TimingDiagramTemplate()), main_(main) {
    chart_.UseViewerTools(true);
    chart_.onChanged = [this] { Redraw(IDC_TIMING_DIAGRAM); };
    chart_.onLineClicked = [this](size_t line) { main_.SelectViewerLine(int(line)); };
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
    const ImageFormat format = HasExtension(*chosen, "svg") ? ImageFormat::Svg : ImageFormat::Png;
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
    Enable(IDC_TIMING_SAVE_IMAGE, count > 0);
}
