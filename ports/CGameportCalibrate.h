// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Calibration dialog: per axis the smallest and largest one-shot time seen;
// the midpoint between them is the axis's threshold.
#include <cstdint>

#include "platform/Dialog.h"

class CGameportCalibrate : public Dialog {
public:
    explicit CGameportCalibrate(Host& host);

    // per axis X1, Y1, X2, Y2, in seconds
    double LargestTime[4] = {0.0, 0.0, 0.0, 0.0};
    double SmallestTime[4] = {99.0, 99.0, 99.0, 99.0};
    double Midpoint[4] = {0.0, 0.0, 0.0, 0.0};
    double CurrentTime[4] = {0.0, 0.0, 0.0, 0.0};

    // set by the caller before the run
    uint16_t GameportAddress = 0;
    uint32_t GameportLoopLimit = 0;
    bool Simulate = true;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnNotify(Notify code, int id) override;

private:
    void OnUpdate();
};
