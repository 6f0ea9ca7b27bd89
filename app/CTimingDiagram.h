#pragma once
// The window "Zeitdiagramm": the lines of list box 1000 as waveforms of the
// twenty bits. It follows the list and its current line; a click makes a line
// the current one. The host draws it per pixel column from Frame().
#include <optional>
#include <vector>

#include "platform/Dialog.h"
#include "protocol/TimingModel.h"

class CMainDialog;

class CTimingDiagram : public Dialog {
public:
    explicit CTimingDiagram(CMainDialog& main);

    // ---- the user, as the window passes it on ----
    // The drawing's width in pixel columns (the window was resized).
    void SetColumns(int columns);
    // A click into column x: the line there becomes the viewer's current line.
    void ClickColumn(int column);
    // Mouse wheel or +/-: steps > 0 zoom in, < 0 out, around a column.
    void Zoom(int steps, int aroundColumn);
    // Scroll bar and arrow keys: move the view by columns (> 0 later).
    void Scroll(int columns);
    void ScrollTo(double offset);
    // All lines in the window again.
    void FitAll();

    // ---- what the window draws ----
    const TimingModel& Model() const { return model_; }
    const TimingView& ViewRange() const { return view_; }
    std::vector<TimingColumn> Frame() const { return model_.Frame(view_); }
    // The column of the list's current line, while it is one of the lines.
    std::optional<int64_t> CursorColumn() const;
    // The offsets the scroll bar runs over.
    double ScrollMin() const;
    double ScrollMax() const;

    // The list or its current line changed.
    void Sync();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter does not close it

private:
    void ClampView();
    void Changed();

    CMainDialog& main_;
    TimingModel model_;
    TimingView view_;
    bool followAll_ = true;  // not zoomed or scrolled by the user: show every line
    int cursorLine_ = -1;
};
