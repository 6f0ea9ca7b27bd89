// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFormat.h"

#include <charconv>
#include <initializer_list>
#include <limits>

#include "platform/Utf8.h"

namespace {

// Unicode of the Windows-1252 bytes 0x80-0x9F. The five bytes the code page
// leaves free map to the control characters of the same number, so every
// byte survives a trip through UTF-8.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char ToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return char(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp) return char(0x80 + i);
    return '?';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The file as the text-mode stream delivers it: CR LF becomes LF.
std::string TextModeBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

// Extraction as the stream operators do it: skip white space, take the
// longest number that follows.
class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}

    bool ReadSigned32(int32_t& out) {
        bool negative = false;
        uint64_t magnitude = 0;
        if (!ReadDigits(negative, magnitude, uint64_t(std::numeric_limits<int32_t>::max()) + 1)) return false;
        if (!negative && magnitude > uint64_t(std::numeric_limits<int32_t>::max())) return false;
        out = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
        return true;
    }

    // Unsigned of the width given by max; a minus sign negates modulo max + 1.
    bool ReadUnsigned(uint64_t max, uint64_t& out) {
        bool negative = false;
        uint64_t magnitude = 0;
        if (!ReadDigits(negative, magnitude, max)) return false;
        out = negative ? (uint64_t(0) - magnitude) & max : magnitude;
        return true;
    }

    bool ReadDouble(double& out) {
        SkipSpace();
        const size_t start = pos_;
        size_t p = pos_;
        if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
        const size_t mantissaStart = p;
        size_t digits = 0;
        while (p < s_.size() && IsDigit(s_[p])) ++p, ++digits;
        if (p < s_.size() && s_[p] == '.') {
            ++p;
            while (p < s_.size() && IsDigit(s_[p])) ++p, ++digits;
        }
        if (digits == 0) return false;
        // The exponent belongs to the number only when it is complete.
        if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
            size_t q = p + 1;
            if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
            if (q < s_.size() && IsDigit(s_[q])) {
                while (q < s_.size() && IsDigit(s_[q])) ++q;
                p = q;
            }
        }
        pos_ = p;
        double value = 0.0;
        const char* first = s_.data() + mantissaStart;
        const char* last = s_.data() + p;
        auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ptr != last) return false;
        if (ec == std::errc::result_out_of_range) {
            // Too small for a double reads as zero; only too large fails.
            if (!Underflows(std::string_view(first, size_t(last - first)))) return false;
            value = 0.0;
        } else if (ec != std::errc()) {
            return false;
        }
        out = s_[start] == '-' ? -value : value;
        return true;
    }

    // Every character up to the next TAB, which is consumed and dropped.
    bool ReadText(std::string& out) {
        out.clear();
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '\t') return true;
            if (out.size() == kSettingsTextLimit) return false;
            out += c;
        }
        return false;
    }

private:
    // For a number out of the range of a double: whether its decimal order of
    // magnitude is negative (too small) rather than positive (too large).
    static bool Underflows(std::string_view number) {
        int64_t order = 0;  // decimal exponent of the first significant digit, without the 'e' part
        bool seenPoint = false, significant = false;
        size_t i = 0;
        for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
            const char c = number[i];
            if (c == '.') {
                seenPoint = true;
            } else if (!significant) {
                if (c != '0') {
                    significant = true;
                    if (seenPoint) --order;
                } else if (seenPoint) {
                    --order;
                }
            } else if (!seenPoint) {
                ++order;
            }
        }
        int64_t exponent = 0;
        bool negative = false;
        if (i < number.size()) {
            ++i;
            if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
            for (; i < number.size(); ++i)
                if (exponent < 100000000) exponent = exponent * 10 + (number[i] - '0');
        }
        if (order > 100000000) order = 100000000;
        if (order < -100000000) order = -100000000;
        return order + (negative ? -exponent : exponent) < 0;
    }

    void SkipSpace() {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    }

    bool ReadDigits(bool& negative, uint64_t& magnitude, uint64_t max) {
        SkipSpace();
        size_t p = pos_;
        negative = false;
        if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) negative = s_[p++] == '-';
        if (p >= s_.size() || !IsDigit(s_[p])) return false;
        bool tooLarge = false;
        magnitude = 0;
        for (; p < s_.size() && IsDigit(s_[p]); ++p) {
            const unsigned d = unsigned(s_[p] - '0');
            if (tooLarge || magnitude > (max - d) / 10) {
                tooLarge = true;
                continue;
            }
            magnitude = magnitude * 10 + d;
        }
        pos_ = p;
        return !tooLarge;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

std::string Number(int64_t v) { return std::to_string(v); }
std::string Number(uint64_t v) { return std::to_string(v); }

}  // namespace

int64_t ScaledCalibration(double value) {
    const double scaled = value * 100000.0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!(scaled >= -kLimit && scaled < kLimit)) return std::numeric_limits<int64_t>::min();
    return int64_t(scaled);
}

uint32_t CharacterSum(std::string_view cp1252) {
    uint32_t sum = 0;
    for (char c : cp1252) sum += uint32_t(int32_t(static_cast<signed char>(c)));
    return sum;
}

std::string FormatCalibration(double value) {
    // %.6g with a point, whatever the numeric locale says
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    std::string text(buf, r.ptr);
    // The file's exponent has at least three digits (7.5e-005).
    const size_t e = text.find('e');
    if (e != std::string::npos) {
        size_t digits = e + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
        const size_t count = text.size() - digits;
        if (count < 3) text.insert(digits, 3 - count, '0');
    }
    return text;
}

std::string AddressTextForFile(std::string text) {
    if (utf8::Length(text) > kAddressTextLimit && !text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::vector<std::string> SplitAddressList(std::string_view text) {
    std::vector<std::string> tokens;
    std::string token;
    auto endToken = [&] {
        if (!token.empty()) tokens.push_back(std::move(token));
        token.clear();
    };
    for (char c : text) {
        if (c == ' ')
            endToken();
        else if (IsDigit(c))
            token += c;
    }
    endToken();  // the space appended to the list
    return tokens;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, kHighControls[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        }
        bool ok = len > 0 && i + len <= utf8.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out += '?';  // one mark per broken byte
            ++i;
            continue;
        }
        out += ToCp1252(cp);
        i += len;
    }
    return out;
}

SettingsReadResult ReadSettingsBytes(std::string_view bytes) {
    using Failure = SettingsReadResult::Failure;
    SettingsReadResult r;
    const std::string text = TextModeBytes(bytes);
    Cursor in(text);
    SettingsRecord& v = r.values;
    uint64_t total = 0;

    // Reads one record's check number and compares it with the value's 32-bit pattern.
    auto check = [&](uint32_t pattern) {
        uint64_t c = 0;
        if (!in.ReadUnsigned(0xFFFFFFFFu, c)) {
            r.failure = Failure::Read;
            return false;
        }
        if (pattern != uint32_t(~uint32_t(c))) {
            r.failure = Failure::Invalid;
            return false;
        }
        ++r.recordsPassed;
        return true;
    };
    auto fail = [&](Failure f) {
        r.failure = f;
        return r;
    };

    int32_t* const signedFields[5] = {&v.DefaultPatternDuration, &v.DefaultPatternCriterion, &v.DefaultProtocolDuration,
                                      &v.DefaultProtocolCriterion, &v.DefaultProtocolCycleMs};
    for (int32_t* field : signedFields) {
        if (!in.ReadSigned32(*field)) return fail(Failure::Read);
        ++r.valuesRead;
        if (!check(uint32_t(*field))) return r;
        total += uint64_t(int64_t(*field));
    }

    for (std::string* taken : {&r.gameportText, &r.lptText}) {
        if (!in.ReadText(*taken)) return fail(Failure::Read);
        ++r.valuesRead;
        // The line break before the text is taken with it.
        const uint32_t sum = CharacterSum(*taken) - 10u;
        if (!check(sum)) return r;
        total += sum;
    }

    for (uint32_t* field : {&v.PauseMs, &v.GameportLoopLimit}) {
        uint64_t value = 0;
        if (!in.ReadUnsigned(0xFFFFFFFFu, value)) return fail(Failure::Read);
        *field = uint32_t(value);
        ++r.valuesRead;
        if (!check(*field)) return r;
        total += *field;
    }

    for (double& field : v.GameportCalibration) {
        if (!in.ReadDouble(field)) return fail(Failure::Read);
        ++r.valuesRead;
        const int64_t scaled = ScaledCalibration(field);
        if (!check(uint32_t(uint64_t(scaled)))) return r;
        total += uint64_t(scaled);
    }

    for (uint16_t* field : {&v.IconRegister1, &v.IconRegister3, &v.IconGameport, &v.MainIcon}) {
        uint64_t value = 0;
        if (!in.ReadUnsigned(0xFFFFu, value)) return fail(Failure::Read);
        *field = uint16_t(value);
        ++r.valuesRead;
        if (!check(*field)) return r;
        total += *field;
    }

    // A missing or unreadable checksum counts as 0; what follows it is not read.
    uint64_t checksum = 0;
    if (!in.ReadUnsigned(std::numeric_limits<uint64_t>::max(), checksum)) checksum = 0;
    if (checksum != ~total) return fail(Failure::Checksum);
    return r;
}

std::string FormatSettingsFile(const SettingsRecord& record) {
    std::string out;
    uint64_t total = 0;
    auto line = [&](const std::string& value, const std::string& check) {
        out += value;
        out += '\t';
        out += check;
        out += "\r\n";
    };

    for (int32_t v : {record.DefaultPatternDuration, record.DefaultPatternCriterion, record.DefaultProtocolDuration,
                      record.DefaultProtocolCriterion, record.DefaultProtocolCycleMs}) {
        line(Number(int64_t(v)), Number(int64_t(int32_t(~uint32_t(v)))));
        total += uint64_t(int64_t(v));
    }
    for (const std::string* text : {&record.GameportAddresses, &record.LptAddresses}) {
        const std::string bytes = Utf8ToCp1252(*text);
        const uint32_t sum = CharacterSum(bytes);
        line(bytes, Number(uint64_t(uint32_t(~sum))));
        total += sum;
    }
    for (uint32_t v : {record.PauseMs, record.GameportLoopLimit}) {
        line(Number(uint64_t(v)), Number(uint64_t(uint32_t(~v))));
        total += v;
    }
    for (double v : record.GameportCalibration) {
        // The check follows the six-digit text, which is what the reader sees.
        const std::string value = FormatCalibration(v);
        double written = 0.0;
        const bool parsed = std::from_chars(value.data(), value.data() + value.size(), written).ec == std::errc();
        const int64_t scaled = ScaledCalibration(parsed ? written : v);
        line(value, Number(uint64_t(uint32_t(~uint32_t(uint64_t(scaled))))));
        total += uint64_t(scaled);
    }
    for (uint16_t v : {record.IconRegister1, record.IconRegister3, record.IconGameport, record.MainIcon}) {
        line(Number(int64_t(v)), Number(int64_t(int32_t(~uint32_t(v)))));
        total += v;
    }
    out += Number(uint64_t(~total));
    return out;
}
