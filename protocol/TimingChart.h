#pragma once
// The waveform chart as a drawn control: the signals' rows under a time (or
// line) axis, zoomed and scrolled by the user. It draws any list of lines:
// the protocol's recording in the timing diagram, a pattern's output rows in
// its preview.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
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

// A pattern's output row: the time it starts and the two output registers.
struct OutputRow {
    int64_t TimeUs = 0;
    uint8_t A1 = 0;
    uint8_t A3 = 0;
};

class TimingChart : public DrawnControl {
public:
    // Which registers get rows.
    enum Registers : unsigned { A1 = 1u << 0, A3 = 1u << 1, E1 = 1u << 2, All = A1 | A3 | E1 };
    explicit TimingChart(unsigned registers = All);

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

    // ---- the user ----
    void SetColumns(int columns);
    void ClickColumn(int column);
    // steps > 0 zoom in, < 0 out, around a column.
    void Zoom(int steps, int aroundColumn);
    void Scroll(int columns);
    void ScrollTo(double offset);
    void FitAll();

    // ---- state ----
    const TimingModel& Model() const { return model_; }
    const TimingView& ViewRange() const { return view_; }
    std::vector<TimingColumn> Frame() const { return model_.Frame(view_); }
    std::optional<int64_t> CursorColumn() const;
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
    void ClampView();
    void Changed();
    std::vector<int> Signals() const;

    unsigned registers_;
    TimingModel model_;
    TimingView view_;
    bool followAll_ = true;
    int currentLine_ = -1;
    int namesWidth_ = 0;
    int width_ = 0;
};
