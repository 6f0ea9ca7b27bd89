// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's recording: the protocol file and its bookkeeping, the
// choice with or without the pattern, its own cycle or the pattern's, its
// duration or line count, and the cycle and duration timers.
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/ProtocolRecorder.h"

class DataExchange;
class Dialog;
struct SettingsRecord;

class RecordingPanel {
public:
    explicit RecordingPanel(Dialog& window);

    void Exchange(DataExchange& dx);
    // Its own cycle and the duration (seconds, or lines): the settings'
    // values to start from, then the user's; a stop puts them back to 100 ms
    // and 10.
    void TakeSettings(const SettingsRecord& settings);
    void GiveSettings(SettingsRecord& settings) const;
    int32_t Duration() const { return duration_; }

    ProtocolRecorder& Recorder() { return recorder_; }
    const ProtocolRecorder& Recorder() const { return recorder_; }
    bool FileIsOpen() const { return recorder_.FileIsOpen(); }
    bool WithPattern() const { return mode_ == kWithPattern; }
    // Each of the pattern's cycles is written, not only those of its own timer.
    bool Synchronous() const { return timing_ == kSynchronous; }

    // A reset's values: no file, without pattern, its own cycle.
    void Reset();
    void SetPanel(bool enable);
    // "synchron" is offered only with the pattern.
    void OfferSynchronous(bool on);
    // "Protokoll erstellen": the hint, the save dialog, the file with its
    // header; false (its box shown) when none was made.
    bool Create();
    void SelectWithoutPattern();
    // "mit Ausgangsmuster": refused, with its box, while no pattern is offered.
    void SelectWithPattern(bool patternOffered);
    // "Starten": the panel while it runs.
    void RunBegins();
    void StartCycleTimer();
    // The duration timer when the run is limited by time; the recorder's count otherwise.
    void StartLimit();
    void StopTimers();
    bool TimersRunning() const;
    // Closes the file; a write the system could only fail at the end (a
    // network file system) gets its box.
    void CloseFile();
    // After a stop: the panel back to its start values.
    void Stopped();
    // The status only: the file closed, a refused field kept for its correction.
    void ClosedUnderRefusal(int refusedField);

private:
    enum : int { kWithoutPattern = 0, kWithPattern = 1 };  // the mode radio's indices
    enum : int { kSynchronous = 0, kOwnCycle = 1 };        // the timing radio's indices

    Dialog& window_;
    int32_t cycleMs_ = 0;
    int32_t duration_ = 0;
    ProtocolRecorder recorder_;
    std::string status_ = " NICHT ERSTELLT";
    int mode_ = kWithoutPattern;
    int timing_ = kSynchronous;
};

// The save dialog of a protocol name: a chosen path, or none.
std::optional<std::string> ChooseProtocolFile(Dialog& owner);
// folder + title + "_" + the name of now, for a chosen path.
std::string DatedProtocolPath(Dialog& owner, const std::string& chosen);
