// SPDX-License-Identifier: GPL-3.0-or-later
// The timing diagram over a million lines: one frame through the model's
// change lists beside a scan of every line for the same frame, in one run.
#include <chrono>
#include <cstdio>
#include <vector>

#include "protocol/TimingModel.h"

namespace {

constexpr size_t kLines = 1'000'000;
constexpr int kColumns = 1920;

// What drawing per line would cost: every line visits its column.
size_t ScanFrame(const std::vector<RecordedLine>& lines, const TimingView& view) {
    std::vector<uint32_t> changes(size_t(kColumns) * kTimingSignalCount);
    for (size_t k = 1; k < lines.size(); ++k) {
        const double column = (double(k) - view.Offset) / view.UnitsPerColumn;
        if (column < 0 || column >= kColumns) continue;
        const uint32_t diff = uint32_t(lines[k].A1 ^ lines[k - 1].A1) | uint32_t(lines[k].A3 ^ lines[k - 1].A3) << 8 |
                              uint32_t(lines[k].E1 ^ lines[k - 1].E1) << 12;
        for (int s = 0; s < kTimingSignalCount; ++s)
            if ((diff >> s) & 1) ++changes[size_t(s) * kColumns + size_t(column)];
    }
    size_t sum = 0;
    for (uint32_t c : changes) sum += c;
    return sum;
}

template <typename F>
double BestSeconds(F&& f) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    std::vector<RecordedLine> lines(kLines);
    for (size_t k = 0; k < kLines; ++k)
        lines[k] = RecordedLine{uint8_t(k), uint8_t((k >> 8) & 15), uint8_t(k * 7), std::nullopt};
    TimingModel model;
    const double build = BestSeconds([&] { model.Assign(lines); });
    const TimingView view = model.FitView(kColumns);
    volatile size_t sink = 0;
    const double frame = BestSeconds([&] {
        size_t sum = 0;
        for (const TimingColumn& c : model.Frame(view)) sum += c.Changes;
        sink = sum;
    });
    const double scan = BestSeconds([&] { sink = ScanFrame(lines, view); });
    std::printf("Zeitdiagramm, %zu Zeilen, %d Spalten x %d Signale\n", kLines, kColumns, kTimingSignalCount);
    std::printf("  Modell aufbauen:             %8.2f ms\n", build * 1e3);
    std::printf("  Bild aus den Wechsellisten:  %8.2f ms\n", frame * 1e3);
    std::printf("  Bild Zeile für Zeile:        %8.2f ms\n", scan * 1e3);
    std::printf("  Verhältnis Zeilen/Modell:    %8.1f\n", scan / frame);
    return sink == size_t(-1);
}
