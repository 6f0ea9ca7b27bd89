// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "Zeitdiagramm": the protocol list's lines as waveforms of the
// three registers and their twenty bits. It follows the list and its current
// line; a click makes a line the current one. The lines a circuit check
// found differing are marked, N and Shift+N jump between them. The picture
// can be saved as PNG or SVG, for a lab report.
#include <functional>

#include "platform/Dialog.h"
#include "protocol/ProtocolListLines.h"
#include "protocol/TimingChart.h"

class CircuitCheck;

class CTimingDiagram : public Dialog {
public:
    // list: the protocol list's lines; listWindow: the window whose list
    // box holds them, for its current line; selectLine: a click on a line.
    CTimingDiagram(const ProtocolListValues& list, const Dialog& listWindow, std::function<void(int)> selectLine);

    TimingChart& Chart() { return chart_; }
    const TimingChart& Chart() const { return chart_; }

    // The list or its current line changed. A changed list clears the marks.
    void Sync();
    // The check's rows so far (null: no check): a new check or a new run of
    // it clears the marks, each differing row is marked on the line of the
    // list that holds the same outputs and recorded E1.
    void ShowCheck(const CircuitCheck* check);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter does not close it
    bool OnNotify(Notify code, int id) override;

private:
    void OnSaveImage();
    bool SyncData();  // true when the lines changed

    const ProtocolListValues& list_;
    const Dialog& listWindow_;
    std::function<void(int)> selectLine_;
    TimingChart chart_;
    const CircuitCheck* check_ = nullptr;  // whose rows are marked
    size_t checkedRows_ = 0;               // of them, the rows looked at
    uint64_t generation_ = 0;              // of the list's lines taken
};
