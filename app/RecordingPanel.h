// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's recording: the protocol file and its bookkeeping, the
// choice with or without the pattern, its own cycle or the pattern's, its
// duration or line count, and the cycle and duration timers.
#include <cstdint>
#include <optional>
#include <string>

#include "ports/IoCycle.h"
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
    // "Protokoll erstellen", once the inputs are chosen.
    void OfferCreate(bool on);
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
    // A pattern run starts: its first step is listed even when its outputs
    // equal the line listed last.
    void PatternStarts() { recorder_.LastListedA1.clear(); }
    // A cycle's line for the list: true when its outputs differ from the
    // line listed last.
    bool TakeListLine(const IoCycle& cycle);
    // What became of a cycle's line for the file.
    enum class Written { Nothing, Line, Failed, LimitReached };
    // The cycle's line into the open file when the cycle may write it (or
    // the recording is synchronous to the pattern), counted against a
    // limit in lines. A failed write closed the file.
    Written WriteLine(const IoCycle& cycle, bool mayWrite);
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
