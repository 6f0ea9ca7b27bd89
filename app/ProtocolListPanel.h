// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's protocol list: its lines as values (the three registers
// and the time), which the list box only shows; saving them, the timing
// diagram window and the VCD export.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/LineStore.h"
#include "protocol/ProtocolListLines.h"
#include "protocol/RecordedLine.h"

class CTimingDiagram;
class CircuitCheck;
class DataExchange;
class Dialog;

class ProtocolListPanel {
public:
    // selectLine: a click on a line of the timing diagram.
    ProtocolListPanel(Dialog& window, std::function<void(int)> selectLine);
    ~ProtocolListPanel();

    void Exchange(DataExchange& dx);

    // "Liste unterdrücken": recorded lines are not listed.
    bool Suppressed() const { return suppressed_ != 0; }
    void SetSuppressed(bool on) { suppressed_ = on ? 1 : 0; }

    const ProtocolListValues& Values() const { return values_; }
    // Line k as values, with its time where known (out of range: an empty line).
    RecordedLine Line(int k) const;
    // A line in the writer's form, as the list shows it and "Speichern" writes it.
    std::string LineText(const RecordedLine& line) const;

    // A reset: not listed, no recording, an empty list.
    void Reset();
    // Empties the list together with its values.
    void Clear();
    // A recorded line, with its time, shown in the list.
    void Add(uint8_t a1, uint8_t a3, uint8_t e1);
    // A loaded protocol's lines instead of any before.
    void AssignLoaded(std::vector<RecordedLine> values, LineStore&& texts);
    // The times of a recording count from its start; lines listed before
    // it keep their origin.
    void RecordingBegins();
    void RecordingEnds();
    // The list's current line (-1: none).
    int Current() const;
    // Line `to` becomes the current line and joins the selection; line
    // `from` (the current one before) leaves it.
    void MakeCurrent(int from, int to);
    // "Speichern", "Speichern unter", "Löschen" offered.
    void OfferSaves(bool on);

    void Save();
    void SaveAs();

    // The timing diagram: opened (or shown again), brought up to date, the
    // check's differing lines marked (null: no check), also while hidden.
    void OpenTimingDiagram(const CircuitCheck* check);
    void UpdateTimingDiagram();
    void MarkCheck(const CircuitCheck* check);
    CTimingDiagram* TimingDiagram() const { return diagram_.get(); }

    void ExportVcd(bool vectors);

    // The performance counter in microseconds; none when it fails.
    std::optional<int64_t> NowUs() const;

private:
    void WriteFile(const std::string& path, const std::vector<int>& indices);

    Dialog& window_;
    std::function<void(int)> selectLine_;
    ProtocolListValues values_;
    int suppressed_ = 0;
    std::unique_ptr<CTimingDiagram> diagram_;
};
