// The waveform chart on its own: a pattern's output rows drawn as the
// preview draws them, and the axis's round marks.
#include <gtest/gtest.h>

#include <algorithm>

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
    // 5 ms over 362 columns, a mark at least 82 columns apart: every 2 ms
    for (const char* tick : {"0 ms", "2 ms", "4 ms"}) EXPECT_TRUE(p.FindText(tick)) << tick;
    EXPECT_FALSE(p.FindText("6 ms"));
}
