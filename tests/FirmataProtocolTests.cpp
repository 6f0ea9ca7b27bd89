// SPDX-License-Identifier: GPL-3.0-or-later
// The Firmata messages as bytes, and the parser of a board's byte stream.
#include <gtest/gtest.h>

#include "ports/Firmata.h"

using namespace firmata;

namespace {
struct Encoding {
    const char* name;
    Bytes bytes;
    Bytes expected;
};

TEST(FirmataProtocol, MessagesAreTheBytesOfTheProtocol) {
    const Encoding cases[] = {
        {"version query", QueryVersion(), {0xF9}},
        {"firmware query", QueryFirmware(), {0xF0, 0x79, 0xF7}},
        {"capability query", QueryCapabilities(), {0xF0, 0x6B, 0xF7}},
        {"analog mapping query", QueryAnalogMapping(), {0xF0, 0x69, 0xF7}},
        {"pin 13 output", SetPinMode(13, PinMode::Output), {0xF4, 13, 1}},
        {"pin 20 analog", SetPinMode(20, PinMode::Analog), {0xF4, 20, 2}},
        {"pin 14 pull-up", SetPinMode(14, PinMode::Pullup), {0xF4, 14, 11}},
        {"port 1, bit 7 set", DigitalPort(1, 0xC3), {0x91, 0x43, 0x01}},
        {"port 0, all clear", DigitalPort(0, 0x00), {0x90, 0x00, 0x00}},
        {"port 2 reporting on", ReportDigital(2, true), {0xD2, 1}},
        {"port 2 reporting off", ReportDigital(2, false), {0xD2, 0}},
        {"channel 7 reporting on", ReportAnalog(7, true), {0xC7, 1}},
        {"sampling 1 ms", SamplingInterval(1), {0xF0, 0x7A, 1, 0, 0xF7}},
        {"sampling 1000 ms", SamplingInterval(1000), {0xF0, 0x7A, 0x68, 0x07, 0xF7}},
        {"sampling beyond 14 bits", SamplingInterval(70000), {0xF0, 0x7A, 0x7F, 0x7F, 0xF7}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;
}

// What an Uno-like board of four pins says after its boot and to the
// questions: pin 0 serial (no modes), 1 digital, 2 digital + analog A0,
// 3 analog only (A1).
const Bytes kBoardTalk = {
    0xF9, 2,    4,                                           // version 2.4
    0xF0, 0x79, 2,    5,    'S', 0,  't',  0, 'd', 0, 0xF7,  // firmware "Std" 2.5
    0xF0, 0x6C, 0x7F,                                        // pin 0: nothing
    0,    1,    1,    1,    11,  1,  0x7F,                   // pin 1: in, out, pull-up
    0,    1,    1,    1,    2,   10, 0x7F,                   // pin 2: in, out, analog 10 bit
    2,    10,   0x7F, 0xF7,                                  // pin 3: analog only
    0xF0, 0x6A, 0x7F, 0x7F, 0,   1,  0xF7,                   // analog mapping
    0x90, 0x06, 0x00,                                        // port 0: pins 1, 2 high
    0x91, 0x7F, 0x01,                                        // port 1: all high
    0xE1, 0x7F, 0x07,                                        // A1 = 1023
    0xF0, 0x71, 'h',  0,    'i', 0,  0xF7,                   // a string
};

void ExpectBoard(const BoardState& s) {
    EXPECT_EQ(s.Protocol(), 204);
    EXPECT_EQ(s.versionReports, 1u);
    EXPECT_EQ(s.firmwareName, "Std");
    EXPECT_EQ(s.firmwareMajor * 10 + s.firmwareMinor, 25);
    ASSERT_EQ(s.pins.size(), 4u);
    EXPECT_TRUE(s.pins[0].modes.empty());
    EXPECT_TRUE(s.pins[1].Has(PinMode::Pullup));
    EXPECT_FALSE(s.pins[1].Has(PinMode::Analog));
    EXPECT_EQ(s.pins[2].Resolution(PinMode::Analog), 10);
    EXPECT_FALSE(s.pins[3].Has(PinMode::Input));
    EXPECT_EQ(s.pins[1].channel, kNoChannel);
    EXPECT_EQ(s.pins[2].channel, 0);
    EXPECT_EQ(s.pins[3].channel, 1);
    EXPECT_EQ(s.portValues[0], 0x06);
    EXPECT_EQ(s.portValues[1], 0xFF);
    EXPECT_EQ(s.portMessages[1], 1u);
    EXPECT_EQ(s.analogValues[1], 1023);
    EXPECT_EQ(s.otherSysex, 1u);
    EXPECT_EQ(s.notFirmata, 0u);
    EXPECT_EQ(s.bytes, kBoardTalk.size());
}

TEST(FirmataProtocol, ParsesABoardsTalkInOnePieceAndByteByByte) {
    Parser whole;
    whole.Feed(kBoardTalk);
    ExpectBoard(whole.State());
    Parser single;
    for (uint8_t b : kBoardTalk) single.Feed(&b, 1);
    ExpectBoard(single.State());
}

TEST(FirmataProtocol, TheMappingMayComeBeforeTheCapabilities) {
    Parser p;
    p.Feed(Bytes{0xF0, 0x6A, 0x7F, 3, 0xF7, 0xF0, 0x6C, 0, 1, 0x7F, 2, 10, 0x7F, 0xF7});
    ASSERT_EQ(p.State().pins.size(), 2u);
    EXPECT_EQ(p.State().pins[1].channel, 3);
    EXPECT_TRUE(p.State().pins[0].Has(PinMode::Input));
    EXPECT_EQ(p.State().notFirmata, 0u);
}

struct Noise {
    const char* name;
    Bytes bytes;
    uint64_t notFirmata;
    uint32_t versionReports;
};

TEST(FirmataProtocol, BytesThatFitNoMessageAreCounted) {
    const Noise cases[] = {
        {"a modem's text", {'A', 'T', '\r', '\n', 'O', 'K'}, 6, 0},
        {"an echo of the questions", {0xF9, 0xF0, 0x79, 0xF7}, 4, 0},
        {"a message broken off by the next", {0x90, 0x01, 0xF9, 2, 3}, 2, 1},
        {"commands a board never sends", {0x80, 0xA5, 0xFF, 0xF4, 0xF7}, 5, 0},
        {"an empty sysex", {0xF0, 0xF7}, 2, 0},
        {"a sysex broken off", {0xF0, 0x6C, 0, 1, 0xF9, 2, 4}, 4, 1},
        {"a capability response with a mode and no resolution", {0xF0, 0x6C, 0, 0xF7}, 4, 0},
        {"a last pin without its end", {0xF0, 0x6C, 0, 1, 0xF7}, 5, 0},
        {"a firmware report without version", {0xF0, 0x79, 2, 0xF7}, 4, 0},
        {"data after a complete message", {0xF9, 2, 4, 5}, 1, 1},
    };
    for (const auto& c : cases) {
        Parser p;
        p.Feed(c.bytes);
        EXPECT_EQ(p.State().notFirmata, c.notFirmata) << c.name;
        EXPECT_EQ(p.State().versionReports, c.versionReports) << c.name;
        EXPECT_EQ(p.State().capabilityResponses + p.State().firmwareReports, 0u) << c.name;
    }
}

TEST(FirmataProtocol, AnEndlessSysexIsBoundedAndTheNextMessageStillCounts) {
    Parser p;
    Bytes junk = {0xF0, 0x71};
    junk.resize(100000, 'x');
    p.Feed(junk);
    p.Feed(Bytes{0xF7, 0xF9, 2, 3});
    EXPECT_GT(p.State().notFirmata, 90000u);
    EXPECT_EQ(p.State().Protocol(), 203);
}

// 120 pins of 19 modes each: the bound falls exactly after the 105th pin, so
// a body cut there would read as a whole board of 105 pins.
TEST(FirmataProtocol, ACapabilityResponsePastTheBoundIsDroppedWholeNotReadCutShort) {
    Bytes talk = {0xF0, 0x6C};
    for (int pin = 0; pin < 120; ++pin) {
        for (uint8_t mode = 0; mode < 19; ++mode) {
            talk.push_back(mode);
            talk.push_back(1);
        }
        talk.push_back(0x7F);
    }
    talk.push_back(0xF7);
    const size_t oversized = talk.size();
    Append(talk, Bytes{0xF0, 0x6C, 0, 1, 0x7F, 0xF7, 0xF9, 2, 5});  // one pin, then a version
    for (const size_t piece : {talk.size(), size_t(1)}) {
        Parser p;
        for (size_t i = 0; i < talk.size(); i += piece) p.Feed(talk.data() + i, std::min(piece, talk.size() - i));
        EXPECT_EQ(p.State().notFirmata, oversized) << "in pieces of " << piece;
        EXPECT_EQ(p.State().capabilityResponses, 1u) << "only the small one";
        EXPECT_EQ(p.State().pins.size(), 1u);
        EXPECT_EQ(p.State().Protocol(), 205);
    }
}

TEST(FirmataProtocol, HexShowsTheFirstBytes) {
    const Bytes b = {0xF9, 0x02, 0x0A, 0xFF};
    EXPECT_EQ(Hex(b.data(), b.size()), "F9 02 0A FF");
    EXPECT_EQ(Hex(b.data(), b.size(), 2), "F9 02 ...");
    EXPECT_EQ(Hex(b.data(), 0), "");
}
}  // namespace
