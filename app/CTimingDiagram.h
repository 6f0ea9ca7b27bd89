#pragma once
// The window "Zeitdiagramm": the lines of list box 1000 as waveforms of the
// twenty bits. It follows the list and its current line; a click makes a line
// the current one.
#include "platform/Dialog.h"
#include "protocol/TimingChart.h"

class CMainDialog;

class CTimingDiagram : public Dialog {
public:
    explicit CTimingDiagram(CMainDialog& main);

    TimingChart& Chart() { return chart_; }
    const TimingChart& Chart() const { return chart_; }

    // The list or its current line changed.
    void Sync();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter does not close it

private:
    CMainDialog& main_;
    TimingChart chart_;
};
