// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The waveform chart as a drawn control: each register as a bus row with its
// value in hex, its bits below (foldable), under a time (or line) axis,
// zoomed and scrolled by the user, with two measuring cursors. It draws any
// list of lines: the protocol's recording in the timing diagram, a pattern's
// output rows in its preview.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Drawing.h"
#include "protocol/TimingModel.h"

// A round mark on the axis and its text ("2,5 ms", "40 µs", line "15").
struct AxisTick {
    double Position = 0;  // axis units
    std::string Label;
};
// Ticks in steps of 1, 2 or 5 times a power of ten, at least minColumns
// columns apart, in the unit that suits the step (µs, ms or s).
std::vector<AxisTick> AxisTicks(const TimingView& view, bool timeAxis, double minColumns);

// A span of time in µs, with four significant digits in the unit that suits
// it ("2,000 ms", "250,0 µs", "1,500 s"); a frequency in Hz likewise
// ("500,0 Hz", "4,000 kHz").
std::string TimeSpanText(double us);
std::string FrequencyText(double hz);

// A pattern's output row: the time it starts and the two output registers.
struct OutputRow {
    int64_t TimeUs = 0;
    uint8_t A1 = 0;
    uint8_t A3 = 0;
};

// A line the circuit check found differing, with the E1 bits that differ.
struct TimingMark {
    size_t Line = 0;
    uint8_t E1Bits = 0;
    bool operator==(const TimingMark&) const = default;
};

class TimingChart : public DrawnControl {
public:
    // Which registers get rows.
    enum Registers : unsigned { A1 = 1u << 0, A3 = 1u << 1, E1 = 1u << 2, All = A1 | A3 | E1 };
    explicit TimingChart(unsigned registers = All);
    // The waveform viewer's tools: a bus row per register (foldable), the
    // measuring cursors and their line below the rows. Without them (a
    // small preview) the chart shows the bits alone and a click only
    // chooses a line.
    void UseViewerTools(bool on);

    // The registers as buses: 0 A1, 1 A3, 2 E1.
    static constexpr int kBusCount = 3;
    static std::string_view BusName(int bus);
    // A row of the chart, top down: a bus (signal -1) or one of its bits.
    struct Row {
        int bus = 0;
        int signal = -1;
        bool operator==(const Row&) const = default;
    };
    // The colours of the measuring cursors 1 and 2 (the current line is red).
    static constexpr Color kMeasureColors[2] = {{0, 90, 230}, {0, 150, 60}};
    // A marked line's span over every row, and over the rows of its
    // differing E1 bits (and E1's bus row).
    static constexpr Color kMarkColor{255, 228, 228};
    static constexpr Color kMarkBitColor{255, 160, 160};
    // On a marked line, beside the recorded E1: the measured value in E1's
    // bus row ("gemessen 80") and the measured level of each differing bit.
    static constexpr Color kMeasuredColor{170, 0, 150};

    // Asks for a new picture (the dialog redraws its control).
    std::function<void()> onChanged;
    // A click on a line of the data.
    std::function<void(size_t line)> onLineClicked;

    // ---- data ----
    // Adding lines keeps the view unless the user has not zoomed or
    // scrolled: then every line stays in view.
    TimingModel& Data() { return model_; }
    void DataChanged();
    // The given rows, the outputs only.
    void AssignOutputs(std::span<const OutputRow> rows);
    // The line marked as the current one (-1: none).
    void SetCurrentLine(int line);
    // The lines marked as differing, by line; a mark beyond the data is not drawn.
    void SetMarks(std::vector<TimingMark> marks);
    void AddMark(const TimingMark& mark);  // after the last one
    void ClearMarks();

    // ---- the user ----
    void SetColumns(int columns);
    void ClickColumn(int column);
    // steps > 0 zoom in, < 0 out, around a column.
    void Zoom(int steps, int aroundColumn);
    void Scroll(int columns);
    void ScrollTo(double offset);
    void FitAll();
    // A bus's bits hidden below its row or shown.
    void ToggleFold(int bus);
    // Measuring cursor 0 or 1 at an axis position (nullopt: none).
    void SetMeasureCursor(int which, std::optional<double> position);
    void ClearMeasureCursors();
    // The next (direction > 0) or previous mark after or before the current
    // line: it becomes the current line (onLineClicked) and is scrolled into
    // view. False when there is none that way.
    bool JumpToMark(int direction);

    // ---- state ----
    const TimingModel& Model() const { return model_; }
    const TimingView& ViewRange() const { return view_; }
    std::vector<TimingColumn> Frame() const { return model_.Frame(view_); }
    std::optional<int64_t> CursorColumn() const;
    bool Folded(int bus) const { return folded_[size_t(bus)]; }
    std::vector<Row> Rows() const;
    // The bus's value in line k as the bus row shows it ("3A"; A3 "8").
    std::string BusText(int bus, size_t line) const;
    std::optional<double> MeasureCursor(int which) const { return measure_[size_t(which)]; }
    const std::vector<TimingMark>& Marks() const { return marks_; }
    // The axis position a click in a column sets a cursor to: the start of a
    // line within a few columns, else the column's own position.
    double CursorPositionAt(int column) const;
    // What the measuring line shows, each part in its colour (cursor 0, 1,
    // or -1: the text's): "C1 = 4,000 ms", "C2 = 6,000 ms", "Δt = 2,000 ms",
    // "f = 500,0 Hz". Empty without a cursor.
    struct MeasurePart {
        std::string text;
        int cursor = -1;
    };
    std::vector<MeasurePart> MeasureParts() const;
    std::string MeasureText() const;  // the parts, two blanks apart
    // The bus chosen with the arrow keys (-1: none yet).
    int KeyBus() const { return keyBus_; }
    double ScrollMin() const;
    double ScrollMax() const;
    // The left edge of the waveforms: the names take the room before it.
    int DrawingLeft() const { return namesWidth_; }

    // ---- DrawnControl ----
    void Paint(Painter& painter, const Rect& area) override;
    void Resized(int width, int height, const TextMetrics& metrics) override;
    void Mouse(const MouseEvent& e) override;
    void Wheel(int steps, int x, int y, unsigned modifiers) override;
    bool Key(KeyCode key, unsigned modifiers) override;
    std::optional<ScrollBarState> HorizontalScroll() const override;
    void ScrollBarMoved(int value) override;

private:
    struct Layout {
        int top = 0;  // below the axis
        int rowHeight = 0;
        int rowsBottom = 0;  // above the measuring line
    };
    Layout LayoutFor(int y, int height, int textHeight) const;
    int RowAt(int y) const;
    void ClampView();
    void Changed();
    bool Shows(int bus) const;
    std::string PositionText(double position) const;
    // A mark on screen and the columns its line covers.
    struct MarkSpan {
        const TimingMark* mark;
        int x0, x1;
    };
    // Returns the marks to label with their measured value.
    std::vector<MarkSpan> PaintMarks(Painter& p, const Layout& l, const std::vector<Row>& rows, int left, int columns);
    void PaintMeasured(Painter& p, const Layout& l, const std::vector<Row>& rows, int left,
                       const std::vector<MarkSpan>& labelled);
    void PaintBus(Painter& p, int bus, const std::vector<TimingColumn>& frame, int left, int columns, int high,
                  int low);

    unsigned registers_;
    TimingModel model_;
    TimingView view_;
    bool followAll_ = true;
    int currentLine_ = -1;
    int namesWidth_ = 0;
    int width_ = 0;
    int height_ = 0;
    int textHeight_ = 0;
    std::array<bool, kBusCount> folded_{};
    std::array<std::optional<double>, 2> measure_{};
    bool measureOnTimeAxis_ = true;
    int keyBus_ = -1;
    bool tools_ = false;
    std::vector<TimingMark> marks_;
};
