// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProtocolViewerPanel.h"

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/FileChoice.h"
#include "protocol/ProtocolFormat.h"
#include "res/ResourceIds.h"

namespace {
const char* const kLoadCaption = "Protokoll laden";
const char* const kCloseCaption = "Protokoll schließen";
}  // namespace

void ProtocolViewerPanel::Exchange(DataExchange& dx) {
    dx.UInt(IDC_SHOWN_REG1, shownReg1_);
    dx.UInt(IDC_SHOWN_REG3, shownReg3_);
    dx.UInt(IDC_SHOWN_GAMEPORT, shownGameport_);
    dx.UInt(IDC_SHOWN_REG13, shownReg13_);
}

void ProtocolViewerPanel::Reset() {
    shownReg1_ = shownReg3_ = shownReg13_ = shownGameport_ = 0;
    lines_.Clear();
    loaded_ = false;
}

void ProtocolViewerPanel::OfferStepping(bool on) {
    for (int id :
         {IDC_VIEWER_PREVIOUS, IDC_VIEWER_NEXT, IDC_VIEWER_FIRST, IDC_VIEWER_LAST, IDC_LABEL_REG1, IDC_LABEL_REG3,
          IDC_LABEL_REG13, IDC_LABEL_GAMEPORT, IDC_SHOWN_REG1, IDC_SHOWN_REG3, IDC_SHOWN_REG13, IDC_SHOWN_GAMEPORT})
        window_.Enable(id, on);
}

ProtocolViewerPanel::Read ProtocolViewerPanel::ReadFile(const HeldCircuit& held, ProtocolReadResult& read) {
    held_ = held;
    window_.SetText(IDC_VIEWER_LOAD, kCloseCaption);
    Host& host = window_.GetHost();
    const auto chosen = ChooseFileWithExtension(host, &window_, OpenFileRequest(host, ProtocolFileFilter), "prt");
    if (!chosen) {
        window_.SetText(IDC_VIEWER_LOAD, kLoadCaption);
        return Read::Cancelled;
    }
    if (!ReadProtocolFile(*chosen, read)) {
        window_.MessageBox(kProtocolOpenErrorText, "Fehler", MsgIcon::Error);
        window_.SetText(IDC_VIEWER_LOAD, kLoadCaption);
        return Read::OpenFailed;
    }
    path_ = *chosen;
    return Read::Read;
}

void ProtocolViewerPanel::TakeLines(ProtocolReadResult& read) { lines_.Load(read); }

void ProtocolViewerPanel::Unload() {
    window_.SetText(IDC_VIEWER_LOAD, kLoadCaption);
    loaded_ = false;
}

bool ProtocolViewerPanel::TakeLine(int index) {
    if (!lines_.Has(index)) return false;
    cycle_.RegisterA1 = lines_.A1[size_t(index)];
    cycle_.RegisterA3 = lines_.A3[size_t(index)];
    cycle_.RegisterE1 = lines_.E1[size_t(index)];
    shownReg1_ = cycle_.RegisterA1;
    shownReg3_ = cycle_.RegisterA3;
    shownGameport_ = cycle_.RegisterE1;
    shownReg13_ = cycle_.RegisterA3 * 256u + cycle_.RegisterA1;
    return true;
}

// Only loaded lines are ever stepped to: a current line beyond them counts as
// no current line.
std::optional<ProtocolViewerPanel::StepTo> ProtocolViewerPanel::Step(int (*choose)(int c, int n), int current) const {
    const int n = lines_.Count();
    if (!loaded_ || n == 0) return std::nullopt;
    const int c = current < 0 || current >= n ? 0 : current;
    return StepTo{c, choose(c, n)};
}
