// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of Settings.dat: 17 records of value, TAB and check number, then
// the complement of a 64-bit total. Pure functions, no files, no dialogs, so
// the reader can be fed arbitrary bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SettingsRecord.h"

constexpr int kSettingsRecordCount = 17;
// getline-style limit of a text record: 999 characters, the TAB not counted.
constexpr size_t kSettingsTextLimit = 999;
// The longest address text that reads back: the line break before it is taken too.
constexpr size_t kAddressTextLimit = kSettingsTextLimit - 1;

struct SettingsReadResult {
    enum class Failure {
        None,
        Read,      // no number, a number too large for its type, a text too long, the end of the file
        Invalid,   // a check number that does not complement its value
        Checksum,  // the total does not match (a missing checksum counts as 0)
    };
    Failure failure = Failure::None;
    // Records 1..valuesRead had their value read into `values` (texts excepted);
    // records 1..recordsPassed passed their check.
    int valuesRead = 0;
    int recordsPassed = 0;
    // Numeric fields as read; the two texts are left empty here.
    SettingsRecord values;
    // The characters taken for lines 6 and 7, Windows-1252 bytes, leading line break included.
    std::string gameportText;
    std::string lptText;
};

// Reads file bytes as the file stream in text mode would see them (CR LF is one
// line break). Stops at the first failure.
SettingsReadResult ReadSettingsBytes(std::string_view bytes);

// The 18 lines of a record, byte for byte.
std::string FormatSettingsFile(const SettingsRecord& record);

// "%g" with six significant digits and an exponent of at least three digits.
std::string FormatCalibration(double value);
// value × 100000 truncated toward zero; out of range or NaN gives INT64_MIN,
// what the processor's truncating conversion yields.
int64_t ScaledCalibration(double value);
// Character sum of Windows-1252 bytes, each a signed 8-bit number, wrapping.
uint32_t CharacterSum(std::string_view cp1252);

// The loader ends every item of an address list with a space, so a list read
// from a full line is one character longer than the line may be. That end
// space is left out when saving, so every list that loads saves and loads again.
std::string AddressTextForFile(std::string text);

// The runs of digits of an address text, in order; everything but digits and
// spaces is dropped, a space ends a run.
std::vector<std::string> SplitAddressList(std::string_view text);

// Code page of the file <-> the program's UTF-8. Characters without a
// Windows-1252 byte, and broken UTF-8, become '?'.
std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8);
