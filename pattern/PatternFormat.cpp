// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern/PatternFormat.h"

#include <algorithm>

#include "ports/ValueConverter.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool IsPatternByte(unsigned char byte) {
    // taken as a signed byte, so everything from 0x80 up passes
    return IsDigit(char(byte)) || static_cast<signed char>(byte) <= 0x22;
}

PatternParse ParsePatternText(const ValueConverter& converter, std::string_view text, std::vector<uint32_t>& nextSteps,
                              std::vector<uint16_t>& values, std::vector<uint32_t>& times, PatternParseDetail* detail) {
    // Nothing of an earlier pattern may show through a field without digits.
    nextSteps.clear();
    values.clear();
    times.clear();

    const size_t length = text.size();
    auto at = [&](size_t p) { return p < length ? text[p] : '\0'; };
    size_t limit = 9;
    size_t count = 0;

    // Scans the digits from start; false when one lies beyond the limit or,
    // for fields 1 and 2, is the text's last byte.
    auto scan = [&](size_t start, bool mayEndText, size_t& end) {
        size_t p = start;
        for (; IsDigit(at(p)); ++p)
            if (p > limit || (!mayEndText && p + 1 == length)) return false;
        end = p;
        return true;
    };
    auto number = [&](size_t from, size_t to) {
        return uint32_t(converter.ParseDecimal(std::string(text.substr(from, to - from))));
    };
    size_t row = 0;
    int field = 0;
    auto note = [&](size_t start, size_t end) {
        if (!detail) return;
        if (field == 0) detail->Rows.emplace_back();
        detail->Rows.back()[size_t(field)] = {start, end};
    };
    auto invalid = [&] {
        if (detail) {
            detail->Row = row;
            detail->Field = field;
        }
        nextSteps.assign(1, 0);
        values.assign(1, 0);
        times.assign(1, 0);
        return PatternParse::InvalidData;
    };

    if (detail) *detail = {};
    size_t i = 0;
    while (i < length) {
        size_t e1 = 0, e2 = 0, e3 = 0;
        field = 0;
        if (!scan(i, false, e1)) return invalid();
        note(i, e1);
        if (e1 > i) {
            limit = e1 + 10;
            nextSteps.resize(row + 2);
            nextSteps[row] = number(i, e1);
            ++count;
        }
        const size_t s2 = e1 + 1;
        field = 1;
        if (!scan(s2, false, e2)) return invalid();
        note(s2, e2);
        if (e2 > s2) {
            limit = e2 + 10;
            values.resize(row + 2);
            values[row] = uint16_t(number(s2, e2));
            ++count;
        }
        const size_t s3 = e2 + 1;
        field = 2;
        if (s3 > length) {
            // The text ended right after the separator behind field 1. A row
            // without any digit there is only trailing filler.
            if (e1 > i) return invalid();
            if (detail) detail->Rows.pop_back();
            break;
        }
        if (!scan(s3, true, e3)) return invalid();  // the text may end inside field 3
        note(s3, e3);
        if (e3 > s3) {
            limit = e3 + 10;
            times.resize(row + 2);
            times[row] = number(s3, e3);
            ++count;
        }
        ++row;
        i = e3 + 2;  // the line break is skipped unseen
    }

    if (count % 3 != 0) {
        if (detail) {
            // A value is missing at the first field without digits, in a
            // row that has some, else in any row.
            auto empty = [&](size_t r, int f) {
                return detail->Rows[r][size_t(f)].Start == detail->Rows[r][size_t(f)].End;
            };
            detail->Row = detail->Rows.empty() ? 0 : detail->Rows.size() - 1;
            detail->Field = kPatternFieldCount - 1;
            for (bool partOnly : {true, false})
                for (size_t r = 0; r < detail->Rows.size(); ++r) {
                    const bool part = !(empty(r, 0) && empty(r, 1) && empty(r, 2));
                    if (partOnly && !part) continue;
                    for (int f = 0; f < kPatternFieldCount; ++f)
                        if (empty(r, f)) {
                            detail->Row = r;
                            detail->Field = f;
                            return PatternParse::MissingValue;
                        }
                }
        }
        return PatternParse::MissingValue;
    }
    // A row may lack a field in one column only if another row makes up the
    // count; the missing entry reads as 0, as in a fresh table.
    const size_t size = std::max({nextSteps.size(), values.size(), times.size()});
    nextSteps.resize(size);
    values.resize(size);
    times.resize(size);
    return PatternParse::Ok;
}

PatternCheck CheckPatternTables(const std::vector<uint32_t>& nextSteps) {
    PatternCheck c;
    const size_t s = nextSteps.size();
    c.rows = s == 0 ? 0 : s - 1;
    if (s < 3) {
        c.kind = PatternCheck::Kind::TooFewRows;
        return c;
    }
    if (nextSteps[s - 2] >= nextSteps[s - 3]) {
        c.kind = PatternCheck::Kind::NoJumpBack;
        return c;
    }
    const std::vector<size_t> beyond = RowsWithStepBeyondEnd(nextSteps);
    if (!beyond.empty()) {
        c.kind = PatternCheck::Kind::StepBeyondEnd;
        c.row = beyond.front();
        c.step = nextSteps[c.row];
    }
    return c;
}

std::vector<size_t> RowsWithStepBeyondEnd(const std::vector<uint32_t>& nextSteps) {
    // The zero entry (index rows) is a valid target; anything beyond is not.
    std::vector<size_t> rows;
    const size_t count = nextSteps.empty() ? 0 : nextSteps.size() - 1;
    for (size_t r = 0; r < count; ++r)
        if (nextSteps[r] > count) rows.push_back(r);
    return rows;
}

std::string PatternParseMessage(PatternParse result) {
    switch (result) {
    case PatternParse::Ok: return {};
    case PatternParse::InvalidData: return kPatternInvalidData;
    case PatternParse::MissingValue: return kPatternMissingValue;
    }
    return {};
}

std::string PatternCheckMessage(const PatternCheck& check) {
    switch (check.kind) {
    case PatternCheck::Kind::Ok: return {};
    case PatternCheck::Kind::TooFewRows: return "Das Musterprogramm muss mindestens zwei Zeilen enthalten";
    case PatternCheck::Kind::NoJumpBack: return "Das Musterprogramm enthält am Programmschluss keinen Rücksprung";
    case PatternCheck::Kind::StepBeyondEnd:
        return "Das Musterprogramm enthält in Zeile " + std::to_string(check.row + 1) + " den nächsten Schritt " +
               std::to_string(check.step) + "\n\nErlaubt sind die Schritte 0 bis " + std::to_string(check.rows);
    }
    return {};
}
