// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform chart on its own: a pattern's output rows drawn as the
// preview draws them, and the axis's round marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/testing/RecordingPainter.h"
#include "protocol/TimingChart.h"

TEST(TimingChartTest, OutputRowsDrawTheTwelveOutputsOnly) {
    TimingChart chart(TimingChart::A1 | TimingChart::A3);
    int redraws = 0;
    chart.onChanged = [&] { ++redraws; };
    const std::vector<OutputRow> rows = {{0, 0x01, 0x0}, {1000, 0x00, 0x8}, {3000, 0xFF, 0xF}};
    chart.AssignOutputs(rows);
    EXPECT_GT(redraws, 0);
    ASSERT_EQ(chart.Model().LineCount(), 3u);
    EXPECT_TRUE(chart.Model().TimeAxis());

    RecordingPainter p;
    chart.Resized(400, 12 * 20 + 16, p);
    chart.Paint(p, {0, 0, 400, 12 * 20 + 16});
    const auto texts = p.Texts();
    for (const char* name : {"A1.0", "A1.7", "A3.0", "A3.3"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "E1.0"), texts.end());
    // a preview without the viewer's tools: the bits alone
    EXPECT_EQ(chart.Rows().size(), 12u);
    EXPECT_FALSE(p.FindText("▾ A1"));
    // 5 ms over 362 columns, a mark at least 82 columns apart: every 2 ms
    for (const char* tick : {"0 ms", "2 ms", "4 ms"}) EXPECT_TRUE(p.FindText(tick)) << tick;
    EXPECT_FALSE(p.FindText("6 ms"));
}

namespace {
std::vector<std::string> TickLabels(double offset, double unitsPerColumn, bool timeAxis) {
    TimingView view;
    view.Offset = offset;
    view.UnitsPerColumn = unitsPerColumn;
    view.Columns = 1000;
    std::vector<std::string> labels;
    for (const AxisTick& t : AxisTicks(view, timeAxis, 100)) labels.push_back(t.Label);
    return labels;
}

// Lines at 0, 1, 3 and 5 ms: A1 counts 01, 02, 03, FF; A3 8, 0, 0, F; E1 a copy of A1.
TimingChart FourLines(unsigned registers = TimingChart::All) {
    TimingChart chart(registers);
    chart.UseViewerTools(true);
    const std::vector<RecordedLine> lines = {{0x01, 0x8, 0x01, 0},
                                             {0x02, 0x0, 0x02, 1000},
                                             {0x03, 0x0, 0x03, 3000},
                                             {0xFF, 0xF, 0xFF, 5000}};
    chart.Data().Assign(lines);
    chart.DataChanged();
    return chart;
}

// The chart drawn 600 columns wide beside its names.
RecordingPainter Draw(TimingChart& chart, int height = 400) {
    RecordingPainter p;
    const int width = p.TextWidth("A1.0 ") + 8 + 600;
    chart.Resized(width, height, p);
    chart.Paint(p, {0, 0, width, height});
    return p;
}
}  // namespace

// A tick at least 100 columns apart, in a 1-2-5 step and the unit the step
// suits, whatever the zoom and wherever the view starts.
TEST(TimingChartTest, AxisTicksAreRoundAtEveryZoom) {
    struct Case {
        double offset, unitsPerColumn;
        bool timeAxis;
        std::vector<std::string> first;  // the first labels
        size_t count;
    };
    const Case cases[] = {
        {0, 0.01, true, {"0 µs", "1 µs", "2 µs"}, 10},    {0, 0.5, true, {"0 µs", "50 µs", "100 µs"}, 10},
        {0, 3, true, {"0,0 ms", "0,5 ms", "1,0 ms"}, 6},  {9294499, 7, true, {"9295 ms", "9296 ms", "9297 ms"}, 7},
        {0, 2000, true, {"0,0 s", "0,2 s", "0,4 s"}, 10}, {1.5e9, 2e5, true, {"1500 s", "1520 s", "1540 s"}, 10},
        {0, 0.05, false, {"5", "10", "15"}, 10},          {0, 3, false, {"500", "1000", "1500"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.unitsPerColumn << " a column");
        const auto labels = TickLabels(c.offset, c.unitsPerColumn, c.timeAxis);
        ASSERT_GE(labels.size(), c.first.size());
        EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + ptrdiff_t(c.first.size())), c.first);
        EXPECT_EQ(labels.size(), c.count);
    }
}

TEST(TimingChartTest, TimesAndFrequenciesShowFourDigitsInTheirUnit) {
    const std::pair<double, const char*> times[] = {{2000, "2,000 ms"},   {250, "250,0 µs"}, {1.5e6, "1,500 s"},
                                                    {999.96, "1,000 ms"}, {0, "0 µs"},       {-2000, "-2,000 ms"},
                                                    {7, "7,000 µs"},      {3723e6, "3723 s"}};
    for (const auto& [us, text] : times) EXPECT_EQ(TimeSpanText(us), text) << us;
    const std::pair<double, const char*> frequencies[] = {{500, "500,0 Hz"},
                                                          {4000, "4,000 kHz"},
                                                          {1e6 / 3, "333,3 kHz"},
                                                          {0.5, "0,5000 Hz"},
                                                          {2e6, "2,000 MHz"}};
    for (const auto& [hz, text] : frequencies) EXPECT_EQ(FrequencyText(hz), text) << hz;
}

TEST(TimingChartTest, EachRegisterIsABusRowWithItsValueInHexAboveItsBits) {
    TimingChart chart = FourLines();
    using Row = TimingChart::Row;
    const auto rows = chart.Rows();
    ASSERT_EQ(rows.size(), 3u + 20u);
    EXPECT_EQ(rows[0], (Row{0, -1}));
    EXPECT_EQ(rows[1], (Row{0, 0}));
    EXPECT_EQ(rows[9], (Row{1, -1}));
    EXPECT_EQ(rows[10], (Row{1, 8}));
    EXPECT_EQ(rows[14], (Row{2, -1}));
    EXPECT_EQ(rows[22], (Row{2, 19}));
    EXPECT_EQ(chart.BusText(0, 2), "03");
    EXPECT_EQ(chart.BusText(0, 3), "FF");
    EXPECT_EQ(chart.BusText(1, 0), "8");
    EXPECT_EQ(chart.BusText(2, 1), "02");

    // 600 columns for 7 ms (the last line as long as the one before):
    // every value's stretch is wide enough for its text, in its bus's row
    const RecordingPainter p = Draw(chart);
    for (const char* name : {"▾ A1", "▾ A3", "▾ E1", "A1.0", "A3.3", "E1.7"}) EXPECT_TRUE(p.FindText(name)) << name;
    const DrawOp* a1 = p.FindText("▾ A1");
    const DrawOp* a3 = p.FindText("▾ A3");
    ASSERT_TRUE(a1 && a3);
    std::vector<std::string> a1Values, a3Values;
    for (const DrawOp& op : p.ops) {
        if (op.kind != DrawOp::Text || op.r.x < chart.DrawingLeft()) continue;
        if (op.r.y >= a1->r.y && op.r.y < a1->r.Bottom()) a1Values.push_back(op.text);
        if (op.r.y >= a3->r.y && op.r.y < a3->r.Bottom()) a3Values.push_back(op.text);
    }
    EXPECT_EQ(a1Values, (std::vector<std::string>{"01", "02", "03", "FF"}));
    EXPECT_EQ(a3Values, (std::vector<std::string>{"8", "0", "F"}));  // no change from line 2 to 3
}

TEST(TimingChartTest, ABusFoldsByAClickOnItsNameOrByKeys) {
    TimingChart chart = FourLines();
    RecordingPainter p = Draw(chart);
    const DrawOp* a3 = p.FindText("▾ A3");
    ASSERT_TRUE(a3);
    const int a3y = a3->r.y + a3->r.h / 2;

    // a click on A3's name: its four bits go, the others stay
    chart.Mouse({MouseAction::Press, MouseButton::Left, 4, a3y});
    EXPECT_TRUE(chart.Folded(1));
    EXPECT_EQ(chart.Rows().size(), 19u);
    p = Draw(chart);
    EXPECT_TRUE(p.FindText("▸ A3"));
    EXPECT_FALSE(p.FindText("A3.0"));
    EXPECT_TRUE(p.FindText("A1.0"));
    EXPECT_TRUE(p.FindText("E1.0"));
    // a click on a bit's name does nothing; one on the name again unfolds
    chart.Mouse({MouseAction::Press, MouseButton::Left, 4, p.FindText("A1.3")->r.y + 2});
    EXPECT_EQ(chart.Rows().size(), 19u);
    chart.Mouse({MouseAction::Press, MouseButton::Left, 4, p.FindText("▸ A3")->r.y + 2});
    EXPECT_FALSE(chart.Folded(1));
    EXPECT_EQ(chart.Rows().size(), 23u);

    // keys: Down chooses A1 (shown highlighted), Down again A3, Space folds it
    EXPECT_EQ(chart.KeyBus(), -1);
    EXPECT_TRUE(chart.Key(KeyCode::Down, 0));
    EXPECT_EQ(chart.KeyBus(), 0);
    p = Draw(chart);
    EXPECT_EQ(p.FindText("▾ A1")->color, p.RoleColor(ColorRole::HighlightedText));
    EXPECT_TRUE(chart.Key(KeyCode::Down, 0));
    EXPECT_TRUE(chart.Key(KeyCode::Space, 0));
    EXPECT_TRUE(chart.Folded(1));
    EXPECT_TRUE(chart.Key(KeyCode::Enter, 0));
    EXPECT_FALSE(chart.Folded(1));
    EXPECT_TRUE(chart.Key(KeyCode::Up, 0));
    EXPECT_TRUE(chart.Key(KeyCode::Up, 0));  // round to the last
    EXPECT_EQ(chart.KeyBus(), 2);

    // every bus folded: three rows, no taller than two lines of text
    chart.ToggleFold(0);
    chart.ToggleFold(1);
    chart.ToggleFold(2);
    p = Draw(chart);
    for (const char* name : {"▸ A1", "▸ A3", "▸ E1"}) EXPECT_TRUE(p.FindText(name)) << name;
    EXPECT_LE(p.FindText("▸ A3")->r.y - p.FindText("▸ A1")->r.y, 2 * RecordingPainter::kLineHeight + 4);
    EXPECT_FALSE(p.FindText("E1.0"));
    // a chart of the outputs has no E1 bus to fold
    TimingChart outputs = FourLines(TimingChart::A1 | TimingChart::A3);
    outputs.ToggleFold(2);
    EXPECT_FALSE(outputs.Folded(2));
    EXPECT_EQ(outputs.Rows().size(), 2u + 12u);
}

TEST(TimingChartTest, TwoCursorsMeasureTimeAndFrequency) {
    TimingChart chart = FourLines();
    int lineClicked = -1;
    chart.onLineClicked = [&](size_t k) { lineClicked = int(k); };
    RecordingPainter p = Draw(chart);
    const int left = chart.DrawingLeft();
    const double usPerColumn = chart.ViewRange().UnitsPerColumn;
    ASSERT_NEAR(usPerColumn, 7000.0 / 600, 1e-9);
    EXPECT_EQ(chart.MeasureText(), "");
    const auto xOf = [&](double us) { return left + int(us / usPerColumn); };

    // left: cursor 1, and the line becomes the current one; near a line's start it snaps to it
    chart.Mouse({MouseAction::Press, MouseButton::Left, xOf(1000) + 3, 100});
    EXPECT_EQ(chart.MeasureCursor(0), 1000.0);
    EXPECT_EQ(lineClicked, 1);
    // right: cursor 2, the current line stays
    chart.Mouse({MouseAction::Press, MouseButton::Right, xOf(3000) - 2, 100});
    EXPECT_EQ(chart.MeasureCursor(1), 3000.0);
    EXPECT_EQ(lineClicked, 1);
    EXPECT_EQ(chart.MeasureText(), "C1 = 1,000 ms  C2 = 3,000 ms  Δt = 2,000 ms  f = 500,0 Hz");
    // drawn: each cursor in its colour, the measurement below the rows
    p = Draw(chart);
    for (int w = 0; w < 2; ++w) {
        const auto lines = p.LinesIn(TimingChart::kMeasureColors[w]);
        ASSERT_EQ(lines.size(), 1u) << w;
        EXPECT_EQ(lines[0].r.x, xOf(w == 0 ? 1000 : 3000));
    }
    const DrawOp* delta = p.FindText("Δt = 2,000 ms");
    ASSERT_TRUE(delta);
    EXPECT_GT(delta->r.y, p.FindText("E1.7")->r.Bottom() - 1);
    EXPECT_EQ(p.FindText("C2 = 3,000 ms")->color, TimingChart::kMeasureColors[1]);
    EXPECT_TRUE(p.FindText("f = 500,0 Hz"));

    // Shift with the left button moves cursor 2, far from a line: the column's own time
    chart.Mouse({MouseAction::Press, MouseButton::Left, xOf(4000), 100, Modifier::Shift});
    const double c2 = *chart.MeasureCursor(1);
    EXPECT_NEAR(c2, 4000, usPerColumn);
    EXPECT_EQ(c2, std::round(c2));  // whole µs
    EXPECT_EQ(lineClicked, 1);
    // dragging moves cursor 1; before cursor 1 the difference is negative
    chart.Mouse({MouseAction::Move, MouseButton::Left, xOf(5000), 100});
    EXPECT_EQ(chart.MeasureCursor(0), 5000.0);
    EXPECT_EQ(chart.MeasureParts()[2].text, "Δt = " + TimeSpanText(c2 - 5000));
    EXPECT_EQ(chart.MeasureParts()[2].text.substr(0, 7), "Δt = -");
    // Delete takes both away
    EXPECT_TRUE(chart.Key(KeyCode::Delete, 0));
    EXPECT_FALSE(chart.MeasureCursor(0));
    EXPECT_FALSE(chart.MeasureCursor(1));
    EXPECT_TRUE(p.FindText("C1 = 1,000 ms"));
    p = Draw(chart);
    EXPECT_FALSE(p.FindText("C1 = 1,000 ms"));

    // on a line axis the cursors count lines, without a frequency
    TimingChart lines(TimingChart::All);
    lines.UseViewerTools(true);
    lines.Data().Assign(
        std::vector<RecordedLine>{{1, 0, 0, std::nullopt}, {2, 0, 0, std::nullopt}, {3, 0, 0, std::nullopt}});
    lines.DataChanged();
    Draw(lines);
    lines.Mouse({MouseAction::Press, MouseButton::Left, lines.DrawingLeft() + 50, 100});
    lines.Mouse({MouseAction::Press, MouseButton::Right, lines.DrawingLeft() + 599, 100});
    EXPECT_EQ(lines.MeasureText(), "C1 = Zeile 1  C2 = Zeile 3  Δ = 2 Zeilen");
    // new data on the other axis: the cursors go
    lines.Data().Assign(std::vector<RecordedLine>{{1, 0, 0, 0}, {2, 0, 0, 10}});
    lines.DataChanged();
    EXPECT_EQ(lines.MeasureText(), "");
}
