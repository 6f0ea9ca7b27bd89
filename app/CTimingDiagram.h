#pragma once
// The window "Zeitdiagramm": the lines of list box 1000 as waveforms of the
// three registers and their twenty bits. It follows the list and its current
// line; a click makes a line the current one. The picture can be saved as
// PNG or SVG, for a lab report.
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
    bool OnNotify(Notify code, int id) override;

private:
    void OnSaveImage();

    CMainDialog& main_;
    TimingChart chart_;
};
