#include "app/CTimingDiagram.h"

#include <algorithm>
#include <cmath>

#include "app/CMainDialog.h"
#include "res/Resource.h"
#include "res/Resources.h"

namespace {
// The least a column may cover: a line or a microsecond over 1024 pixels.
constexpr double kFinestUnitsPerColumn = 1.0 / 1024;
constexpr int kDefaultColumns = 600;  // until the window tells its width
}  // namespace

CTimingDiagram::CTimingDiagram(CMainDialog& main) : Dialog(main.GetHost(), TimingDiagramTemplate()), main_(main) {
    view_.Columns = kDefaultColumns;
}

bool CTimingDiagram::OnInitDialog() {
    Dialog::OnInitDialog();
    Sync();
    return true;
}

void CTimingDiagram::Sync() {
    const int count = main_.ListCount(IDC_PROTOCOL_LIST);
    if (size_t(count) < model_.LineCount()) model_.Clear();  // the list was emptied
    if (model_.LineCount() == 0 && count > 0) {
        std::vector<RecordedLine> lines;
        lines.reserve(size_t(count));
        for (int k = 0; k < count; ++k) lines.push_back(main_.ProtocolListLine(k));
        model_.Assign(lines);
    } else {
        for (int k = int(model_.LineCount()); k < count; ++k) model_.Append(main_.ProtocolListLine(k));
    }
    if (model_.LineCount() == 0) followAll_ = true;
    cursorLine_ = main_.ListCaret(IDC_PROTOCOL_LIST);
    if (followAll_) view_ = model_.FitView(view_.Columns);
    ClampView();
    Redraw(IDC_TIMING_DIAGRAM);
}

void CTimingDiagram::SetColumns(int columns) {
    columns = std::max(columns, 1);
    if (columns == view_.Columns) return;
    if (followAll_ || model_.LineCount() == 0) {
        view_ = model_.FitView(columns);
    } else {
        view_.Columns = columns;
        ClampView();
    }
    Redraw(IDC_TIMING_DIAGRAM);
}

void CTimingDiagram::ClickColumn(int column) {
    const auto k = model_.LineAtColumn(column, view_);
    if (!k) return;
    main_.SelectViewerLine(int(*k));
}

void CTimingDiagram::Zoom(int steps, int aroundColumn) {
    if (model_.LineCount() == 0 || steps == 0) return;
    const double at = view_.Offset + aroundColumn * view_.UnitsPerColumn;
    const double fitted = model_.FitView(view_.Columns).UnitsPerColumn;
    double units = view_.UnitsPerColumn * std::pow(2.0, -steps);
    units = std::clamp(units, kFinestUnitsPerColumn, std::max(fitted, kFinestUnitsPerColumn));
    view_.UnitsPerColumn = units;
    view_.Offset = at - aroundColumn * units;
    followAll_ = units >= fitted;
    if (followAll_) view_ = model_.FitView(view_.Columns);
    Changed();
}

void CTimingDiagram::Scroll(int columns) { ScrollTo(view_.Offset + columns * view_.UnitsPerColumn); }

void CTimingDiagram::ScrollTo(double offset) {
    if (model_.LineCount() == 0) return;
    view_.Offset = offset;
    followAll_ = false;
    Changed();
}

void CTimingDiagram::FitAll() {
    followAll_ = true;
    view_ = model_.FitView(view_.Columns);
    Changed();
}

double CTimingDiagram::ScrollMin() const { return model_.LineCount() ? double(model_.DataStart()) : 0; }

double CTimingDiagram::ScrollMax() const {
    if (!model_.LineCount()) return 0;
    return std::max(ScrollMin(), double(model_.DataEnd()) - view_.Columns * view_.UnitsPerColumn);
}

// The view never leaves the data: scrolling stops at the first and the last line.
void CTimingDiagram::ClampView() { view_.Offset = std::clamp(view_.Offset, ScrollMin(), ScrollMax()); }

void CTimingDiagram::Changed() {
    ClampView();
    Redraw(IDC_TIMING_DIAGRAM);
}

std::optional<int64_t> CTimingDiagram::CursorColumn() const {
    if (cursorLine_ < 0 || size_t(cursorLine_) >= model_.LineCount()) return std::nullopt;
    return model_.ColumnOfLine(size_t(cursorLine_), view_);
}
