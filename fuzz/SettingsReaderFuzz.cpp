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

    const SettingsRecord record = Loaded(first);
    // Lists longer than the reader takes cannot come back; that is known.
    if (record.GameportAddresses.size() >= kSettingsTextLimit || record.LptAddresses.size() >= kSettingsTextLimit)
        return 0;
    const std::string written = FormatSettingsFile(record);
    const SettingsReadResult second = ReadSettingsBytes(written);
    if (second.failure != SettingsReadResult::Failure::None) std::abort();
    if (FormatSettingsFile(Loaded(second)) != written) std::abort();
    return 0;
}
