#include "protocol/TimingChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// The least a column may cover: a line or a microsecond over 1024 pixels.
constexpr double kFinestUnitsPerColumn = 1.0 / 1024;
constexpr int kDefaultColumns = 600;  // until the host tells the width
constexpr int kScrollSteps = 10000;
constexpr Color kCursorColor{220, 0, 0};

// A number with a decimal comma: display text, German.
std::string Decimal(double value, int decimals) {
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;  // no "-0"
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// The smallest of 1, 2, 5 × 10^k not below raw.
double RoundStep(double raw) {
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw * (1 - 1e-9)) return m * power;
    return 10 * power;
}

int DecimalsFor(double step) {
    int d = 0;
    while (d < 6 && std::fabs(step * std::pow(10.0, d) - std::round(step * std::pow(10.0, d))) > 1e-6) ++d;
    return d;
}
}  // namespace

std::vector<AxisTick> AxisTicks(const TimingView& view, bool timeAxis, double minColumns) {
    std::vector<AxisTick> out;
    if (view.Columns <= 0 || !(view.UnitsPerColumn > 0)) return out;
    double step = RoundStep(std::max(minColumns, 1.0) * view.UnitsPerColumn);
    const double end = view.Offset + view.Columns * view.UnitsPerColumn;
    if (!timeAxis) {
        // Lines count from 1, as the list shows them: line n starts at n - 1.
        step = std::max(step, 1.0);
        for (double n = std::max(1.0, std::ceil((view.Offset + 1) / step) * step); n - 1 < end; n += step)
            out.push_back({n - 1, Decimal(n, 0)});
        return out;
    }
    // The unit: the largest one the step is at least a tenth of.
    double unit = 1;
    const char* name = " µs";
    if (step >= 1e5) {
        unit = 1e6;
        name = " s";
    } else if (step >= 100) {
        unit = 1e3;
        name = " ms";
    }
    const int decimals = DecimalsFor(step / unit);
    for (double k = std::ceil(view.Offset / step); k * step < end; k += 1)
        out.push_back({k * step, Decimal(k * step / unit, decimals) + name});
    return out;
}

TimingChart::TimingChart(unsigned registers) : registers_(registers) { view_.Columns = kDefaultColumns; }

std::vector<int> TimingChart::Signals() const {
    std::vector<int> s;
    if (registers_ & A1)
        for (int k = 0; k < 8; ++k) s.push_back(k);
    if (registers_ & A3)
        for (int k = 8; k < 12; ++k) s.push_back(k);
    if (registers_ & E1)
        for (int k = 12; k < 20; ++k) s.push_back(k);
    return s;
}

void TimingChart::DataChanged() {
    if (model_.LineCount() == 0) followAll_ = true;
    if (followAll_) view_ = model_.FitView(view_.Columns);
    Changed();
}

void TimingChart::AssignOutputs(std::span<const OutputRow> rows) {
    std::vector<RecordedLine> lines;
    lines.reserve(rows.size());
    for (const OutputRow& r : rows) lines.push_back({r.A1, uint8_t(r.A3 & 0x0F), 0, r.TimeUs});
    model_.Assign(lines);
    DataChanged();
}

void TimingChart::SetCurrentLine(int line) {
    if (line == currentLine_) return;
    currentLine_ = line;
    Changed();
}

void TimingChart::SetColumns(int columns) {
    columns = std::max(columns, 1);
    if (columns == view_.Columns) return;
    if (followAll_ || model_.LineCount() == 0) {
        view_ = model_.FitView(columns);
    } else {
        view_.Columns = columns;
        ClampView();
    }
    Changed();
}

void TimingChart::ClickColumn(int column) {
    const auto k = model_.LineAtColumn(column, view_);
    if (k && onLineClicked) onLineClicked(*k);
}

void TimingChart::Zoom(int steps, int aroundColumn) {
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

void TimingChart::Scroll(int columns) { ScrollTo(view_.Offset + columns * view_.UnitsPerColumn); }

void TimingChart::ScrollTo(double offset) {
    if (model_.LineCount() == 0) return;
    view_.Offset = offset;
    followAll_ = false;
    Changed();
}

void TimingChart::FitAll() {
    followAll_ = true;
    view_ = model_.FitView(view_.Columns);
    Changed();
}

double TimingChart::ScrollMin() const { return model_.LineCount() ? double(model_.DataStart()) : 0; }

double TimingChart::ScrollMax() const {
    if (!model_.LineCount()) return 0;
    return std::max(ScrollMin(), double(model_.DataEnd()) - view_.Columns * view_.UnitsPerColumn);
}

// The view never leaves the data: scrolling stops at the first and the last line.
void TimingChart::ClampView() { view_.Offset = std::clamp(view_.Offset, ScrollMin(), ScrollMax()); }

void TimingChart::Changed() {
    ClampView();
    if (onChanged) onChanged();
}

std::optional<int64_t> TimingChart::CursorColumn() const {
    if (currentLine_ < 0 || size_t(currentLine_) >= model_.LineCount()) return std::nullopt;
    return model_.ColumnOfLine(size_t(currentLine_), view_);
}

// ---------------------------------------------------------------- drawing

void TimingChart::Resized(int width, int, const TextMetrics& metrics) {
    namesWidth_ = metrics.TextWidth("A1.0 ") + 8;
    width_ = width;
    SetColumns(width - namesWidth_);
}

void TimingChart::Paint(Painter& p, const Rect& area) {
    const Color base = p.RoleColor(ColorRole::Base);
    const Color trace = p.RoleColor(ColorRole::Text);
    const Color grid = p.RoleColor(ColorRole::Grid);
    p.Fill(area, base);
    const int left = area.x + namesWidth_;
    const int columns = std::min(view_.Columns, area.w - namesWidth_);
    const int top = area.y + p.TextHeight() + 4;
    const int bottom = area.Bottom();
    const std::vector<int> signals = Signals();
    const int rowHeight = std::max(4, (bottom - top) / std::max<int>(1, int(signals.size())));

    // names and row separators
    for (size_t s = 0; s < signals.size(); ++s) {
        const int y = top + int(s) * rowHeight;
        p.Text({area.x + 2, y, namesWidth_ - 4, rowHeight}, TimingSignalName(signals[s]), trace);
        p.Line(left, y + rowHeight - 1, area.Right() - 1, y + rowHeight - 1, grid);
    }
    if (model_.LineCount() == 0 || columns <= 0) return;

    // the axis: round values
    const double minSpacing = p.TextWidth(model_.TimeAxis() ? "0000,000 ms" : "0000000") + 16;
    for (const AxisTick& t : AxisTicks(view_, model_.TimeAxis(), minSpacing)) {
        const int x = left + int(std::lround((t.Position - view_.Offset) / view_.UnitsPerColumn));
        if (x < left || x >= left + columns) continue;
        p.Line(x, top - 3, x, bottom - 1, grid);
        p.Text({x + 3, area.y, p.TextWidth(t.Label) + 2, top - area.y - 2}, t.Label, trace, Align::Left | Align::Bottom);
    }

    // the traces: a level runs as one line until the next change
    const int columnsInFrame = std::max(view_.Columns, 0);
    for (size_t s = 0; s < signals.size(); ++s) {
        const std::vector<TimingColumn> cols = model_.SignalColumns(signals[s], view_);
        if (cols.size() < size_t(columnsInFrame)) continue;
        const int high = top + int(s) * rowHeight + 2;
        const int low = top + (int(s) + 1) * rowHeight - 3;
        int runStart = -1;
        bool runLevel = false;
        auto endRun = [&](int c) {
            if (runStart >= 0) p.Line(left + runStart, runLevel ? high : low, left + c - 1, runLevel ? high : low, trace);
            runStart = -1;
        };
        for (int c = 0; c < columns; ++c) {
            const TimingColumn& col = cols[size_t(c)];
            if (!col.HasData) {
                endRun(c);
                continue;
            }
            if (col.Changes || col.Level != col.LevelAtEnd) {
                endRun(c);
                p.Line(left + c, high, left + c, low, trace);
                continue;
            }
            if (runStart >= 0 && runLevel != col.Level) endRun(c);
            if (runStart < 0) {
                runStart = c;
                runLevel = col.Level;
            }
        }
        endRun(columns);
    }

    // the current line
    if (const auto cursor = CursorColumn(); cursor && *cursor >= 0 && *cursor < columns)
        p.Line(left + int(*cursor), top, left + int(*cursor), bottom - 1, kCursorColor);
}

// ---------------------------------------------------------------- input

void TimingChart::Mouse(const MouseEvent& e) {
    if (e.action != MouseAction::Press || e.button != MouseButton::Left) return;
    const int x = e.x - namesWidth_;
    if (x >= 0) ClickColumn(x);
}

void TimingChart::Wheel(int steps, int x, int, unsigned) {
    if (steps != 0) Zoom(steps, std::max(0, x - namesWidth_));
}

bool TimingChart::Key(KeyCode key, unsigned) {
    const int columns = view_.Columns;
    switch (key) {
    case KeyCode::Plus: Zoom(1, columns / 2); break;
    case KeyCode::Minus: Zoom(-1, columns / 2); break;
    case KeyCode::Left: Scroll(-std::max(1, columns / 10)); break;
    case KeyCode::Right: Scroll(std::max(1, columns / 10)); break;
    case KeyCode::PageUp: Scroll(-columns); break;
    case KeyCode::PageDown: Scroll(columns); break;
    case KeyCode::Home: FitAll(); break;
    default: return false;
    }
    return true;
}

std::optional<ScrollBarState> TimingChart::HorizontalScroll() const {
    ScrollBarState s;
    const double span = ScrollMax() - ScrollMin();
    s.enabled = span > 0;
    s.maximum = kScrollSteps;
    s.page = span > 0 ? std::clamp(int(kScrollSteps * view_.Columns * view_.UnitsPerColumn / span), 1, kScrollSteps)
                      : kScrollSteps;
    s.value = span > 0 ? int(std::lround((view_.Offset - ScrollMin()) / span * kScrollSteps)) : 0;
    return s;
}

void TimingChart::ScrollBarMoved(int value) {
    const double span = ScrollMax() - ScrollMin();
    ScrollTo(ScrollMin() + span * value / kScrollSteps);
}
