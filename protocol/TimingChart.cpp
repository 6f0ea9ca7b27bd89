// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/TimingChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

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

// The value with four significant digits in the largest of the ascending
// units it reaches (the first unit below them all).
struct Unit {
    double scale;
    const char* name;
};
std::string FourDigits(double value, std::initializer_list<Unit> units, int maxDecimals) {
    if (!std::isfinite(value)) return "-";
    double a = std::fabs(value);
    const Unit* unit = units.begin();
    if (a == 0) return "0 " + std::string(unit->name);
    // rounded first, so 999,96 µs becomes 1,000 ms and not 1000,0 µs
    const double quantum = std::pow(10.0, std::floor(std::log10(a)) - 3);
    a = std::round(a / quantum) * quantum;
    for (const Unit& u : units)
        if (a >= u.scale * (1 - 1e-12)) unit = &u;
    const double shown = a / unit->scale;
    const int decimals = std::clamp(3 - int(std::floor(std::log10(shown) + 1e-12)), 0, maxDecimals);
    return (value < 0 ? "-" : "") + Decimal(shown, decimals) + " " + unit->name;
}

constexpr int kBusFirst[TimingChart::kBusCount] = {0, 8, 12};
constexpr int kBusBits[TimingChart::kBusCount] = {8, 4, 8};
constexpr std::string_view kBusNames[TimingChart::kBusCount] = {"A1", "A3", "E1"};
// Marks before a bus's name: its bits shown or folded away.
constexpr std::string_view kUnfoldedMark = "▾ ";
constexpr std::string_view kFoldedMark = "▸ ";
// A click this close to the start of a line puts a cursor on it.
constexpr double kSnapColumns = 5;

std::string IntText(long long value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(size_t(digits), '0');
    for (int d = digits - 1; d >= 0; --d, value >>= 4) s[size_t(d)] = kDigits[value & 0xF];
    return s;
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

std::string TimeSpanText(double us) { return FourDigits(us, {{1, "µs"}, {1e3, "ms"}, {1e6, "s"}}, 3); }

std::string FrequencyText(double hz) { return FourDigits(hz, {{1, "Hz"}, {1e3, "kHz"}, {1e6, "MHz"}}, 6); }

TimingChart::TimingChart(unsigned registers) : registers_(registers) { view_.Columns = kDefaultColumns; }

std::string_view TimingChart::BusName(int bus) {
    return bus >= 0 && bus < kBusCount ? kBusNames[bus] : std::string_view();
}

bool TimingChart::Shows(int bus) const { return (registers_ >> bus) & 1u; }

void TimingChart::UseViewerTools(bool on) {
    if (tools_ == on) return;
    tools_ = on;
    measure_ = {};
    keyBus_ = -1;
    folded_ = {};
    Changed();
}

std::vector<TimingChart::Row> TimingChart::Rows() const {
    std::vector<Row> rows;
    for (int b = 0; b < kBusCount; ++b) {
        if (!Shows(b)) continue;
        if (tools_) rows.push_back({b, -1});
        if (!folded_[size_t(b)])
            for (int k = 0; k < kBusBits[b]; ++k) rows.push_back({b, kBusFirst[b] + k});
    }
    return rows;
}

std::string TimingChart::BusText(int bus, size_t line) const {
    if (bus < 0 || bus >= kBusCount || line >= model_.LineCount()) return {};
    unsigned value = 0;
    for (int k = 0; k < kBusBits[bus]; ++k)
        if (model_.Level(kBusFirst[bus] + k, line)) value |= 1u << k;
    return Hex(value, kBusBits[bus] / 4);
}

void TimingChart::ToggleFold(int bus) {
    if (!tools_ || bus < 0 || bus >= kBusCount || !Shows(bus)) return;
    folded_[size_t(bus)] = !folded_[size_t(bus)];
    Changed();
}

void TimingChart::DataChanged() {
    if (model_.LineCount() == 0) followAll_ = true;
    if (followAll_) view_ = model_.FitView(view_.Columns);
    // Cursors set on other data (another axis, a list since emptied) go.
    const bool timeAxis = model_.TimeAxis();
    for (auto& m : measure_)
        if (m && (timeAxis != measureOnTimeAxis_ || model_.LineCount() == 0 || *m < double(model_.DataStart()) ||
                  *m > double(model_.DataEnd())))
            m.reset();
    measureOnTimeAxis_ = timeAxis;
    Changed();
}

void TimingChart::SetMeasureCursor(int which, std::optional<double> position) {
    if (!tools_ || which < 0 || which > 1) return;
    measure_[size_t(which)] = position;
    measureOnTimeAxis_ = model_.TimeAxis();
    Changed();
}

void TimingChart::ClearMeasureCursors() {
    measure_ = {};
    Changed();
}

double TimingChart::CursorPositionAt(int column) const {
    const double at = view_.Offset + (column + 0.5) * view_.UnitsPerColumn;
    const size_t n = model_.LineCount();
    if (n == 0) return at;
    if (!model_.TimeAxis()) return std::clamp(std::floor(at), 0.0, double(n - 1));  // a line's start
    // the nearest line start (or the data's end), found by halving
    size_t lo = 0, hi = n;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (double(model_.LineStart(mid)) < at)
            lo = mid + 1;
        else
            hi = mid;
    }
    double best = lo < n ? double(model_.LineStart(lo)) : double(model_.DataEnd());
    if (lo > 0 && at - double(model_.LineStart(lo - 1)) < best - at) best = double(model_.LineStart(lo - 1));
    if (std::fabs(best - at) <= kSnapColumns * view_.UnitsPerColumn) return best;
    return std::clamp(std::round(at), double(model_.DataStart()), double(model_.DataEnd()));
}

std::string TimingChart::PositionText(double position) const {
    if (model_.TimeAxis()) return TimeSpanText(position);
    return "Zeile " + IntText(std::llround(position) + 1);
}

std::vector<TimingChart::MeasurePart> TimingChart::MeasureParts() const {
    std::vector<MeasurePart> parts;
    for (int w = 0; w < 2; ++w)
        if (measure_[size_t(w)])
            parts.push_back({"C" + IntText(w + 1) + " = " + PositionText(*measure_[size_t(w)]), w});
    if (!measure_[0] || !measure_[1]) return parts;
    const double delta = *measure_[1] - *measure_[0];
    if (model_.TimeAxis()) {
        parts.push_back({"Δt = " + TimeSpanText(delta), -1});
        if (delta != 0) parts.push_back({"f = " + FrequencyText(1e6 / std::fabs(delta)), -1});
    } else {
        const long long lines = std::llround(delta);
        parts.push_back({"Δ = " + IntText(lines) + (std::llabs(lines) == 1 ? " Zeile" : " Zeilen"), -1});
    }
    return parts;
}

std::string TimingChart::MeasureText() const {
    std::string s;
    for (const MeasurePart& part : MeasureParts()) s += (s.empty() ? "" : "  ") + part.text;
    return s;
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

void TimingChart::SetMarks(std::vector<TimingMark> marks) {
    marks_ = std::move(marks);
    std::sort(marks_.begin(), marks_.end(), [](const TimingMark& a, const TimingMark& b) { return a.Line < b.Line; });
    Changed();
}

void TimingChart::AddMark(const TimingMark& mark) {
    if (!marks_.empty() && marks_.back().Line >= mark.Line) return;
    marks_.push_back(mark);
    Changed();
}

void TimingChart::ClearMarks() {
    if (marks_.empty()) return;
    marks_.clear();
    Changed();
}

bool TimingChart::JumpToMark(int direction) {
    const auto byLine = [](const TimingMark& m, long long line) { return (long long)m.Line < line; };
    const long long from = currentLine_;
    auto it = std::lower_bound(marks_.begin(), marks_.end(), direction > 0 ? from + 1 : from, byLine);
    if (direction <= 0) {
        if (it == marks_.begin()) return false;
        --it;
    }
    if (it == marks_.end() || it->Line >= model_.LineCount()) return false;
    const size_t line = it->Line;
    const int64_t column = model_.ColumnOfLine(line, view_);
    if (column < 0 || column >= view_.Columns) {
        // in the middle of the view, where it is seen with what comes before it
        view_.Offset = double(model_.LineStart(line)) - view_.Columns / 2 * view_.UnitsPerColumn;
        followAll_ = false;
    }
    currentLine_ = int(line);
    Changed();
    if (onLineClicked) onLineClicked(line);
    return true;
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

void TimingChart::Resized(int width, int height, const TextMetrics& metrics) {
    namesWidth_ = metrics.TextWidth("A1.0 ") + 8;
    width_ = width;
    height_ = height;
    textHeight_ = metrics.TextHeight();
    SetColumns(width - namesWidth_);
}

// The axis above the rows, the measuring line below them; rows no taller
// than two lines of text, so folded buses do not blow the rest up.
TimingChart::Layout TimingChart::LayoutFor(int y, int height, int textHeight) const {
    Layout l;
    l.top = y + textHeight + 4;
    l.rowsBottom = std::max(l.top, y + height - (tools_ ? textHeight + 4 : 0));
    const int rows = std::max<int>(1, int(Rows().size()));
    l.rowHeight = std::max(4, (l.rowsBottom - l.top) / rows);
    if (tools_) l.rowHeight = std::min(l.rowHeight, 2 * textHeight + 4);
    return l;
}

int TimingChart::RowAt(int y) const {
    if (textHeight_ <= 0) return -1;
    const Layout l = LayoutFor(0, height_, textHeight_);
    if (y < l.top) return -1;
    const int row = (y - l.top) / l.rowHeight;
    return row < int(Rows().size()) ? row : -1;
}

void TimingChart::Paint(Painter& p, const Rect& area) {
    const Color base = p.RoleColor(ColorRole::Base);
    const Color trace = p.RoleColor(ColorRole::Text);
    const Color grid = p.RoleColor(ColorRole::Grid);
    p.Fill(area, base);
    const int left = area.x + namesWidth_;
    const int columns = std::min(view_.Columns, area.w - namesWidth_);
    const Layout l = LayoutFor(area.y, area.h, p.TextHeight());
    const std::vector<Row> rows = Rows();
    const int indent = p.TextWidth(" ");
    const std::vector<MarkSpan> labelled = PaintMarks(p, l, rows, left, columns);

    // names and row separators
    for (size_t s = 0; s < rows.size(); ++s) {
        const int y = l.top + int(s) * l.rowHeight;
        const Row& row = rows[s];
        if (row.signal < 0) {
            Color color = trace;
            if (row.bus == keyBus_) {
                p.Fill({area.x, y, namesWidth_, l.rowHeight - 1}, p.RoleColor(ColorRole::Highlight));
                color = p.RoleColor(ColorRole::HighlightedText);
            }
            const std::string name =
                std::string(folded_[size_t(row.bus)] ? kFoldedMark : kUnfoldedMark) + std::string(BusName(row.bus));
            p.Text({area.x + 2, y, namesWidth_ - 4, l.rowHeight}, name, color);
        } else {
            p.Text({area.x + 2 + indent, y, namesWidth_ - 4 - indent, l.rowHeight}, TimingSignalName(row.signal),
                   trace);
        }
        p.Line(left, y + l.rowHeight - 1, area.Right() - 1, y + l.rowHeight - 1, grid);
    }
    if (model_.LineCount() == 0 || columns <= 0) return;
    const int rowsEnd = l.top + int(rows.size()) * l.rowHeight;

    // the axis: round values
    const double minSpacing = p.TextWidth(model_.TimeAxis() ? "0000,000 ms" : "0000000") + 16;
    for (const AxisTick& t : AxisTicks(view_, model_.TimeAxis(), minSpacing)) {
        const int x = left + int(std::lround((t.Position - view_.Offset) / view_.UnitsPerColumn));
        if (x < left || x >= left + columns) continue;
        p.Line(x, l.top - 3, x, rowsEnd - 1, grid);
        p.Text({x + 3, area.y, p.TextWidth(t.Label) + 2, l.top - area.y - 2}, t.Label, trace,
               Align::Left | Align::Bottom);
    }

    // the traces: a level runs as one line until the next change
    const std::vector<TimingColumn> frame = model_.Frame(view_);
    const size_t stride = size_t(std::max(view_.Columns, 0));
    if (frame.size() < stride * kTimingSignalCount) return;
    for (size_t s = 0; s < rows.size(); ++s) {
        const int high = l.top + int(s) * l.rowHeight + 2;
        const int low = l.top + (int(s) + 1) * l.rowHeight - 3;
        if (rows[s].signal < 0) {
            PaintBus(p, rows[s].bus, frame, left, columns, high, low);
            continue;
        }
        const TimingColumn* cols = frame.data() + size_t(rows[s].signal) * stride;
        int runStart = -1;
        bool runLevel = false;
        auto endRun = [&](int c) {
            if (runStart >= 0)
                p.Line(left + runStart, runLevel ? high : low, left + c - 1, runLevel ? high : low, trace);
            runStart = -1;
        };
        for (int c = 0; c < columns; ++c) {
            const TimingColumn& col = cols[c];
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

    PaintMeasured(p, l, rows, left, labelled);

    // the current line
    if (const auto cursor = CursorColumn(); cursor && *cursor >= 0 && *cursor < columns)
        p.Line(left + int(*cursor), l.top, left + int(*cursor), rowsEnd - 1, kCursorColor);

    // the measuring cursors and what they measure
    for (size_t w = 0; w < 2; ++w) {
        if (!measure_[w]) continue;
        const double c = std::floor((*measure_[w] - view_.Offset) / view_.UnitsPerColumn);
        if (c >= 0 && c < columns) p.Line(left + int(c), l.top, left + int(c), rowsEnd - 1, kMeasureColors[w]);
    }
    int x = left;
    const int gap = p.TextWidth("  ");
    for (const MeasurePart& part : MeasureParts()) {
        const int w = p.TextWidth(part.text) + 2;
        p.Text({x, l.rowsBottom + 2, std::max(0, area.Right() - x), p.TextHeight()}, part.text,
               part.cursor >= 0 ? kMeasureColors[part.cursor] : trace);
        x += w + gap;
    }
}

// Per column what the marks in it cover (bit 8: a mark; bits 0-7: the
// differing E1 bits), then each run of equal columns as one band: a million
// marked lines cost a pass over them, not a fill each. The same pass picks
// the marks to label with their measured value: the first in each stretch of
// columns, as marks that share a column with the one before would only pile up.
std::vector<TimingChart::MarkSpan> TimingChart::PaintMarks(Painter& p, const Layout& l, const std::vector<Row>& rows,
                                                           int left, int columns) {
    const size_t n = model_.LineCount();
    if (marks_.empty() || n == 0 || columns <= 0) return {};
    constexpr unsigned kAny = 1u << 8;
    std::vector<uint16_t> cover(size_t(columns), 0);
    std::vector<MarkSpan> labelled;
    const size_t firstLine = model_.LineAtColumn(0, view_).value_or(0);
    auto it = std::lower_bound(marks_.begin(), marks_.end(), firstLine,
                               [](const TimingMark& m, size_t line) { return m.Line < line; });
    for (; it != marks_.end() && it->Line < n; ++it) {
        const int64_t c0 = model_.ColumnOfLine(it->Line, view_);
        if (c0 >= columns) break;
        const int64_t end = it->Line + 1 < n
                                ? model_.ColumnOfLine(it->Line + 1, view_)
                                : int64_t(std::floor((double(model_.DataEnd()) - view_.Offset) / view_.UnitsPerColumn));
        // at least one column, so a mark is seen at any zoom
        const int x0 = int(std::max<int64_t>(c0, 0)), x1 = int(std::min<int64_t>(std::max(end, c0 + 1), columns));
        if (x0 >= x1) continue;
        for (int c = x0; c < x1; ++c) cover[size_t(c)] = uint16_t(cover[size_t(c)] | kAny | it->E1Bits);
        if (labelled.empty() || x0 >= labelled.back().x1) labelled.push_back({&*it, x0, x1});
    }
    const int rowsEnd = l.top + int(rows.size()) * l.rowHeight;
    for (int c = 0; c < columns;) {
        int e = c + 1;
        while (e < columns && cover[size_t(e)] == cover[size_t(c)]) ++e;
        if (const unsigned bits = cover[size_t(c)]; bits & kAny) {
            p.Fill({left + c, l.top, e - c, rowsEnd - l.top}, kMarkColor);
            for (size_t s = 0; s < rows.size(); ++s) {
                const Row& row = rows[s];
                if (row.bus != 2) continue;
                const bool strong = row.signal < 0 ? (bits & 0xFF) != 0 : ((bits >> (row.signal - kBusFirst[2])) & 1);
                if (strong) p.Fill({left + c, l.top + int(s) * l.rowHeight, e - c, l.rowHeight - 1}, kMarkBitColor);
            }
        }
        c = e;
    }
    return labelled;
}

// A mark's E1 bits differ from the measured ones, so the measured value is
// the recorded one with them flipped.
void TimingChart::PaintMeasured(Painter& p, const Layout& l, const std::vector<Row>& rows, int left,
                                const std::vector<MarkSpan>& labelled) {
    for (const auto& [mark, x0, x1] : labelled) {
        unsigned recorded = 0;
        for (int k = 0; k < kBusBits[2]; ++k)
            if (model_.Level(kBusFirst[2] + k, mark->Line)) recorded |= 1u << k;
        const unsigned measured = recorded ^ mark->E1Bits;
        for (size_t s = 0; s < rows.size(); ++s) {
            if (rows[s].bus != 2) continue;
            const int high = l.top + int(s) * l.rowHeight + 2;
            const int low = l.top + (int(s) + 1) * l.rowHeight - 3;
            if (rows[s].signal >= 0) {
                const int bit = rows[s].signal - kBusFirst[2];
                if ((mark->E1Bits >> bit) & 1)
                    p.Line(left + x0, (measured >> bit) & 1 ? high : low, left + x1 - 1,
                           (measured >> bit) & 1 ? high : low, kMeasuredColor);
                continue;
            }
            // in the right half of the span, so the recorded value keeps the middle
            const int half = (x1 - x0) / 2;
            for (std::string text : {"gemessen " + Hex(measured, 2), Hex(measured, 2)}) {
                const int w = p.TextWidth(text);
                if (w + p.TextWidth(Hex(recorded, 2)) / 2 + 8 > half) continue;
                // over the rails, which would strike it through
                p.Fill({left + x1 - w - 5, high, w + 4, low - high + 1}, kMarkBitColor);
                p.Text({left + x1 - w - 4, high, w + 2, low - high + 1}, text, kMeasuredColor,
                       Align::HCenter | Align::VCenter);
                break;
            }
        }
    }
}

// A bus: two rails with the value in hex in each stretch between changes
// (where it fits), crossed where the value changes.
void TimingChart::PaintBus(Painter& p, int bus, const std::vector<TimingColumn>& frame, int left, int columns, int high,
                           int low) {
    const Color trace = p.RoleColor(ColorRole::Text);
    const size_t stride = size_t(view_.Columns);
    auto col = [&](int bit, int c) -> const TimingColumn& {
        return frame[size_t(kBusFirst[bus] + bit) * stride + size_t(c)];
    };
    int runStart = -1;
    unsigned runValue = 0;
    auto endRun = [&](int c) {
        if (runStart < 0) return;
        const int width = c - runStart;
        const int inset = width > 6 ? 2 : 0;  // room for the crossings
        const int x0 = left + runStart + inset, x1 = left + c - 1 - inset;
        const std::string text = Hex(runValue, kBusBits[bus] / 4);
        const int textWidth = p.TextWidth(text);
        if (textWidth + 8 <= width) {
            // the rails break around the value: a row is about one text line
            // high, so a value drawn across them would be struck through
            const int mid = left + runStart + width / 2;
            const int gap0 = mid - textWidth / 2 - 2, gap1 = mid + (textWidth + 1) / 2 + 2;
            for (int y : {high, low}) {
                p.Line(x0, y, gap0, y, trace);
                p.Line(gap1, y, x1, y, trace);
            }
            p.Text({left + runStart, high, width, low - high + 1}, text, trace, Align::HCenter | Align::VCenter);
        } else {
            p.Line(x0, high, x1, high, trace);
            p.Line(x0, low, x1, low, trace);
        }
        runStart = -1;
    };
    for (int c = 0; c < columns; ++c) {
        if (!col(0, c).HasData) {
            endRun(c);
            continue;
        }
        bool changes = false;
        unsigned value = 0;
        for (int b = 0; b < kBusBits[bus]; ++b) {
            const TimingColumn& bc = col(b, c);
            changes = changes || bc.Changes || bc.Level != bc.LevelAtEnd;
            if (bc.Level) value |= 1u << b;
        }
        if (changes) {
            endRun(c);
            p.Line(left + c - 2, high, left + c + 2, low, trace);
            p.Line(left + c - 2, low, left + c + 2, high, trace);
            continue;
        }
        if (runStart >= 0 && value != runValue) endRun(c);
        if (runStart < 0) {
            runStart = c;
            runValue = value;
        }
    }
    endRun(columns);
}

// ---------------------------------------------------------------- input

// Left button: cursor 1 (and the line clicked becomes the current one);
// right button or Shift with the left: cursor 2. Dragging moves the cursor.
// A click on a bus's name folds or unfolds its bits.
void TimingChart::Mouse(const MouseEvent& e) {
    const bool press = e.action == MouseAction::Press || e.action == MouseAction::DoubleClick;
    if (!press && e.action != MouseAction::Move) return;
    const bool second =
        e.button == MouseButton::Right || (e.button == MouseButton::Left && (e.modifiers & Modifier::Shift));
    if (!second && e.button != MouseButton::Left) return;
    const int x = e.x - namesWidth_;
    if (!tools_) {
        if (e.action == MouseAction::Press && e.button == MouseButton::Left && x >= 0) ClickColumn(x);
        return;
    }
    if (x < 0) {
        if (!press || second) return;
        const int row = RowAt(e.y);
        const std::vector<Row> rows = Rows();
        if (row >= 0 && rows[size_t(row)].signal < 0) ToggleFold(rows[size_t(row)].bus);
        return;
    }
    if (model_.LineCount() == 0) return;
    SetMeasureCursor(second ? 1 : 0, CursorPositionAt(std::min(x, std::max(view_.Columns - 1, 0))));
    if (!second && e.action == MouseAction::Press) ClickColumn(x);
}

void TimingChart::Wheel(int steps, int x, int, unsigned) {
    if (steps != 0) Zoom(steps, std::max(0, x - namesWidth_));
}

bool TimingChart::Key(KeyCode key, unsigned modifiers) {
    // N and Shift+N: the next and the previous differing line
    if (key == CharKey('N') && tools_ && !marks_.empty()) {
        JumpToMark((modifiers & Modifier::Shift) ? -1 : 1);
        return true;
    }
    const int columns = view_.Columns;
    std::vector<int> buses;
    for (int b = 0; b < kBusCount && tools_; ++b)
        if (Shows(b)) buses.push_back(b);
    const auto chosen = std::find(buses.begin(), buses.end(), keyBus_);
    switch (key) {
    case KeyCode::Plus: Zoom(1, columns / 2); break;
    case KeyCode::Minus: Zoom(-1, columns / 2); break;
    case KeyCode::Left: Scroll(-std::max(1, columns / 10)); break;
    case KeyCode::Right: Scroll(std::max(1, columns / 10)); break;
    case KeyCode::PageUp: Scroll(-columns); break;
    case KeyCode::PageDown: Scroll(columns); break;
    case KeyCode::Home: FitAll(); break;
    case KeyCode::Delete:
        if (!tools_) return false;
        ClearMeasureCursors();
        break;
    // the arrows choose a bus, Space or Enter folds it
    case KeyCode::Up:
    case KeyCode::Down:
        if (buses.empty()) return false;
        if (chosen == buses.end())
            keyBus_ = key == KeyCode::Up ? buses.back() : buses.front();
        else if (key == KeyCode::Up)
            keyBus_ = chosen == buses.begin() ? buses.back() : *(chosen - 1);
        else
            keyBus_ = chosen + 1 == buses.end() ? buses.front() : *(chosen + 1);
        Changed();
        break;
    case KeyCode::Space:
    case KeyCode::Enter:
        if (buses.empty()) return false;
        if (chosen == buses.end()) keyBus_ = buses.front();
        ToggleFold(keyBus_);
        break;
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
