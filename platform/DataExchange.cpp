// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DataExchange.h"

#include <charconv>
#include <system_error>

#include "platform/Dialog.h"
#include "platform/Utf8.h"

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whole number with optional sign, surrounding blanks allowed.
bool ParseWhole(const std::string& text, long long& out) {
    size_t i = 0, n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    bool neg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    size_t digits = 0;
    unsigned long long v = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        if (v < 100000000000ULL) v = v * 10 + unsigned(text[i] - '0');
        ++i, ++digits;
    }
    while (i < n && IsSpace(text[i])) ++i;
    if (digits == 0 || i != n) return false;
    out = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}
}  // namespace

std::string FormatDouble15(double v) {
    // %.15g, with a point whatever the locale says
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

bool ParseDouble(const std::string& text, double& out) {
    // As strtod reads it in the "C" locale: blanks before, a sign, decimal or
    // exponent form, then only blanks.
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || *p == '+' || *p == '-') return false;
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc()) return false;
    for (p = r.ptr; p != end; ++p)
        if (!IsSpace(*p)) return false;
    out = negative ? -v : v;
    return true;
}

void DataExchange::Fail(int id, const std::string& message) {
    failed_ = true;
    dlg_.MessageBox(message, dlg_.GetHost().ProgramName(), MsgIcon::Warning);
    dlg_.SetFocus(id);
}

// A number of the member's type is stored even when it lies outside the
// accepted range, before the range message: a caller that goes on after a
// failed exchange works with the value as typed. Only a text that is no number
// of that type leaves the member as it was.
void DataExchange::Whole(int id, long long& value, long long typeMin, long long typeMax, long long min, long long max) {
    long long v = 0;
    if (!ParseWhole(dlg_.GetText(id), v)) return Fail(id, "Bitte eine ganze Zahl eingeben.");
    if (v >= typeMin && v <= typeMax) value = v;
    if (v < min || v > max)
        return Fail(id, "Bitte eine ganze Zahl zwischen " + std::to_string(min) + " und " + std::to_string(max) +
                            " eingeben.");
}

void DataExchange::Int(int id, int32_t& value, int32_t min, int32_t max) {
    if (failed_) return;
    if (!saving_) {
        dlg_.SetText(id, std::to_string(value));
        return;
    }
    long long v = value;
    Whole(id, v, INT32_MIN, INT32_MAX, min, max);
    value = static_cast<int32_t>(v);
}

void DataExchange::UInt(int id, uint32_t& value, uint32_t min, uint32_t max) {
    if (failed_) return;
    if (!saving_) {
        dlg_.SetText(id, std::to_string(value));
        return;
    }
    long long v = value;
    Whole(id, v, 0, UINT32_MAX, min, max);
    value = static_cast<uint32_t>(v);
}

void DataExchange::Text(int id, std::string& value, size_t maxChars, bool endSpaceFree) {
    if (failed_) return;
    if (!saving_) {
        dlg_.SetText(id, value);
        if (maxChars) dlg_.SetTextLimit(id, maxChars);
        return;
    }
    std::string t = dlg_.GetText(id);
    const size_t chars = utf8::Length(t) - (endSpaceFree && !t.empty() && t.back() == ' ' ? 1 : 0);
    if (maxChars && chars > maxChars)
        return Fail(id, "Bitte nicht mehr als " + std::to_string(maxChars) + " Zeichen eingeben.");
    value = std::move(t);
}

void DataExchange::Check(int id, int& value) {
    if (failed_) return;
    if (saving_)
        value = dlg_.GetCheck(id);
    else
        dlg_.SetCheck(id, value);
}

void DataExchange::Check(int id, bool& value) {
    int v = value ? 1 : 0;
    Check(id, v);
    value = v != 0;
}

void DataExchange::Radio(int firstId, int& index) {
    if (failed_) return;
    // The group runs from firstId up to the next control that starts a group.
    const auto& ctls = dlg_.Controls();
    size_t start = 0;
    while (start < ctls.size() && ctls[start].tpl->id != firstId) ++start;
    if (start == ctls.size()) return;
    if (saving_) index = -1;
    int n = 0;
    for (size_t i = start; i < ctls.size(); ++i) {
        const auto& c = ctls[i];
        if (i > start && (c.tpl->style & Style::Group)) break;
        if (c.tpl->kind != ControlKind::RadioButton) break;
        if (saving_) {
            if (c.checked) index = n;
        } else {
            dlg_.SetCheck(c.tpl->id, n == index ? 1 : 0);
        }
        ++n;
    }
}

void DataExchange::ComboIndex(int id, int& index) {
    if (failed_) return;
    if (saving_)
        index = dlg_.ComboSelection(id);
    else
        dlg_.ComboSelect(id, index);
}

void DataExchange::Double(int id, double& value) {
    if (failed_) return;
    if (!saving_) {
        dlg_.SetText(id, FormatDouble15(value));
        return;
    }
    double v = 0;
    if (!ParseDouble(dlg_.GetText(id), v)) return Fail(id, "Bitte eine Zahl eingeben.");
    value = v;
}
