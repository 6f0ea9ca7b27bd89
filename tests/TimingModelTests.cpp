// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "protocol/TimingModel.h"

namespace {

constexpr int kA1_0 = 0;
constexpr int kA3_0 = 8;
constexpr int kE1_0 = 12;
constexpr int kE1_7 = 19;

// One character per column: '.' no data, '0'/'1' a steady level, '/' and '\'
// one rise or fall, '#' several changes.
std::string Picture(const std::vector<TimingColumn>& columns) {
    std::string out;
    for (const TimingColumn& c : columns) {
        if (!c.HasData)
            out += '.';
        else if (c.Changes == 0)
            out += c.Level ? '1' : '0';
        else if (c.Changes == 1)
            out += c.LevelAtEnd ? '/' : '\\';
        else
            out += '#';
    }
    return out;
}

std::vector<RecordedLine> BitLines(const std::vector<int>& bits, const std::vector<int64_t>& times = {}) {
    std::vector<RecordedLine> lines;
    for (size_t k = 0; k < bits.size(); ++k) {
        RecordedLine line{uint8_t(bits[k]), uint8_t(bits[k] << 2), uint8_t(bits[k] << 7), std::nullopt};
        if (!times.empty()) line.TimeUs = times[k];
        lines.push_back(line);
    }
    return lines;
}

// Line by line, with no change lists: what a column must show.
std::vector<TimingColumn> Reference(const std::vector<RecordedLine>& lines, int signal, const TimingView& view) {
    const bool timeAxis = UsesTimeAxis(lines);
    auto pos = [&](size_t k) { return double(LineStart(lines, k, timeAxis)); };
    auto level = [&](size_t k) {
        const uint8_t byte = signal < 8 ? lines[k].A1 : signal < 12 ? lines[k].A3 : lines[k].E1;
        const int bit = signal < 8 ? signal : signal < 12 ? signal - 8 : signal - 12;
        return bool((byte >> bit) & 1);
    };
    const double start = lines.empty() ? 0 : pos(0);
    const double end = lines.empty() ? 0 : double(LineEnd(lines, lines.size() - 1, timeAxis));
    std::vector<TimingColumn> out(size_t(view.Columns));
    size_t first = 0;  // first line starting at or after the column's start
    for (int c = 0; c < view.Columns; ++c) {
        const double x0 = view.Offset + c * view.UnitsPerColumn;
        const double x1 = view.Offset + (c + 1) * view.UnitsPerColumn;
        while (first < lines.size() && pos(first) < x0) ++first;
        if (lines.empty() || x1 <= start || x0 >= end) continue;
        TimingColumn& col = out[size_t(c)];
        col.HasData = true;
        col.Level = level(first == 0 ? 0 : first - 1);
        size_t k = first;
        for (; k < lines.size() && pos(k) < x1; ++k)
            if (k > 0 && level(k) != level(k - 1)) ++col.Changes;
        col.LevelAtEnd = level(k == 0 ? 0 : k - 1);
    }
    return out;
}

}  // namespace

TEST(TimingModelTest, ColumnsOnTheLineAxis) {
    TimingModel model;
    model.Assign(BitLines({0, 1, 1, 0, 1, 1}));
    EXPECT_FALSE(model.TimeAxis());
    EXPECT_EQ(model.DataStart(), 0);
    EXPECT_EQ(model.DataEnd(), 6);
    const struct {
        double offset, units;
        int columns;
        const char* picture;
    } cases[] = {
        {-2, 1, 10, "..0/1\\/1.."},  // one line per column, data in the middle
        {0, 2, 3, "/\\/"},           // two lines per column
        {0, 3, 2, "/#"},             // a rise and a fall in one column
        {0, 0.5, 4, "00/1"},         // two columns per line
        {0.5, 1, 3, "/1\\"},         // columns between line starts
        {-10, 100, 1, "#"},          // everything in one column
        {6, 1, 2, ".."},             // after the data
    };
    for (const auto& c : cases) {
        const TimingView view{c.offset, c.units, c.columns};
        for (int signal : {kA1_0, kA3_0 + 2, kE1_7})
            EXPECT_EQ(Picture(model.SignalColumns(signal, view)), c.picture)
                << "offset " << c.offset << " units " << c.units << " signal " << TimingSignalName(signal);
        EXPECT_EQ(Picture(model.SignalColumns(kA1_0 + 1, view)).find_first_of("1/\\#"), std::string::npos);
    }
}

TEST(TimingModelTest, ColumnsOnTheTimeAxis) {
    TimingModel model;
    model.Assign(BitLines({0, 1, 0, 0}, {0, 10, 15, 40}));
    EXPECT_TRUE(model.TimeAxis());
    EXPECT_EQ(model.DataEnd(), 65);  // the last line lasts as long as the one before
    EXPECT_EQ(Picture(model.SignalColumns(kA1_0, {0, 10, 8})), "0#00000.");
    EXPECT_EQ(Picture(model.SignalColumns(kA1_0, {0, 5, 4})), "00/\\");
    EXPECT_EQ(Picture(model.SignalColumns(kA1_0, {-20, 10, 3})), "..0");
}

TEST(TimingModelTest, ClickAndCursor) {
    TimingModel model;
    EXPECT_FALSE(model.LineAtColumn(0, {0, 1, 10}));
    model.Assign(BitLines({0, 1, 1, 0, 1, 1}));
    const TimingView lines{-2, 1, 10};
    const struct {
        int column;
        size_t line;
    } lineCases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 3}, {7, 5}, {9, 5}, {-4, 0}, {400, 5}};
    for (const auto& c : lineCases) EXPECT_EQ(model.LineAtColumn(c.column, lines), c.line) << c.column;
    EXPECT_EQ(model.LineAtColumn(3, {0, 0.5, 8}), 1u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(model.ColumnOfLine(k, lines), int64_t(k) + 2);
        EXPECT_EQ(model.LineAtColumn(int(model.ColumnOfLine(k, lines)), lines), k);
    }
    EXPECT_EQ(model.ColumnOfLine(5, {0, 2, 3}), 2);

    model.Assign(BitLines({0, 1, 0, 0}, {0, 10, 15, 40}));
    const TimingView times{0, 10, 8};
    const struct {
        int column;
        size_t line;
    } timeCases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {7, 3}};  // lines 1 and 2 share column 1
    for (const auto& c : timeCases) EXPECT_EQ(model.LineAtColumn(c.column, times), c.line) << c.column;
    EXPECT_EQ(model.ColumnOfLine(2, times), 1);
    EXPECT_EQ(model.ColumnOfLine(3, times), 4);
    EXPECT_EQ(model.ColumnOfLine(0, {100, 10, 8}), -10);
}

TEST(TimingModelTest, RecordingAppendsAndMayLoseItsTimes) {
    std::vector<RecordedLine> lines = BitLines({1, 0, 0, 1, 1, 0, 1}, {0, 3, 9, 12, 20, 21, 30});
    TimingModel appended;
    for (size_t k = 0; k < 4; ++k) appended.Append(lines[k]);
    TimingModel assigned;
    assigned.Assign(std::span(lines).first(4));
    const TimingView view{-1, 2, 20};
    EXPECT_EQ(appended.Frame(view), assigned.Frame(view));
    EXPECT_TRUE(appended.TimeAxis());

    RecordedLine untimed = lines[4];
    untimed.TimeUs.reset();
    appended.Append(untimed);
    EXPECT_FALSE(appended.TimeAxis());
    EXPECT_EQ(appended.LineStart(3), 3);
    EXPECT_EQ(Picture(appended.SignalColumns(kA1_0, {0, 1, 6})), "1\\0/1.");

    TimingModel backwards;
    backwards.Assign(BitLines({1, 0}, {50, 40}));
    EXPECT_FALSE(backwards.TimeAxis());
    backwards.Clear();
    EXPECT_EQ(backwards.LineCount(), 0u);
    EXPECT_EQ(Picture(backwards.SignalColumns(kA1_0, {0, 1, 3})), "...");
}

TEST(TimingModelTest, BadViewsStillDraw) {
    TimingModel model;
    model.Assign(BitLines({0, 1, 1, 0}));
    EXPECT_EQ(model.SignalColumns(kA1_0, {0, 0, 4}).size(), 4u);  // zoom 0 taken as 1
    EXPECT_EQ(Picture(model.SignalColumns(kA1_0, {0, -3, 4})), "0/1\\");
    EXPECT_EQ(Picture(model.SignalColumns(kA1_0, {std::nan(""), std::nan(""), 4})), "0/1\\");
    EXPECT_TRUE(model.SignalColumns(kA1_0, {0, 1, -5}).empty());
    EXPECT_TRUE(model.SignalColumns(kTimingSignalCount, {0, 1, 4})[0] == TimingColumn());
    EXPECT_EQ(TimingSignalName(0), "A1.0");
    EXPECT_EQ(TimingSignalName(11), "A3.3");
    EXPECT_EQ(TimingSignalName(19), "E1.7");
    EXPECT_EQ(TimingSignalName(20), "");
}

// A million lines of a counter with stuck inputs, on both axes: every view
// agrees with the line-by-line reference, and whole-view numbers are checked
// by hand.
TEST(TimingModelTest, MillionLines) {
    constexpr size_t kLines = 1'000'000;
    std::vector<RecordedLine> lines(kLines);
    for (size_t k = 0; k < kLines; ++k)
        lines[k] = RecordedLine{uint8_t(k), uint8_t((k >> 8) & 15), uint8_t((k & 0x0F) | 0x80),
                                int64_t(k) * 1000 + int64_t(k % 7)};
    for (bool times : {true, false}) {
        if (!times)
            for (auto& line : lines) line.TimeUs.reset();
        TimingModel model;
        model.Assign(lines);
        ASSERT_EQ(model.TimeAxis(), times);
        const double unit = times ? 1000 : 1;
        const TimingView fit = model.FitView(1000);
        const std::vector<TimingColumn> frame = model.Frame(fit);
        ASSERT_EQ(frame.size(), 1000u * kTimingSignalCount);
        if (!times) {
            EXPECT_EQ(frame[kA1_0 * 1000 + 0].Changes, 999u);  // lines 0..999, changes from line 1 on
            EXPECT_EQ(frame[kA1_0 * 1000 + 1].Changes, 1000u);
        }
        for (int c = 0; c < 1000; ++c) {
            const TimingColumn& stuck = frame[size_t(kE1_7) * 1000 + size_t(c)];
            EXPECT_TRUE(stuck.HasData && stuck.Level && stuck.LevelAtEnd && stuck.Changes == 0) << c;
            EXPECT_EQ(frame[size_t(kE1_0 + 5) * 1000 + size_t(c)].Changes, 0u);
        }
        const TimingView views[] = {
            fit,
            model.FitView(1920),
            {500'000 * unit - 37.5 * unit, 0.25 * unit, 800},  // zoomed in, a few columns per line
            {999'000 * unit, 3.7 * unit, 1000},                // past the end
            {-200 * unit, 1.5 * unit, 600},                    // before the start
            {123'456 * unit, 77 * unit, 1500},
        };
        // Fastest and slowest bit of each register, and a stuck one.
        for (const TimingView& view : views)
            for (int signal : {kA1_0, kA1_0 + 7, kA3_0, kA3_0 + 3, kE1_0, kE1_0 + 5, kE1_7})
                ASSERT_EQ(model.SignalColumns(signal, view), Reference(lines, signal, view))
                    << "signal " << TimingSignalName(signal) << " offset " << view.Offset;
        EXPECT_EQ(model.LineAtColumn(0, fit), 999u);
        EXPECT_EQ(model.LineAtColumn(999, fit), kLines - 1);
        for (size_t k = 500'000; k < 500'100; ++k)
            ASSERT_EQ(model.LineAtColumn(int(model.ColumnOfLine(k, views[2])), views[2]), k);
    }
}
