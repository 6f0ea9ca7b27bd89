// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/TimingModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns recorded lines into levels and change counts per pixel column for drawing the signals.
// Append stores the register bytes and notes, per signal, the line numbers where its bit flips;
// the drawing methods read those lists and the axis choice. A view is first repaired by Sane, then
// ColumnBounds turns column edges into line numbers, and FillSignal walks a signal's flips once
// from left to right. A new recording has to start with Clear or Assign, since a lost time axis
// comes back only there.
constexpr std::string_view kSignalNames[kTimingSignalCount] = {
    "A1.0", "A1.1", "A1.2", "A1.3", "A1.4", "A1.5", "A1.6", "A1.7", "A3.0", "A3.1",
    "A3.2", "A3.3", "E1.0", "E1.1", "E1.2", "E1.3", "E1.4", "E1.5", "E1.6", "E1.7",
};

int BitOf(int signal) {
    // The bit's place within its own byte: signal 9 gives 9 - 8 = 1, which is A3.1.
    if (signal < 8) return signal;
    if (signal < 12) return signal - 8;
    return signal - 12;
}

// A view a caller computed badly (zero zoom, NaN) still draws something.
TimingView Sane(const TimingView& view) {
    TimingView v = view;
    if (!std::isfinite(v.Offset)) v.Offset = 0;
    if (!std::isfinite(v.UnitsPerColumn) || v.UnitsPerColumn <= 0) v.UnitsPerColumn = 1;
    // A negative count would turn into a huge size_t when the column vectors are sized.
    if (v.Columns < 0) v.Columns = 0;
    return v;
}

// lower_bound for a value usually close to first: columns move forward a
// little at a time, so the cost follows the changes in a column, not the list.
std::vector<uint32_t>::const_iterator Gallop(std::vector<uint32_t>::const_iterator first,
                                             std::vector<uint32_t>::const_iterator last, uint32_t value) {
    // Strides double until first[step] reaches value or the list runs out, then only that stretch
    // is searched. For 12 in {3, 5, 9, 12, 20, 31}, 5 is too small, so first moves to 9; with step
    // 2 it meets 20, and lower_bound looks at 9, 12 and 20.
    size_t step = 1;
    while (size_t(last - first) > step && first[ptrdiff_t(step)] < value) {
        first += ptrdiff_t(step) + 1;
        step *= 2;
    }
    const auto end = size_t(last - first) > step ? first + ptrdiff_t(step) + 1 : last;
    return std::lower_bound(first, end, value);
}

}  // namespace

std::string_view TimingSignalName(int signal) {
    return signal >= 0 && signal < kTimingSignalCount ? kSignalNames[signal] : std::string_view();
}

void TimingModel::Clear() {
    a1_.clear();
    a3_.clear();
    e1_.clear();
    times_.clear();
    timeAxis_ = true;
    for (auto& c : changes_) c.clear();
}

void TimingModel::Assign(std::span<const RecordedLine> lines) {
    Clear();
    a1_.reserve(lines.size());
    a3_.reserve(lines.size());
    e1_.reserve(lines.size());
    if (UsesTimeAxis(lines)) times_.reserve(lines.size());
    for (const RecordedLine& line : lines) Append(line);
}

void TimingModel::Append(const RecordedLine& line) {
    const size_t k = a1_.size();
    // k > 0 guards times_.back(), which needs an earlier entry. Once the flag falls, LineStart
    // answers with line numbers, also for the lines added before.
    if (timeAxis_ && (!line.TimeUs || *line.TimeUs < 0 || (k > 0 && *line.TimeUs < times_.back()))) {
        timeAxis_ = false;
        times_.clear();
        times_.shrink_to_fit();
    }
    if (timeAxis_) times_.push_back(*line.TimeUs);
    a1_.push_back(line.A1);
    a3_.push_back(uint8_t(line.A3 & 0x0F));
    e1_.push_back(line.E1);
    // The first line has no predecessor: its bits are the starting state, not changes. Hence 0
    // never occurs in a change list.
    if (k == 0) return;
    for (int s = 0; s < kTimingSignalCount; ++s)
        if (((Byte(s, k) ^ Byte(s, k - 1)) >> BitOf(s)) & 1) changes_[size_t(s)].push_back(uint32_t(k));
}

uint8_t TimingModel::Byte(int signal, size_t k) const {
    if (signal < 8) return a1_[k];
    if (signal < 12) return a3_[k];
    return e1_[k];
}

bool TimingModel::Level(int signal, size_t k) const { return (Byte(signal, k) >> BitOf(signal)) & 1; }

int64_t TimingModel::LineStart(size_t k) const { return TimeAxis() ? times_[k] : int64_t(k); }

int64_t TimingModel::DataStart() const { return a1_.empty() ? 0 : LineStart(0); }

int64_t TimingModel::DataEnd() const {
    const size_t n = a1_.size();
    if (n == 0) return 0;
    const int64_t last = LineStart(n - 1);
    // The last line has no successor, so it borrows the gap before it: times 0, 100, 250 end at
    // 400. Two equal last times would give a gap of 0; at least 1 keeps the range from being
    // empty.
    const int64_t step = n > 1 ? last - LineStart(n - 2) : 1;
    return last + (step > 0 ? step : 1);
}

size_t TimingModel::FirstLineAtOrAfter(double position) const {
    const size_t n = a1_.size();
    if (!TimeAxis()) {
        // The negated test sends NaN to 0 as well. The comparison with n below is made in double,
        // because casting a value too large for size_t is undefined.
        if (!(position > 0)) return 0;
        const double up = std::ceil(position);
        return up >= double(n) ? n : size_t(up);
    }
    return size_t(
        std::lower_bound(times_.begin(), times_.end(), position, [](int64_t t, double x) { return double(t) < x; }) -
        times_.begin());
}

std::vector<size_t> TimingModel::ColumnBounds(const TimingView& view) const {
    // Column c holds the lines from bounds[c] up to, not including, bounds[c + 1]. The shared edge
    // keeps a line from falling into two columns or between them.
    std::vector<size_t> bounds(size_t(view.Columns) + 1);
    for (int c = 0; c <= view.Columns; ++c)
        bounds[size_t(c)] = FirstLineAtOrAfter(view.Offset + c * view.UnitsPerColumn);
    return bounds;
}

void TimingModel::FillSignal(int signal, const TimingView& view, std::span<const size_t> bounds,
                             TimingColumn* out) const {
    const std::vector<uint32_t>& changes = changes_[size_t(signal)];
    const double start = double(DataStart());
    const double end = double(DataEnd());
    auto from = changes.begin();
    for (int c = 0; c < view.Columns; ++c) {
        TimingColumn& col = out[c];
        col = TimingColumn();
        const double x0 = view.Offset + c * view.UnitsPerColumn;
        const double x1 = view.Offset + (c + 1) * view.UnitsPerColumn;
        if (a1_.empty() || !(x1 > start) || !(x0 < end)) continue;
        const size_t lo = bounds[size_t(c)];
        const size_t hi = bounds[size_t(c) + 1];
        col.HasData = true;
        col.Level = Level(signal, lo == 0 ? 0 : lo - 1);
        col.LevelAtEnd = Level(signal, hi == 0 ? 0 : hi - 1);
        // Columns move forward, so each search starts where the last ended.
        from = Gallop(from, changes.end(), uint32_t(lo));
        const auto to = Gallop(from, changes.end(), uint32_t(hi));
        col.Changes = uint32_t(to - from);
        from = to;
    }
}

TimingView TimingModel::FitView(int columns) const {
    TimingView view;
    view.Columns = std::max(columns, 0);
    if (a1_.empty() || columns <= 0) return view;
    view.Offset = double(DataStart());
    view.UnitsPerColumn = double(DataEnd() - DataStart()) / columns;
    return view;
}

std::vector<TimingColumn> TimingModel::SignalColumns(int signal, const TimingView& view) const {
    const TimingView v = Sane(view);
    std::vector<TimingColumn> out(size_t(v.Columns));
    // An unknown signal yields the full number of columns, each with HasData false.
    if (signal < 0 || signal >= kTimingSignalCount) return out;
    const std::vector<size_t> bounds = ColumnBounds(v);
    FillSignal(signal, v, bounds, out.data());
    return out;
}

std::vector<TimingColumn> TimingModel::Frame(const TimingView& view) const {
    const TimingView v = Sane(view);
    std::vector<TimingColumn> out(size_t(v.Columns) * kTimingSignalCount);
    // The edges depend on the view alone, so one computation serves every signal.
    const std::vector<size_t> bounds = ColumnBounds(v);
    for (int s = 0; s < kTimingSignalCount; ++s) FillSignal(s, v, bounds, out.data() + size_t(s) * size_t(v.Columns));
    return out;
}

std::optional<size_t> TimingModel::LineAtColumn(int column, const TimingView& view) const {
    if (a1_.empty()) return std::nullopt;
    const TimingView v = Sane(view);
    // The last line starting before the column's end: the column where a
    // line starts means that line, however far in it starts.
    const size_t after = FirstLineAtOrAfter(v.Offset + (double(column) + 1) * v.UnitsPerColumn);
    // With 10 lines per column from offset 0, column 0 ends at 10; the first line at or after that
    // is 10, so the answer is 9.
    return after == 0 ? 0 : after - 1;
}

int64_t TimingModel::ColumnOfLine(size_t k, const TimingView& view) const {
    const TimingView v = Sane(view);
    if (k >= a1_.size()) return -1;
    // floor rather than a plain cast, which would round towards zero: start 80 with offset 100 and
    // 50 per column is -0.4 and must give -1, not the visible column 0.
    const double c = std::floor((double(LineStart(k)) - v.Offset) / v.UnitsPerColumn);
    // The limits keep the cast to int64_t defined when a tiny UnitsPerColumn makes the quotient
    // enormous.
    return int64_t(std::clamp(c, -1e15, 1e15));
}
