// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Binds fields to controls. Reading stops at the first field that fails: the
// framework's German message is shown, the focus goes to that control.
#include <cstdint>
#include <string>

class Dialog;

class DataExchange {
public:
    DataExchange(Dialog& dlg, bool saveAndValidate) : dlg_(dlg), saving_(saveAndValidate) {}

    bool Saving() const { return saving_; }
    bool Failed() const { return failed_; }

    void Int(int id, int32_t& value, int32_t min, int32_t max);
    void UInt(int id, uint32_t& value, uint32_t min = 0, uint32_t max = UINT32_MAX);
    // maxChars counts characters (UTF-8 code points); 0: no limit. With
    // endSpaceFree one space at the end is not counted when reading: a list
    // whose every item ends in a space still fits when its items do.
    void Text(int id, std::string& value, size_t maxChars = 0, bool endSpaceFree = false);
    void Check(int id, int& value);
    void Check(int id, bool& value);
    void Radio(int firstId, int& index);
    void ComboIndex(int id, int& index);
    // 15 significant digits, shortest form ("99" for 99.0).
    void Double(int id, double& value);

private:
    void Fail(int id, const std::string& message);
    void Whole(int id, long long& value, long long typeMin, long long typeMax, long long min, long long max);
    Dialog& dlg_;
    bool saving_;
    bool failed_ = false;
};

// Number texts as the number edits read and show them, without the locale.
std::string FormatDouble15(double v);
// A whole text as one number; false when it is none or out of range.
bool ParseDouble(const std::string& text, double& out);
