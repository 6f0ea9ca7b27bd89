// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the timing diagram draws, per pixel column and never per line: a
// recording can run to millions of lines. Each signal keeps the sorted list of
// lines where it changes, so a column costs two searches in it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/RecordedLine.h"

// Signals 0..7 are A1.0..A1.7, 8..11 A3.0..A3.3, 12..19 E1.0..E1.7.
constexpr int kTimingSignalCount = 20;
std::string_view TimingSignalName(int signal);

// The visible part of the axis: column c covers the axis positions
// [Offset + c × UnitsPerColumn, Offset + (c + 1) × UnitsPerColumn).
// Units are microseconds on a time axis, lines on a line axis.
struct TimingView {
    double Offset = 0;
    double UnitsPerColumn = 1;
    int Columns = 0;
};

struct TimingColumn {
    bool HasData = false;     // the column overlaps the recorded lines
    bool Level = false;       // the level entering the column
    bool LevelAtEnd = false;  // the level after the column's last change
    uint32_t Changes = 0;     // changes inside the column; a transition mark when not 0
    bool operator==(const TimingColumn&) const = default;
};

class TimingModel {
public:
    void Assign(std::span<const RecordedLine> lines);
    // A recording adds its lines one by one; a line without a time (or with
    // a negative or an earlier one) turns the axis into line numbers for good.
    void Append(const RecordedLine& line);
    void Clear();

    size_t LineCount() const { return a1_.size(); }
    bool TimeAxis() const { return timeAxis_ && !a1_.empty(); }
    // Axis position of line k's start; the data cover [DataStart, DataEnd).
    int64_t LineStart(size_t k) const;
    int64_t DataStart() const;
    int64_t DataEnd() const;
    bool Level(int signal, size_t k) const;

    // All lines in `columns` columns.
    TimingView FitView(int columns) const;
    // Columns of one signal.
    std::vector<TimingColumn> SignalColumns(int signal, const TimingView& view) const;
    // All signals: element [signal × view.Columns + column].
    std::vector<TimingColumn> Frame(const TimingView& view) const;

    // The line a click in a column means: the one holding at the column's end
    // (the last one starting in it); before the data the first, after them
    // the last. None without lines.
    std::optional<size_t> LineAtColumn(int column, const TimingView& view) const;
    // The column where line k starts (may lie outside 0..Columns-1).
    int64_t ColumnOfLine(size_t k, const TimingView& view) const;

private:
    size_t FirstLineAtOrAfter(double position) const;
    uint8_t Byte(int signal, size_t k) const;
    void FillSignal(int signal, const TimingView& view, std::span<const size_t> bounds, TimingColumn* out) const;
    std::vector<size_t> ColumnBounds(const TimingView& view) const;

    std::vector<uint8_t> a1_, a3_, e1_;
    std::vector<int64_t> times_;
    bool timeAxis_ = true;
    // Per signal, ascending: the lines k ≥ 1 whose bit differs from line k − 1.
    std::array<std::vector<uint32_t>, kTimingSignalCount> changes_;
};
