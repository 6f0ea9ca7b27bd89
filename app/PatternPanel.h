// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's pattern: the output mode ("Aus", "Automatik",
// "Manuell"), the loaded pattern, its run with the step and duration timers
// and its stop criterion, and the form command.
#include <cstdint>
#include <optional>
#include <string>

#include "pattern/PatternProgram.h"
#include "pattern/PatternRunCounter.h"
#include "ports/Circuit.h"
#include "ports/IoCycle.h"

class DataExchange;
class Dialog;
struct SettingsRecord;

class PatternPanel {
public:
    // The output mode's radio indices.
    enum : int { SignalOff = 0, SignalAutomatic = 1, SignalManual = 2 };
    // What a load did.
    enum class Load {
        Busy,        // another load's boxes are open, or none is offered: nothing happened
        Loaded,      // the pattern is taken and the panel may offer it
        Failed,      // refused or cancelled
        ResetUnder,  // a reset took the program over under the load's boxes
    };

    PatternPanel(Dialog& window, IoCycle& cycle) : window_(window), cycle_(cycle) {}

    void Exchange(DataExchange& dx);
    // The duration and the criterion: the settings' values to start from,
    // then the user's (a run may raise the duration to 10 ms).
    void TakeSettings(const SettingsRecord& settings);
    void GiveSettings(SettingsRecord& settings) const;

    int Mode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }
    bool Endless() const { return endless_ != kLimited; }
    void SetEndless(bool on) { endless_ = on ? kEndless : kLimited; }
    const PatternProgram& Program() const { return program_; }
    // The value of the step just taken: A1 in its low byte, A3 above.
    uint16_t StepValue() const { return program_.CurrentValue; }

    // The run's limit was reached (or a recording's line count): the next
    // tick stops.
    bool LimitReached() const { return limitReached_; }
    void SetLimitReached(bool on) { limitReached_ = on; }

    // Counts the program's resets: a handler whose read of the fields showed
    // a box sees whether a timer reset the program under it.
    unsigned Resets() const { return resets_; }
    void NoteReset() { ++resets_; }
    // A reset's values: nothing loaded, limited, "Aus", nothing counted.
    void Reset();

    // On: the loaded pattern is offered ("Ausführen" ...), "Muster laden" not.
    // Off: the panel is ready to load, the registers' pattern bits are 0.
    void SetPanel(bool enable);
    // The three output modes, once the outputs are chosen.
    void OfferModes(bool on);
    // "Muster laden" and "Muster erstellen".
    void OfferLoad(bool on);
    void StopTimers();
    bool TimersRunning() const;
    // The step timer is armed: a run goes on (also behind a panel that
    // returned to "ready to load").
    bool Stepping() const;
    // "Muster laden" is on (the panel is ready to load), whatever else is open.
    bool LoadButtonOn() const;

    // The panel holds a loaded pattern ("Ausführen" is offered).
    bool Offered() const;
    // The panel takes a pattern now ("Muster laden" is offered).
    bool LoadOffered() const;
    // "Muster laden": its hint, the file dialog, the checks and boxes.
    Load LoadFile();
    // A pattern's text, as "Muster laden" loads a file named fileName.
    Load LoadText(const std::string& text, const std::string& fileName);

    void OnCriterion();
    // "Automatik": a running pattern goes on; only the panel returns to
    // "ready to load".
    void OnAutomatic();
    // "Ausführen" once the pattern is offered: the timers start.
    void StartRun();
    // A step takes its row; false, its refusal shown, when nothing is loaded.
    bool NextStep();
    // After the step's cycle: the next step's timer.
    void ArmNextStep(RowPacing pacing, uint32_t pauseMs);
    // Counting for the stop criterion at the end of a step's cycle: the
    // criterion whose limit this step reached (the limit is then set).
    std::optional<PatternCriterion> CountStep();
    // The pattern's stop: the timers, the panel ready to load.
    void Stop();

    // "Muster erstellen": a new form from the template, or one picked, opened
    // in the spreadsheet program (PatternFormCommand.cpp).
    void CreateForm();

private:
    enum : int { kLimited = 0, kEndless = 1 };  // the radio's indices
    Load TakeLoad(bool loaded);

    Dialog& window_;
    IoCycle& cycle_;
    int32_t duration_ = 0;   // ms, steps or passes, as the criterion says
    int32_t criterion_ = 0;  // a PatternCriterion
    PatternProgram program_;
    PatternRunCounter counter_;
    std::string status_;
    int mode_ = SignalOff;
    int endless_ = kLimited;
    bool limitReached_ = false;
    bool loadOpen_ = false;  // a load's hint, file dialog or messages are open
    unsigned resets_ = 0;
};
