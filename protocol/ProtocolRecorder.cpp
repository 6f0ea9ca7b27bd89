// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ProtocolRecorder.h"

#include "platform/Host.h"
#include "protocol/RecordedLine.h"

bool ProtocolRecorder::Create(const std::string& path) {
    if (!file_.Create(path)) return false;
    RecordedPath = path;
    FilePath = path;
    FileLines = 0;
    RecordedLineTimesUs.clear();
    StartCount = host_.QueryCounter();
    LinesLimited = false;  // lines are written from now on, but only a run sets their limit
    if (file_.WriteLine(ProtocolHeader)) return true;
    file_.Close();
    return false;
}

bool ProtocolRecorder::Close() {
    LinesLimited = false;
    return file_.Close();
}

bool ProtocolRecorder::TakeListLine(const std::string& a1Bits, const std::string& a3Bits) {
    if (a1Bits == LastListedA1 && a3Bits == LastListedA3) return false;
    LastListedA1 = a1Bits;
    LastListedA3 = a3Bits;
    return true;
}

LineWrite ProtocolRecorder::WriteLine(const std::string& a1Bits, const std::string& a3Bits, const std::string& e1Bits) {
    if (a1Bits == LastWrittenA1 && a3Bits == LastWrittenA3) return LineWrite::Unchanged;
    if (!file_.WriteLine(ProtocolLine(a1Bits, a3Bits, e1Bits))) {
        Close();
        return LineWrite::Failed;
    }
    ++FileLines;
    NoteLineTime();
    LastWrittenA1 = a1Bits;
    LastWrittenA3 = a3Bits;
    return LineWrite::Written;
}

void ProtocolRecorder::RunBegins(bool timeLimited) {
    LinesLimited = !timeLimited;
    if (!timeLimited) LineCount = 0;
}

bool ProtocolRecorder::CountWrittenLine(int32_t limit) { return LinesLimited && ++LineCount >= limit; }

void ProtocolRecorder::NoteLineTime() {
    if (RecordedPath.empty()) return;
    const auto now = host_.QueryCounter();
    const auto frequency = host_.QueryFrequency();
    if (!now || !frequency || !StartCount) {
        RecordedPath.clear();  // no times: the check uses its period
        RecordedLineTimesUs.clear();
        return;
    }
    RecordedLineTimesUs.push_back(CounterMicroseconds(*now - *StartCount, *frequency));
}
