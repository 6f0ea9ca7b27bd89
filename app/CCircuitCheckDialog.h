// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The circuit check's window: the protocol's lines as run against the circuit,
// the summary, a filter, the line period and saving the result. The main
// dialog runs the lines (its timer, its I/O cycle); this shows what they gave.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialog.h"
#include "protocol/CircuitCheck.h"

// What the window's buttons ask of the run's owner.
struct CheckRunControl {
    std::function<void()> Start;
    std::function<void()> Stop;
};

class CCircuitCheckDialog : public Dialog {
public:
    // The result table's columns.
    enum Column : size_t {
        kColumnLine,
        kColumnA1,
        kColumnA3,
        kColumnRecordedE1,
        kColumnMeasuredE1,
        kColumnDifferingBits
    };

    // timedLines: the lines carry the times of their recording; they set the pace.
    CCircuitCheckDialog(Host& host, CheckRunControl control, std::vector<RecordedLine> lines, std::string fileName,
                        bool timedLines, int periodMs);
    ~CCircuitCheckDialog() override;

    // ---- for the main dialog's run ----
    bool Running() const { return running_; }
    CircuitCheck& Check() { return *check_; }
    const CircuitCheck& Check() const { return *check_; }
    int PeriodMs() const { return PeriodMsField; }
    void RunBegins();
    void RowAdded();
    void RunEnded();

    // bound values
    int PeriodMsField = 100;
    int OnlyDiffering = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnNotify(Notify code, int id) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnStart();
    void OnStop();
    void OnFilter();
    void OnSaveAs();
    void FillList();
    void ShowSummary();

    CheckRunControl control_;
    std::vector<RecordedLine> lines_;
    std::unique_ptr<CircuitCheck> check_;
    std::string fileName_;
    bool timedLines_ = false;
    bool running_ = false;
};
