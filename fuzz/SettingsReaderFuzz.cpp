// SPDX-License-Identifier: GPL-3.0-or-later
// The settings reader on arbitrary bytes. Beyond not crashing: whatever it
// accepts, written again, must read back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/SettingsFormat.h"

namespace {

std::string JoinList(std::string_view taken) {
    std::string field;
    for (const std::string& item : SplitAddressList(Cp1252ToUtf8(taken))) field += item + ' ';
    return field;
}

// The record as LoadSettings leaves it after a successful read.
SettingsRecord Loaded(const SettingsReadResult& r) {
    SettingsRecord record = r.values;
    record.GameportAddresses = JoinList(r.gameportText);
    record.LptAddresses = JoinList(r.lptText);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Every byte of the code page survives the trip through UTF-8.
    if (Utf8ToCp1252(Cp1252ToUtf8(bytes)) != bytes) std::abort();
    (void)Utf8ToCp1252(bytes);

    const SettingsReadResult first = ReadSettingsBytes(bytes);
    if (first.valuesRead < first.recordsPassed || first.valuesRead > kSettingsRecordCount) std::abort();
    if (first.failure != SettingsReadResult::Failure::None) return 0;
    if (first.recordsPassed != kSettingsRecordCount) std::abort();

    // Every record that loads saves, as the settings dialog saves it, and loads again unchanged.
    auto forFile = [](SettingsRecord r) {
        r.GameportAddresses = AddressTextForFile(std::move(r.GameportAddresses));
        r.LptAddresses = AddressTextForFile(std::move(r.LptAddresses));
        return r;
    };
    const SettingsRecord record = Loaded(first);
    const std::string written = FormatSettingsFile(forFile(record));
    const SettingsReadResult second = ReadSettingsBytes(written);
    if (second.failure != SettingsReadResult::Failure::None) std::abort();
    const SettingsRecord again = Loaded(second);
    if (again.GameportAddresses != record.GameportAddresses || again.LptAddresses != record.LptAddresses) std::abort();
    if (FormatSettingsFile(forFile(again)) != written) std::abort();
    return 0;
}
