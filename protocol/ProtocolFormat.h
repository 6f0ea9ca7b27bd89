// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receive protocol's text: one line per recorded cycle, the file with its
// header, the timestamp file names, and the reader the viewer uses.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GrowingFile.h"
#include "platform/Host.h"
#include "platform/LineStore.h"

inline constexpr std::string_view ProtocolHeader = "Register A1/3\tRegister E1";
// The filter of every protocol file dialog (save, save as, the viewer's open).
inline constexpr const char* ProtocolFileFilter = "Protokoll (*.prt)|*.prt||";

// A1 (8 bit characters), a blank, A3 (4), a tab, E1 (8).
std::string ProtocolLine(std::string_view a1Bits, std::string_view a3Bits, std::string_view e1Bits);

// "14-12-2005_09-05-03.prt" for 14 December 2005, 09:05:03.
std::string MakeProtocolFileName(const LocalTime& t);

// An open protocol file. Every line goes to the file at once, so a crash or a
// kill loses no recorded line.
class ProtocolWriter {
public:
    bool Create(const std::string& path);  // truncates; false when it cannot
    bool IsOpen() const { return file_.IsOpen(); }
    // Adds CR LF; false when the line did not reach the file whole.
    bool WriteLine(std::string_view line);
    bool Close();  // false when the system reports a failed write at the end

private:
    GrowingFile file_;
};

// Header and lines, CR LF each, written whole or not at all. False when the
// file cannot be written.
bool WriteProtocolFile(const std::string& path, const std::vector<std::string_view>& lines);

// ---- reading ----
enum class ProtocolScan { Ok, InvalidCharacter, InvalidSequence };

struct ProtocolValues {
    uint8_t a1 = 0, a3 = 0, e1 = 0;
};

// One data line without its line end. On success the values and the text the
// list shows (the writer's form) are set; the text is appended to display.
ProtocolScan ScanProtocolLine(std::string_view line, ProtocolValues& values, std::string& display);

enum class ProtocolReadStatus { Loaded, NoLineEnd, InvalidCharacter, InvalidSequence, NoData };

struct ProtocolReadResult {
    ProtocolReadStatus status = ProtocolReadStatus::NoData;
    std::vector<uint8_t> a1, a3, e1;  // one element per accepted line
    LineStore lines;                  // the accepted lines as the list shows them
};

// Reads a protocol file as it comes, chunk by chunk: line 1 skipped, data
// lines up to the first empty line or the end. The first rejected line ends
// the reading.
class ProtocolReader {
public:
    // Without texts only the values are kept (for readers that show no list).
    explicit ProtocolReader(bool keepTexts = true) : keepTexts_(keepTexts) {}
    void Reserve(size_t fileBytes);  // room for a file of that size
    // The next bytes of the file; false once no more are wanted.
    bool Feed(std::string_view chunk);
    // The end of the file.
    ProtocolReadResult Finish();

private:
    void TakeLine(std::string_view line);
    // A line as the writer lays it out, taken; false: not such a line.
    bool TakeLaidOutLine(std::string_view line);
    ProtocolReadResult result_;
    // The longest start of a line kept: the scan of a line never looks
    // beyond its 23rd byte.
    static constexpr size_t kKeptLineBytes = 4096;
    std::string carry_;  // a line not yet ended by the chunks so far
    bool skipping_ = false;
    bool keepTexts_ = true;  // the rest of an over-long line, up to its end
    std::string display_;
    size_t dataChars_ = 0;
    bool headerSkipped_ = false;
    bool ended_ = false;
    bool failed_ = false;
};

// The same for a whole file in memory.
ProtocolReadResult ReadProtocol(std::string_view bytes);
