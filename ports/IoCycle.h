#pragma once
// The I/O cycle: the one road from the output registers to the parallel port
// and back from the gameport. It owns the registers, the inversions, the
// chosen ports and the timing it needs; its owner is told at each point of a
// cycle what to show, stop or record, so the window, the circuit check and
// the command line all drive the same object.
#include <cstdint>
#include <string>

#include "ports/Gameport.h"
#include "ports/ValueConverter.h"

class Host;

// The two choices of a cycle. The cycle itself does not look at them; it hands
// them to the protocol bookkeeping at its end.
enum class CycleStep : bool {
    Other,    // no pattern step: counts towards no stop criterion
    Pattern,  // a step of the running pattern: counts towards its stop criterion
};
enum class CycleRecord : bool {
    Skip,   // never written to the protocol file (stops, resets, switches, replays)
    Write,  // may be written to the protocol file when the outputs changed
};

// What the owner does at the points of a cycle; each does nothing by default.
class IoCycleEvents {
public:
    // The outputs were written: show the output bits.
    virtual void OutputsWritten() {}
    // Register A3 held more than four bits; its message has been shown.
    virtual void OutputValueRefused() {}
    // The gameport measurement failed; the cycle ends after this.
    virtual void GameportFailed(GameportResult) {}
    // Register E1 holds the new inputs: show the input bits.
    virtual void InputsRead() {}
    // The last step of a complete cycle: the protocol bookkeeping.
    virtual void CycleEnded(CycleStep, CycleRecord) {}

protected:
    ~IoCycleEvents() = default;
};

enum class CycleResult { Done, OutputRefused, GameportFailed };

class IoCycle {
public:
    IoCycle(Host& host, IoCycleEvents& events) : host_(host), events_(events) {}

    // Writes A1 and A3, pauses, measures (or loops back) E1, inverts, builds
    // the bit texts and tells the owner at each point.
    CycleResult RunIoCycle(CycleStep step, CycleRecord record);
    // One measurement of E1 with the thresholds of X1, Y1, X2, Y2 in seconds;
    // a failure is told to the owner and gives false, E1 unchanged.
    bool ReadGameport(double x1, double y1, double x2, double y2);
    void InvertOutputBits(uint8_t& a1, uint8_t& a3) const;
    void InvertInputBits(uint8_t& e1) const;

    // The one rule for every port access.
    bool LptWritable() const { return !SimulatePorts && LptBaseAddress != 0 && LptChosen; }
    bool GameportMeasurable() const { return !SimulatePorts && GameportAddress != 0; }
    // Zeros to the data and control register, bypassing the inversions.
    void WriteLptRawZeros();

    // registers
    uint8_t RegisterA1 = 0, RegisterA3 = 0, RegisterE1 = 0;
    uint8_t WrittenA1 = 0, WrittenA3 = 0;  // the bytes as written, after the inversions
    std::string A1BitText, A3BitText, E1BitText;

    // inversions, bound to the check boxes (0 or 1)
    int InvertAllOutputs = 0;
    int InvertAllInputs = 0;
    int InvertOutputBit[12] = {};  // A1 bits 0-7, then A3 bits 0-3
    int InvertInputBit[8] = {};

    // ports
    bool SimulatePorts = false;
    uint16_t LptBaseAddress = 0;
    uint16_t GameportAddress = 0;
    bool LptChosen = false;
    bool GameportChosen = false;

    // timing, given by the owner from the settings
    uint32_t PauseMs = 0;
    uint32_t GameportLoopLimit = 0;
    double GameportCalibration[4] = {0.0, 0.0, 0.0, 0.0};  // X1, Y1, X2, Y2 in seconds

    // The outcome of the last gameport measurement.
    GameportResult LastMeasurement = GameportResult::Ok;

    ValueConverter Converter;

private:
    Host& host_;
    IoCycleEvents& events_;
};

// The German message of a failed measurement, as its box shows it.
const char* GameportFailureText(GameportResult result);
