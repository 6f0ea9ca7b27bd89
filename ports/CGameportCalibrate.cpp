// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/CGameportCalibrate.h"

#include "platform/DataExchange.h"
#include "ports/Gameport.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

CGameportCalibrate::CGameportCalibrate(Host& host) : Dialog(host, CalibrateDialogTemplate()) {}

void CGameportCalibrate::DoDataExchange(DataExchange& dx) {
    for (int a = 0; a < 4; ++a) {
        dx.Double(kCalMax[a], LargestTime[a]);
        dx.Double(kCalMid[a], Midpoint[a]);
        dx.Double(kCalMin[a], SmallestTime[a]);
        dx.Double(kCalCur[a], CurrentTime[a]);
    }
}

bool CGameportCalibrate::OnNotify(Notify code, int id) {
    using D = CGameportCalibrate;
    static constexpr MapEntry<D> map[] = {
        On<D>(Notify::Clicked, IDC_CAL_UPDATE, &D::OnUpdate),
    };
    return Dispatch<D>(this, std::span<const MapEntry<D>>(map), code, id);
}

void CGameportCalibrate::OnUpdate() {
    if (!UpdateData(true)) return;
    GameportMeasurement m;
    switch (MeasureGameport(GetHost(), GameportAddress, GameportLoopLimit, Simulate, m)) {
    case GameportResult::LoopLimit:
        MessageBox(kGameportErrorText, "Fehler", MsgIcon::Error);
        OnCancel();
        return;
    case GameportResult::CounterFailed:
        MessageBox(kCounterErrorText, "Initialisationsfehler", MsgIcon::Error);
        OnCancel();
        return;
    case GameportResult::Ok: break;
    }
    // each update can only widen an axis's range
    for (int a = 0; a < 4; ++a) {
        CurrentTime[a] = m.times[a];
        if (CurrentTime[a] < SmallestTime[a]) SmallestTime[a] = CurrentTime[a];
        if (CurrentTime[a] > LargestTime[a]) LargestTime[a] = CurrentTime[a];
        Midpoint[a] = (LargestTime[a] + SmallestTime[a]) * 0.5;
    }
    UpdateData(false);
}
